#ifndef MORVELIN_READER_DOS_PC_SPEAKER_H_
#define MORVELIN_READER_DOS_PC_SPEAKER_H_

#include "reader/dos/frame_source.h"

namespace morvelin {
namespace speak {

// Plays the source on the PC speaker: the timer interrupts at the sample
// rate and each sample sets the width of one pulse of timer channel 2
// (one-shot mode), which drives the speaker. The BIOS clock keeps ticking
// through the old timer handler. The output ramps up from the speaker's
// rest level to the level of silence before the speech and back down after
// it, so that neither end clicks. The timer's rate and mode, channel 2, the
// speaker gate and the timer vector are put back before it returns.
// Returns false if the timer's interrupt stops coming.
bool PlayOnPcSpeaker(FrameSource& source);

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_PC_SPEAKER_H_
