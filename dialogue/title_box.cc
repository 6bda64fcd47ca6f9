/*
 * Builds the title box as three full-width text rows and prints them from top to bottom.
 */
#include "dialogue/title_box.h"

#include "console/text.h"

namespace morvelin {

namespace {

// CP437 box-drawing characters.
constexpr uint8_t kTopLeft = 0xDA;
constexpr uint8_t kTopRight = 0xBF;
constexpr uint8_t kBottomLeft = 0xC0;
constexpr uint8_t kBottomRight = 0xD9;
constexpr uint8_t kHorizontal = 0xC4;
constexpr uint8_t kVertical = 0xB3;

constexpr char kTitle[] = "MORVELIN V2.5 * KELDORWAY";

Text Border(uint8_t left, uint8_t right) {
  Text row;
  row.Append(left);
  while (row.Length() < Console::kColumns - 1) row.Append(kHorizontal);
  row.Append(right);
  return row;
}

Text TitleRow() {
  Text row;
  row.Append(kVertical);
  row.Append(' ');
  row.Append(' ');
  // The edge, two blanks and the 25-character title make 28 bytes, so 51 blanks follow before the
  // right edge.
  row.Append(Text::FromString(kTitle));
  while (row.Length() < Console::kColumns - 1) row.Append(' ');
  row.Append(kVertical);
  return row;
}

}  // namespace

void PrintTitleBox(Console& console) {
  console.Print(Border(kTopLeft, kTopRight), true);
  console.Print(TitleRow(), true);
  console.Print(Border(kBottomLeft, kBottomRight), true);
}

}  // namespace morvelin
