// SAMPLES.COM, for the SPEAK.COM tests: the speech engine as built for
// 16-bit real mode writes the samples of a text file to another file, so
// that they can be compared with the host engine's byte for byte.
//   SAMPLES TEXT OUT

#include <cstdint>

#include "speech/speech_engine.h"
#include "tests/speech_engine/dos_tool_files.h"

using morvelin::dos_tool::CloseFile;
using morvelin::dos_tool::CommandWord;
using morvelin::dos_tool::CreateFile;
using morvelin::dos_tool::ReadFile;
using morvelin::dos_tool::WriteBytes;

namespace {

uint8_t text[1024];
morvelin::speech::SpeechEngine engine;
uint8_t frame[morvelin::speech::kFrameSamples];

}  // namespace

int main() {
  char in_name[64], out_name[64];
  CommandWord(0, in_name, sizeof in_name);
  CommandWord(1, out_name, sizeof out_name);
  const int32_t read = ReadFile(in_name, text, sizeof text);
  if (read < 0) return 1;
  uint16_t length = static_cast<uint16_t>(read);
  if (length > 0 && text[length - 1] == '\n') --length;
  if (length > 0 && text[length - 1] == '\r') --length;

  uint16_t handle;
  if (!CreateFile(out_name, &handle)) return 1;
  engine.Start(text, length);
  bool failed = false;
  uint16_t n;
  while (!failed && (n = engine.NextFrame(frame)) > 0) {
    failed = !WriteBytes(handle, frame, n);
  }
  CloseFile(handle);
  return failed ? 1 : 0;
}
