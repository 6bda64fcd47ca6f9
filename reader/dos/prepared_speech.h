#ifndef MORVELIN_READER_DOS_PREPARED_SPEECH_H_
#define MORVELIN_READER_DOS_PREPARED_SPEECH_H_

#include <cstdint>

#include "reader/dos/frame_source.h"
#include "speech/speech_engine.h"

namespace morvelin {
namespace speak {

// The engine's speech, synthesised ahead into conventional memory (a ring
// as large as the whole speech, or as DOS can give) while the output plays
// what is already made. The output starts once the first frames are made
// and, at the synthesis speed measured so far with the BIOS clock, the rest
// will be made before the output reaches it: at once on a processor that
// synthesises faster than the sound plays, later on a slower one, and only
// when all is made on a very slow one. Without memory it synthesises each
// frame as the output asks for it.
class PreparedSpeech : public FrameSource {
 public:
  explicit PreparedSpeech(speech::SpeechEngine& engine) : engine_(engine) {}

  // Takes memory from DOS. margin_16ths: how much slower than measured
  // synthesis may run once the output plays, in 1/16 (16: not at all).
  void Prepare(uint16_t margin_16ths);

  uint16_t NextFrame(uint8_t* out) override;
  uint16_t FramesMade() override;
  bool MakeAhead() override;
  bool CanStart() override;

 private:
  speech::SpeechEngine& engine_;
  uint16_t segment_ = 0;   // of the ring; 0: no memory
  uint32_t capacity_ = 0;  // frames the ring holds
  uint32_t total_ = 0;     // frames of the whole speech
  uint32_t made_ = 0;      // frames synthesised
  uint32_t played_ = 0;    // frames taken
  uint16_t margin_ = 16;
  uint16_t first_tick_ = 0;  // BIOS clock at the first frame made ahead
};

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_PREPARED_SPEECH_H_
