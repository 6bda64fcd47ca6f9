// SPEAK.COM: reads a text file aloud through the Sound Blaster, or the PC
// speaker where no Sound Blaster answers or /P asks for it.
//   SPEAK [/P] FILE
// FILE holds CP437 text as MORVELIN writes it for its reader; a final CR LF
// is not spoken. SPEAK returns when the speech has ended; keys typed
// meanwhile stay for the program. Exit codes: 0 spoken, 1 the file cannot
// be read, 2 no file named, 3 the sound stopped: the Sound Blaster does not
// interrupt on the IRQ that BLASTER names, or waits for its data on another
// DMA channel than the one BLASTER names.

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/blaster_settings.h"
#include "reader/dos/pc_speaker.h"
#include "reader/dos/prepared_speech.h"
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

// The command tail: the first word that is not an option names the file;
// /P asks for the PC speaker.
bool ParseCommandTail(char* name, uint16_t capacity, bool* pc_speaker) {
  uint16_t psp = DataSegment();
  uint8_t length = FarReadByte(psp, 0x80);
  uint16_t i = 0;
  uint16_t n = 0;
  *pc_speaker = false;
  while (i < length) {
    char c = static_cast<char>(FarReadByte(psp, 0x81 + i));
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    uint16_t start = i;
    while (i < length) {
      char w = static_cast<char>(FarReadByte(psp, 0x81 + i));
      if (w == ' ' || w == '\t' || w == '\r') break;
      ++i;
    }
    char second =
        i - start == 2 ? static_cast<char>(FarReadByte(psp, 0x82 + start)) : 0;
    if (c == '/' && (second == 'P' || second == 'p')) {
      *pc_speaker = true;
    } else if (n == 0) {
      for (uint16_t k = start; k < i && n + 1 < capacity; ++k) {
        name[n++] = static_cast<char>(FarReadByte(psp, 0x81 + k));
      }
    }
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
  bool pc_speaker = false;
  if (!ParseCommandTail(name, sizeof name, &pc_speaker)) {
    Print("Usage: SPEAK [/P] FILE\r\n");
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
  if (!pc_speaker && !SoundBlasterPresent(settings.port)) pc_speaker = true;
  engine.Start(text, length);
  static PreparedSpeech speech(engine);
  // Room for the output's own work while it plays (the PC speaker's timer
  // interrupt is already running while synthesis is timed): 19/16.
  speech.Prepare(19);
  if (pc_speaker) {
    if (!PlayOnPcSpeaker(speech)) {
      Print("SPEAK: the timer stopped\r\n");
      return 3;
    }
  } else if (!PlayOnSoundBlaster(settings, speech)) {
    Print(
        "SPEAK: the Sound Blaster does not interrupt; check the I and D of "
        "BLASTER\r\n");
    return 3;
  }
  return 0;
}
