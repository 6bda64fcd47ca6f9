#include "reader/dos/blaster_settings.h"

namespace morvelin {
namespace speak {
namespace {

bool ParseNumber(const char*& p, uint8_t base, uint16_t* value) {
  uint32_t n = 0;
  bool any = false;
  for (;; ++p) {
    char c = *p;
    uint8_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint8_t>(c - '0');
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint8_t>(c - 'A' + 10);
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint8_t>(c - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    n = n * base + digit;
    if (n > 0xFFFF) return false;
    any = true;
  }
  *value = static_cast<uint16_t>(n);
  return any;
}

}  // namespace

bool IsUsableIrq(uint8_t irq) {
  // The lines the cards can be set to (IRQ 2 of the first controller
  // arrives as IRQ 9 on an AT, and setup programs name it either way), and
  // IRQ 11 and 12, which emulated cards offer as well.
  switch (irq) {
    case 2:
    case 3:
    case 5:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
      return true;
    default:
      return false;
  }
}

BlasterSettings ParseBlaster(const char* value) {
  BlasterSettings settings;
  const char* p = value;
  while (*p != '\0') {
    char field = *p++;
    if (field >= 'a' && field <= 'z') field = static_cast<char>(field - 32);
    uint16_t n;
    if (field == 'A' && ParseNumber(p, 16, &n)) {
      if (n >= 0x200 && n <= 0x2F0 && (n & 0xF) == 0) settings.port = n;
    } else if (field == 'I' && ParseNumber(p, 10, &n)) {
      if (n < 16 && IsUsableIrq(static_cast<uint8_t>(n))) {
        settings.irq = static_cast<uint8_t>(n);
      }
    } else if (field == 'D' && ParseNumber(p, 10, &n)) {
      if (n <= 3) settings.dma = static_cast<uint8_t>(n);
    }
    // Skip the rest of this field.
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    while (*p == ' ' || *p == '\t') ++p;
  }
  return settings;
}

}  // namespace speak
}  // namespace morvelin
