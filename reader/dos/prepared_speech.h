#ifndef MORVELIN_READER_DOS_PREPARED_SPEECH_H_
#define MORVELIN_READER_DOS_PREPARED_SPEECH_H_

#include <cstdint>

#include "reader/dos/frame_source.h"
#include "speech/speech_engine.h"

namespace morvelin {
namespace speak {

// The engine's speech, made ahead where the processor cannot synthesise as
// fast as the sound plays. It allocates conventional memory for the whole
// speech from DOS, synthesises the first half second into it and times
// that with the BIOS clock. A fast processor goes on synthesising while
// the sound plays; a slow one makes the whole speech first. Without memory
// for the whole speech it synthesises while playing, which on a slow
// processor leaves gaps.
class PreparedSpeech : public FrameSource {
 public:
  explicit PreparedSpeech(speech::SpeechEngine& engine) : engine_(engine) {}

  // Synthesises what must come first; returns whether all was made ahead.
  bool Prepare();

  uint16_t NextFrame(uint8_t* out) override;

 private:
  speech::SpeechEngine& engine_;
  uint16_t segment_ = 0;  // 0: no memory
  uint32_t made_ = 0;     // frames in memory
  uint32_t played_ = 0;   // frames taken from memory
};

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_PREPARED_SPEECH_H_
