// STAGES.COM: the time each stage of the speech engine takes in 16-bit real
// mode, measured with the BIOS clock over many repetitions, printed as
// microseconds per call and per sample (a frame is 110 samples).
//   STAGES [FILE]   the text to speak (default: a sentence of 60 letters)
// At DOSBox's cycles=3000 a microsecond is about 3 instructions.

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "speech/frame_generator.h"
#include "speech/resonator.h"
#include "speech/speech_engine.h"
#include "speech/synthesizer.h"
#include "speech/text_to_phonemes.h"
#include "tests/speech_engine/dos_tool_files.h"

using namespace morvelin;
using namespace morvelin::speech;

namespace {

// WriteNumber's caller gets nanoseconds from a 32-bit product: 36 * 54925000 is 1977300000 and
// fits in uint32_t. 78 ticks would still fit, 79 would overflow in Measure.
constexpr uint16_t kTicks = 36;  // about two seconds a stage
const char kDefault[] =
    "PLEASE OPEN THE DOOR AND LET THE DOG GO OUT INTO THE YARD";

uint8_t text[1024];
uint16_t text_length;
uint8_t phonemes[SpeechEngine::kMaxPhonemes];
uint16_t phoneme_count;
FrameGenerator generator;
Synthesizer synthesizer;
// The bound 400 is repeated as a literal in main's fill loop, so both must change together.
Frame frames[400];
uint16_t frame_count;
uint8_t samples[kFrameSamples];

// Gives only the low word of the BIOS tick count, so callers compare ticks by 16-bit difference,
// not by size.
uint16_t Ticks() { return FarReadWord(0x40, 0x6C); }

// DOS function 40h, write to handle 1, standard output. The length is passed in cx, so s needs no
// terminator; WriteNumber relies on that.
void Write(const char* s, uint16_t n) {
  Registers r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = n;
  r.dx = NearAddress(s);
  CallDos(r);
}

void WriteText(const char* s) {
  uint16_t n = 0;
  while (s[n] != '\0') ++n;
  Write(s, n);
}

// Writes value as a fixed-point number whose last `decimals` digits stand after the point. Digits
// are collected lowest first, and the loop goes on until one more than `decimals` exists, so 5
// with 2 decimals comes out as 0.05. With 0 decimals no point is written.
void WriteNumber(uint32_t value, uint8_t decimals) {
  char digits[12];
  uint8_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || n <= decimals);
  char out[14];
  uint8_t k = 0;
  while (n > 0) {
    if (n == decimals) out[k++] = '.';
    out[k++] = digits[--n];
  }
  Write(out, k);
}

// Runs step until kTicks have passed; returns nanoseconds a call.
template <typename Step>
uint32_t Measure(Step step) {
  uint16_t start = Ticks();
  // Waits for the clock to change, so that the timing starts at the beginning of a tick and not
  // somewhere inside one.
  while (Ticks() == start) {
  }
  start = Ticks();
  uint32_t calls = 0;
  // The cast keeps the difference right when the low word wraps: from 65530 to 10 is 16 ticks. A
  // step under way when the time runs out is still counted.
  while (static_cast<uint16_t>(Ticks() - start) < kTicks) {
    step();
    ++calls;
  }
  // A tick is 54925 microseconds.
  return static_cast<uint32_t>(kTicks) * 54925000u / calls;
}

void Report(const char* name, uint32_t nanoseconds, uint32_t samples_a_call) {
  WriteText(name);
  WriteText(": ");
  WriteNumber(nanoseconds / 100, 1);
  WriteText(" us a call");
  if (samples_a_call != 0) {
    WriteText(", ");
    WriteNumber(nanoseconds / samples_a_call / 10, 2);
    WriteText(" us a sample");
  }
  WriteText("\r\n");
}

