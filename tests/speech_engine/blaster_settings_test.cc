#include "reader/dos/blaster_settings.h"

#include <gtest/gtest.h>

namespace morvelin {
namespace speak {
namespace {

TEST(BlasterSettings, Values) {
  struct Case {
    const char* value;
    uint16_t port;
    uint8_t irq, dma;
  } cases[] = {
      {"", 0x220, 7, 1},
      {"A220 I7 D1 H5 T6", 0x220, 7, 1},
      {"A240 I5 D3", 0x240, 5, 3},
      {"a260 i10 d0", 0x260, 10, 0},
      {"T4 D0 A280 I2", 0x280, 2, 0},
      // Lines of the second interrupt controller.
      {"A220 I9 D1 H5 T6", 0x220, 9, 1},
      {"A220 I11 D1", 0x220, 11, 1},
      {"A220 I12 D1", 0x220, 12, 1},
      {"  A220   I5  ", 0x220, 5, 1},
      // Out of range or garbled fields keep the defaults.
      {"A999 I4 D5", 0x220, 7, 1},
      // Lines the timer, the keyboard, the cascade and the disks own.
      {"I0", 0x220, 7, 1},
      {"I1", 0x220, 7, 1},
      {"I8", 0x220, 7, 1},
      {"I14", 0x220, 7, 1},
      {"AXYZ I D", 0x220, 7, 1},
      {"A22 I99999 D12", 0x220, 7, 1},
      {"A1FFFFF", 0x220, 7, 1},
  };
  for (const Case& c : cases) {
    BlasterSettings s = ParseBlaster(c.value);
    EXPECT_EQ(s.port, c.port) << c.value;
    EXPECT_EQ(s.irq, c.irq) << c.value;
    EXPECT_EQ(s.dma, c.dma) << c.value;
  }
}

}  // namespace
}  // namespace speak
}  // namespace morvelin
