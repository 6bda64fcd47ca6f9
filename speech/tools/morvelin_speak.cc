// morvelin-speak: speaks a text file into a WAV file with the engine the
// MS-DOS reader uses.
//   morvelin-speak FILE --wav OUT     the speech as 8-bit mono WAV
//   morvelin-speak FILE --phonemes    the phonemes, one word a line
// FILE holds CP437 text as the program writes it for its reader; a final
// CR LF (or LF) is not part of the text.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "speech/phonemes.h"
#include "speech/resonator.h"
#include "speech/speech_engine.h"

namespace {

using morvelin::speech::SpeechEngine;

// Bytes past this limit are left unread without a message. It also keeps the length within the
// uint16_t that Start takes.
constexpr size_t kMaxText = 4096;

bool ReadText(const char* path, unsigned char* text, size_t* length) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "morvelin-speak: %s: %s\n", path,
                 std::strerror(errno));
    return false;
  }
  size_t n = std::fread(text, 1, kMaxText, file);
  // A short count from fread means either end of file or an error; only ferror tells them apart,
  // and it has to be asked before fclose.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "morvelin-speak: %s: read error\n", path);
    return false;
  }
  // The LF goes first, since it hides the CR before it: "hi\r\n" shrinks from 4 bytes to 2. At
  // most one line end is removed, so a blank last line stays.
  if (n > 0 && text[n - 1] == '\n') --n;
  if (n > 0 && text[n - 1] == '\r') --n;
  *length = n;
  return true;
}

// Stores the low byte first whatever the host's byte order: 11025 (0x2B11) in 4 bytes becomes 11
// 2B 00 00.
void PutLittleEndian(unsigned char* at, unsigned long value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = (value >> (8 * i)) & 0xFF;
}

int WriteWav(SpeechEngine& engine, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "morvelin-speak: %s: %s\n", path,
                 std::strerror(errno));
    return 1;
  }
  // The header is written before any sample exists, so its sizes rest on TotalFrames() matching
  // the number of frames NextFrame then yields.
  unsigned long samples =
      engine.TotalFrames() * morvelin::speech::kFrameSamples;
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the samples.
  PutLittleEndian(header + 4, 36 + samples, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLittleEndian(header + 16, 16, 4);
  PutLittleEndian(header + 20, 1, 2);  // PCM
  PutLittleEndian(header + 22, 1, 2);  // mono
  PutLittleEndian(header + 24, morvelin::speech::kSampleRate, 4);
  // Bytes per second equal the sample rate because a mono 8-bit sample is one byte.
  PutLittleEndian(header + 28, morvelin::speech::kSampleRate, 4);
  PutLittleEndian(header + 32, 1, 2);
  PutLittleEndian(header + 34, 8, 2);
  std::memcpy(header + 36, "data", 4);
  PutLittleEndian(header + 40, samples, 4);
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  uint8_t frame[morvelin::speech::kFrameSamples];
  uint16_t n;
  while (ok && (n = engine.NextFrame(frame)) > 0) {
    ok = std::fwrite(frame, 1, n, file) == n;
  }
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "morvelin-speak: %s: write error\n", path);
    return 1;
  }
  return 0;
}

void PrintPhonemes(const SpeechEngine& engine) {
  const char* separator = "";
  for (uint16_t i = 0; i < engine.PhonemeCount(); ++i) {
    // The stress bit is cleared first, as a stressed code equals no enumerator and has no name to
    // look up.
    auto phoneme = static_cast<morvelin::speech::Phoneme>(
        engine.Phonemes()[i] & ~morvelin::speech::kStressBit);
    if (morvelin::speech::IsPause(phoneme)) {
      std::fputc('\n', stdout);
      separator = "";
      continue;
    }
    std::printf("%s%s", separator, morvelin::speech::PhoneName(phoneme));
    separator = " ";
  }
  std::fputc('\n', stdout);
}

int Usage() {
  std::fprintf(stderr,
               "usage: morvelin-speak FILE --wav OUT\n"
               "       morvelin-speak FILE --phonemes\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // argc is tested first, so argv[2] is read only when it exists.
  bool wav = argc == 4 && std::strcmp(argv[2], "--wav") == 0;
  bool phonemes = argc == 3 && std::strcmp(argv[2], "--phonemes") == 0;
  if (!wav && !phonemes) return Usage();
  static unsigned char text[kMaxText];
  size_t length = 0;
  if (!ReadText(argv[1], text, &length)) return 1;
  static SpeechEngine engine;
  engine.Start(text, static_cast<uint16_t>(length));
  if (phonemes) {
    PrintPhonemes(engine);
    // Output may still be buffered, so a failed write is caught by flushing before the exit status
    // is chosen.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return WriteWav(engine, argv[3]);
}