void ReadText() {
  char name[64];
  dos_tool::CommandWord(0, name, sizeof name);
  // No file name, a failed read and an empty file all end as length 0, as does a file of nothing
  // but line ends once these are trimmed, and the default sentence is then used.
  const int32_t read =
      name[0] != '\0' ? dos_tool::ReadFile(name, text, sizeof text) : -1;
  text_length = read > 0 ? static_cast<uint16_t>(read) : 0;
  while (text_length > 0 &&
         (text[text_length - 1] == '\n' || text[text_length - 1] == '\r')) {
    --text_length;
  }
  if (text_length == 0) {
    for (const char* c = kDefault; *c != '\0'; ++c) {
      text[text_length++] = static_cast<uint8_t>(*c);
    }
  }
}

}  // namespace

// Runs the whole chain once, text to phonemes to frames, and then times each stage on those
// results. The stages share the globals, so their order matters: the synthesis timings need the
// frames gathered here.
int main() {
  ReadText();
  phoneme_count =
      TextToPhonemes(text, text_length, phonemes, SpeechEngine::kMaxPhonemes);
  generator.Start(phonemes, phoneme_count);
  frame_count = 0;
  // The count is tested before Next is called, so a long text stops at 400 frames without writing
  // past the array.
  while (frame_count < 400 && generator.Next(&frames[frame_count])) {
    ++frame_count;
  }
  WriteText("text ");
  WriteNumber(text_length, 0);
  WriteText(" characters, ");
  WriteNumber(phoneme_count, 0);
  WriteText(" phonemes, ");
  WriteNumber(generator.TotalFrames(), 0);
  WriteText(" frames\r\n");

  uint32_t rules = Measure([] {
    phoneme_count =
        TextToPhonemes(text, text_length, phonemes, SpeechEngine::kMaxPhonemes);
  });
  Report("rules (whole text)", rules, 0);
  uint32_t segments = Measure([] { generator.Start(phonemes, phoneme_count); });
  Report("segments (whole text)", segments, 0);
  generator.Start(phonemes, phoneme_count);
  Frame frame;
  uint32_t interpolation = Measure([&] {
    // The call that finds the text finished restarts the generator instead of making a frame, so
    // the restarts are averaged into this figure.
    if (!generator.Next(&frame)) generator.Start(phonemes, phoneme_count);
  });
  Report("frame interpolation", interpolation, kFrameSamples);
  Resonator resonator;
  uint16_t frequency = 500;
  uint32_t coefficients = Measure([&] {
    resonator.SetCascade(frequency, 90);
    // Flips between 500 and 244, so that no call repeats the frequency of the one before.
    frequency = static_cast<uint16_t>(frequency ^ 0x100);
  });
  Report("cascade coefficients", coefficients, kFrameSamples);
  uint32_t parallel = Measure([&] {
    resonator.SetParallel(frequency, 300);
    frequency = static_cast<uint16_t>(frequency ^ 0x100);
  });
  Report("parallel coefficients", parallel, kFrameSamples);
  // Puts cascade coefficients back after the parallel stage, for the Step calls below.
  resonator.SetCascade(700, 90);
  int16_t x = 1000;
  uint32_t step = Measure([&] {
    for (uint16_t i = 0; i < kFrameSamples; ++i) {
      // Each output, slightly altered, is the next input, so every step has to wait for the one
      // before it.
      x = static_cast<int16_t>(resonator.Step(x) ^ 0x55);
    }
  });
  Report("one resonator, a frame", step, kFrameSamples);
  synthesizer.Reset();
  uint16_t at = 0;
  uint32_t render = Measure([&] {
    synthesizer.Render(frames[at], samples);
    // Cycles through the text's frames to average over them. If there are none, the index stays at
    // 0.
    if (++at >= frame_count) at = 0;
  });
  Report("synthesis of a frame (the text's)", render, kFrameSamples);

  // Steady frames of one kind: a vowel, a voiceless fricative, silence.
  const Frame* voiced = nullptr;
  const Frame* noisy = nullptr;
  const Frame* silent = nullptr;
  // Keeps the first frame of each kind. A kind the text lacks stays null and is skipped in the
  // loop below.
  for (uint16_t i = 0; i < frame_count; ++i) {
    const Frame& f = frames[i];
    if (!voiced && f.voicing > 0 && f.aspiration == 0 && f.frication == 0 &&
        f.bypass == 0) {
      voiced = &f;
    }
    if (!noisy && f.voicing == 0 && f.frication > 0) noisy = &f;
    if (!silent && f.voicing == 0 && f.aspiration == 0 && f.frication == 0 &&
        f.bypass == 0) {
      silent = &f;
    }
  }
  const Frame* kinds[] = {voiced, noisy, silent};
  const char* names[] = {"synthesis, a vowel's frame",
                         "synthesis, a fricative's frame",
                         "synthesis, a silent frame"};
  for (uint8_t k = 0; k < 3; ++k) {
    if (kinds[k] == nullptr) continue;
    const Frame* f = kinds[k];
    synthesizer.Reset();
    // One untimed render after the reset, so that each timed call follows a frame equal to its
    // own.
    synthesizer.Render(*f, samples);
    Report(names[k], Measure([&] { synthesizer.Render(*f, samples); }),
           kFrameSamples);
  }

  // The parts of the sample loop, each alone as the loop computes it.
  [[maybe_unused]] static volatile int32_t sink;
  Report("  glottal source and tilt", Measure([] {
           int32_t x = 0, tilt = 0, total = 0;
           uint16_t position = 0;
           for (uint16_t i = 0; i < kFrameSamples; ++i) {
             // A period lasts 84 samples: 50 with a pulse, then 34 at zero.
             if (position >= 84) {
               position = 0;
               x = 0;
             }
             int32_t g = 0;
             if (position < 50) {
               // The pulse rises and then swings below zero: x = 655 gives 1270, and the last one,
               // x = 32095, gives -30118.
               g = (x * (65536 - 3 * x)) >> 15;
               x += 655;
             }
             ++position;
             // Moves tilt about 0.61 of the way to g: from 0 towards 1270 it goes to 775.
             tilt = tilt + (((g - tilt) * 20000) >> 15);
             if (tilt > 32767) tilt = 32767;
             if (tilt < -32768) tilt = -32768;
             total += (tilt * ((16384 * 48) >> 8)) >> 15;
           }
           // The volatile store keeps the compiler from dropping the loop as unused work.
           sink = total;
         }),
         kFrameSamples);
  Report("  noise source, three gains", Measure([] {
           uint16_t noise = 1;
           int32_t a = 100, total = 0;
           for (uint16_t i = 0; i < kFrameSamples; ++i) {
             a += 3;
             // The cast keeps the low 16 bits: 1 becomes 39022, which reads as -26514 when signed.
             noise = static_cast<uint16_t>(noise * 25173u + 13849u);
             int32_t n = static_cast<int16_t>(noise);
             total += (n * ((a * 24) >> 8)) >> 15;
             total += (n * ((a * 48) >> 8)) >> 15;
             total += (n * ((a * 24) >> 8)) >> 15;
           }
           sink = total;
         }),
         kFrameSamples);
  Report("  a resonator (coefficients of the frame)", Measure([] {
           // Computed once a call, so its cost is spread over the frame's samples.
           Resonator::Wide r = CascadeCoefficients(700, 90);
           int32_t y = 0;
           for (uint16_t i = 0; i < kFrameSamples; ++i) {
             y = Resonator::WideStep(r, static_cast<int32_t>(i) << 6);
           }
           sink = y;
         }),
         kFrameSamples);
  Report("  output: saturation, peak, 8 bits", Measure([] {
           int32_t peak = 0;
           for (uint16_t i = 0; i < kFrameSamples; ++i) {
             // Runs from -16000 to 16700, so the 16-bit limits are tested but not reached, while
             // the 8-bit ones below are: the ends give -122 and 388, stored as 0 and 255.
             int32_t mix = static_cast<int32_t>(i) * 300 - 16000;
             if (mix > 32767) mix = 32767;
             if (mix < -32768) mix = -32768;
             // Magnitude without a branch; a negative value comes out one less, -16000 as 15999,
             // so -32768 still gives 32767.
             int32_t magnitude = mix ^ (mix >> 31);
             if (magnitude > peak) peak = magnitude;
             int32_t sample = (mix >> 6) + 128;
             samples[i] = static_cast<uint8_t>(sample < 0     ? 0
                                               : sample > 255 ? 255
                                                              : sample);
           }
           sink = peak;
         }),
         kFrameSamples);
  return 0;
}
