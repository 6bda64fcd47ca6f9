#include "platform/web/child_program.h"

#include <emscripten.h>

#include <cstring>
#include <vector>

#include "platform/common/cp437.h"
#include "platform/web/failure.h"
#include "speech/frame.h"
#include "speech/speech_engine.h"

namespace morvelin {
namespace {

// The page's audio (page.js). Samples are unsigned 8-bit at the engine's
// rate; PageQueueSamples schedules them right after the ones before and
// comes back once the page has little enough queued, 1 if Ctrl-C has
// stopped the speech.
EM_JS(int, PageUsesBrowserVoice, (),
      { return Module.page.usesBrowserVoice(); });
EM_JS(void, PageSpeechBegin, (int sample_rate),
      { Module.page.speechBegin(sample_rate); });
EM_ASYNC_JS(int, PageQueueSamples, (const uint8_t* samples, int count), {
  return await Module.page.queueSamples(HEAPU8.slice(samples, samples + count));
});
EM_ASYNC_JS(void, PageSpeechDone, (), { await Module.page.speechDone(); });
// The text as UTF-8.
EM_ASYNC_JS(void, PageSpeakWithBrowser, (const char* text, int length), {
  await Module.page.speakWithBrowser(
      new TextDecoder().decode(HEAPU8.slice(text, text + length)));
});

constexpr char kReaderScript[] = "READTEMP.BAT";
constexpr char kSpeechFile[] = "MORVELIN.TMP";
constexpr size_t kMaxSpeechFile = 1024;
// A short first piece, so the first sound follows Enter at once; then
// pieces long enough that the page is never starved.
constexpr int kFirstPieceFrames = 8;
constexpr int kPieceFrames = 48;

speech::SpeechEngine engine;
uint8_t piece[kPieceFrames * speech::kFrameSamples];

void SpeakWithEngine(const uint8_t* text, uint16_t length) {
  engine.Start(text, length);
  PageSpeechBegin(speech::kSampleRate);
  int frames_wanted = kFirstPieceFrames;
  for (;;) {
    int filled = 0;
    for (int i = 0; i < frames_wanted; ++i) {
      const uint16_t made = engine.NextFrame(piece + filled);
      if (made == 0) break;
      filled += made;
    }
    if (filled == 0) break;
    if (PageQueueSamples(piece, filled) != 0) break;
    frames_wanted = kPieceFrames;
  }
  // Also after Ctrl-C: the page then takes Ctrl-C as Break again.
  PageSpeechDone();
}

}  // namespace

Failure WebCommandInterpreter::RunScript(const char* script_name) {
  const Failure requested = TakeRequestedFailure(WebOperation::kRunReader);
  if (requested != Failure::kNone) return requested;
  if (std::strcmp(script_name, kReaderScript) != 0) {
    return Failure::kFileNotFound;
  }
  std::vector<uint8_t> text;
  if (!files_.Read(kSpeechFile, &text) || text.size() > kMaxSpeechFile) {
    return Failure::kNone;
  }
  // The line end the program writes after the text is not spoken.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (PageUsesBrowserVoice() != 0) {
    std::vector<char> utf8(text.size() * 3);
    size_t length = 0;
    for (uint8_t byte : text) length += AppendGlyphUtf8(byte, &utf8[length]);
    PageSpeakWithBrowser(utf8.data(), static_cast<int>(length));
  } else {
    SpeakWithEngine(text.data(), static_cast<uint16_t>(text.size()));
  }
  return Failure::kNone;
}

}  // namespace morvelin
