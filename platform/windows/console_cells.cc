#include "platform/windows/console_cells.h"

#include "platform/common/cp437.h"

namespace morvelin {

WORD ConsoleAttribute(Attribute attribute) {
  return static_cast<WORD>(attribute & 0x7F);
}

CHAR_INFO CellOf(uint8_t glyph, Attribute attribute) {
  CHAR_INFO cell = {};
  // Every glyph of the table lies in the Basic Multilingual Plane.
  cell.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(glyph));
  cell.Attributes = ConsoleAttribute(attribute);
  return cell;
}

}  // namespace morvelin
