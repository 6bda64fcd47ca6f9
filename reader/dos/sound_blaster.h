#ifndef MORVELIN_READER_DOS_SOUND_BLASTER_H_
#define MORVELIN_READER_DOS_SOUND_BLASTER_H_

#include <cstdint>

#include "reader/dos/blaster_settings.h"
#include "reader/dos/frame_source.h"

namespace morvelin {
namespace speak {

// Whether a Sound Blaster DSP answers a reset at the port.
bool SoundBlasterPresent(uint16_t port);

// Plays the source on a Sound Blaster: 8-bit single-cycle DMA (DSP command
// 14h) from the double buffer, each block started from the interrupt that
// ends the one before. First it asks the card for an interrupt (DSP
// command F2h) and returns false at once when none comes (the IRQ is not
// the card's); later, when a block's interrupt does not come (the DMA
// channel is not the card's). The interrupt vector, the interrupt
// controller's mask and the DMA channel are put back before it returns.
bool PlayOnSoundBlaster(const BlasterSettings& settings, FrameSource& source);

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_SOUND_BLASTER_H_
