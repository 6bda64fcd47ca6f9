// SPEAK.COM: reads a text file aloud through the Sound Blaster.
//   SPEAK FILE
// FILE holds CP437 text as MORVELIN writes it for its reader; a final CR LF
// is not spoken. SPEAK returns when the speech has ended; keys typed
// meanwhile stay for the program. Exit codes: 0 spoken, 1 the file cannot
// be read, 2 no file named, 3 no Sound Blaster answers.

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/blaster_settings.h"
#include "reader/dos/sound_blaster.h"
#include "speech/speech_engine.h"

extern "C" void speak_ignore_break();

namespace morvelin {
namespace speak {
namespace {

constexpr uint16_t kMaxText = 1024;
uint8_t text[kMaxText];
speech::SpeechEngine engine;

void Print(const char* message) {
  uint16_t length = 0;
  while (message[length] != '\0') ++length;
  Registers r;
  r.ax = 0x4000;
  r.bx = 2;  // standard error
  r.cx = length;
  r.dx = NearAddress(message);
  CallDos(r);
}

// The first word of the command tail, as a NUL-terminated name.
bool FileName(char* name, uint16_t capacity) {
  uint16_t psp = DataSegment();
  uint8_t length = FarReadByte(psp, 0x80);
  uint16_t i = 0;
  while (i < length && FarReadByte(psp, 0x81 + i) == ' ') ++i;
  uint16_t n = 0;
  while (i < length && n + 1 < capacity) {
    char c = static_cast<char>(FarReadByte(psp, 0x81 + i));
    if (c == ' ' || c == '\t' || c == '\r') break;
    name[n++] = c;
    ++i;
  }
  name[n] = '\0';
  return n > 0;
}

// The value of BLASTER in the environment, or "" without one.
void BlasterValue(char* value, uint16_t capacity) {
  value[0] = '\0';
  uint16_t environment = FarReadWord(DataSegment(), 0x2C);
  uint16_t at = 0;
  while (at < 0x7FFF && FarReadByte(environment, at) != 0) {
    const char* key = "BLASTER=";
    uint16_t k = 0;
    while (key[k] != '\0' && FarReadByte(environment, at + k) == key[k]) ++k;
    if (key[k] == '\0') {
      uint16_t n = 0;
      while (n + 1 < capacity && FarReadByte(environment, at + k + n) != 0) {
        value[n] = static_cast<char>(FarReadByte(environment, at + k + n));
        ++n;
      }
      value[n] = '\0';
      return;
    }
    while (FarReadByte(environment, at) != 0) ++at;
    ++at;
  }
}

bool ReadText(const char* name, uint16_t* length) {
  Registers r;
  r.ax = 0x3D00;  // open for reading
  r.dx = NearAddress(name);
  r = CallDos(r);
  if (r.carry) return false;
  uint16_t handle = r.ax;
  Registers read;
  read.ax = 0x3F00;
  read.bx = handle;
  read.cx = kMaxText;
  read.dx = NearAddress(text);
  read = CallDos(read);
  Registers close;
  close.ax = 0x3E00;
  close.bx = handle;
  CallDos(close);
  if (read.carry) return false;
  uint16_t n = read.ax;
  if (n > 0 && text[n - 1] == '\n') --n;
  if (n > 0 && text[n - 1] == '\r') --n;
  *length = n;
  return true;
}

}  // namespace
}  // namespace speak
}  // namespace morvelin

int main() {
  using namespace morvelin;
  using namespace morvelin::speak;
  char name[80];
  if (!FileName(name, sizeof name)) {
    Print("Usage: SPEAK FILE\r\n");
    return 2;
  }
  uint16_t length = 0;
  if (!ReadText(name, &length)) {
    Print("SPEAK: cannot read the file\r\n");
    return 1;
  }
  // DOS puts INT 23h back from the program segment prefix when SPEAK ends.
  SetInterruptVector(0x23, HandlerAddress(speak_ignore_break));
  char blaster[64];
  BlasterValue(blaster, sizeof blaster);
  BlasterSettings settings = ParseBlaster(blaster);
  engine.Start(text, length);
  if (!PlayOnSoundBlaster(settings, engine)) {
    Print("SPEAK: no Sound Blaster answers\r\n");
    return 3;
  }
  return 0;
}
