#ifndef MORVELIN_READER_DOS_BLASTER_SETTINGS_H_
#define MORVELIN_READER_DOS_BLASTER_SETTINGS_H_

#include <cstdint>

namespace morvelin {
namespace speak {

// Where the Sound Blaster card sits: the BLASTER environment variable names
// it as "A220 I7 D1 ..." (port in hex, IRQ and 8-bit DMA channel in
// decimal; other fields are ignored).
struct BlasterSettings {
  uint16_t port = 0x220;
  uint8_t irq = 7;
  uint8_t dma = 1;
};

// Reads the fields of a BLASTER value over the defaults; fields that are
// out of range for the card (an IRQ the player cannot serve, a DMA channel
// above 3) keep their defaults.
BlasterSettings ParseBlaster(const char* value);

// Whether the player can serve this IRQ line.
bool IsUsableIrq(uint8_t irq);

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_BLASTER_SETTINGS_H_
