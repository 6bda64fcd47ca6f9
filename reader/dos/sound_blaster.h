#ifndef MORVELIN_READER_DOS_SOUND_BLASTER_H_
#define MORVELIN_READER_DOS_SOUND_BLASTER_H_

#include <cstdint>

#include "reader/dos/blaster_settings.h"
#include "speech/speech_engine.h"

namespace morvelin {
namespace speak {

// Plays the engine's speech on a Sound Blaster: 8-bit single-cycle DMA
// (DSP command 14h) from two halves of one buffer inside a 64 KiB DMA page,
// each block started from the interrupt that ends the one before, while the
// main loop synthesises frames into the half that has just been played.
// Returns false, having touched nothing, when no DSP answers at the port.
// The interrupt vector and the interrupt controller's mask are put back
// before it returns.
bool PlayOnSoundBlaster(const BlasterSettings& settings,
                        speech::SpeechEngine& engine);

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_SOUND_BLASTER_H_
