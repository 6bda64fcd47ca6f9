// SAMPLES.COM, for the SPEAK.COM tests: the speech engine as built for
// 16-bit real mode writes the samples of a text file to another file, so
// that they can be compared with the host engine's byte for byte.
//   SAMPLES TEXT OUT

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "speech/speech_engine.h"

using morvelin::CallDos;
using morvelin::DataSegment;
using morvelin::FarReadByte;
using morvelin::NearAddress;
using morvelin::Registers;

namespace {

uint8_t text[1024];
morvelin::speech::SpeechEngine engine;
uint8_t frame[morvelin::speech::kFrameSamples];

// The n-th word of the command tail (0 first) into name.
void Word(uint8_t n, char* name, uint8_t capacity) {
  uint8_t length = FarReadByte(DataSegment(), 0x80);
  uint8_t word = 0, at = 0;
  bool in_word = false;
  for (uint8_t i = 0; i < length; ++i) {
    char c = static_cast<char>(FarReadByte(DataSegment(), 0x81 + i));
    bool blank = c == ' ' || c == '\r' || c == '\t';
    if (blank && in_word) ++word;
    in_word = !blank;
    if (!blank && word == n && at + 1u < capacity) name[at++] = c;
  }
  name[at] = '\0';
}

}  // namespace

int main() {
  char in_name[64], out_name[64];
  Word(0, in_name, sizeof in_name);
  Word(1, out_name, sizeof out_name);
  Registers open;
  open.ax = 0x3D00;
  open.dx = NearAddress(in_name);
  open = CallDos(open);
  if (open.carry) return 1;
  Registers read;
  read.ax = 0x3F00;
  read.bx = open.ax;
  read.cx = sizeof text;
  read.dx = NearAddress(text);
  read = CallDos(read);
  Registers close;
  close.ax = 0x3E00;
  close.bx = open.ax;
  CallDos(close);
  if (read.carry) return 1;
  uint16_t length = read.ax;
  if (length > 0 && text[length - 1] == '\n') --length;
  if (length > 0 && text[length - 1] == '\r') --length;

  Registers create;
  create.ax = 0x3C00;
  create.dx = NearAddress(out_name);
  create = CallDos(create);
  if (create.carry) return 1;
  engine.Start(text, length);
  bool failed = false;
  uint16_t n;
  while (!failed && (n = engine.NextFrame(frame)) > 0) {
    Registers w;
    w.ax = 0x4000;
    w.bx = create.ax;
    w.cx = n;
    w.dx = NearAddress(frame);
    w = CallDos(w);
    failed = w.carry || w.ax != n;
  }
  close.bx = create.ax;
  CallDos(close);
  return failed ? 1 : 0;
}
