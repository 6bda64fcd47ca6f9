#include "platform/dos/screen.h"

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"

namespace morvelin {
namespace {

constexpr uint16_t kVideoSegment = 0xB800;
constexpr uint16_t kBiosDataSegment = 0x0040;
// Rows on the screen minus one; zero on adapters older than the EGA, which
// only have 25 rows.
constexpr uint16_t kBiosLastRowOffset = 0x0084;
// Where in video memory the shown page starts.
constexpr uint16_t kBiosPageStartOffset = 0x004E;
// The equipment word; bits 4 and 5 both set: the display at start-up, or
// as MODE last chose it, is a monochrome adapter.
constexpr uint16_t kBiosEquipmentOffset = 0x0010;
constexpr uint16_t kMonochromeDisplay = 0x0030;
constexpr uint8_t kMonochromeTextMode = 7;
constexpr uint8_t kColourTextMode = 3;
constexpr uint8_t kColumns = 80;
constexpr uint8_t kRows = 25;

constexpr uint16_t kUnderlineShape = 0x0607;
constexpr uint16_t kBlockShape = 0x0007;
constexpr uint16_t kHiddenShape = 0x2000;

bool IsVisibleShape(uint16_t shape) {
  const uint8_t start = shape >> 8;
  const uint8_t end = shape & 0x1F;
  return (start & 0x20) == 0 && (start & 0x1F) <= end;
}

void SetCursorShape(uint16_t shape) {
  Registers r;
  r.ax = 0x0100;
  r.cx = shape;
  CallVideoBios(r);
}

// INT 10h function 06h: scrolls rows top..bottom up by `lines`, or blanks
// them all when `lines` is 0.
void ScrollWindow(uint8_t lines, uint8_t top, uint8_t bottom,
                  Attribute attribute) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x0600 | lines);
  r.bx = static_cast<uint16_t>(attribute << 8);
  r.cx = static_cast<uint16_t>((top - 1) << 8);
  r.dx = static_cast<uint16_t>(((bottom - 1) << 8) | (kColumns - 1));
  CallVideoBios(r);
}

}  // namespace

DosScreen::DosScreen() {
  Registers r;
  r.ax = 0x0300;
  original_shape_ = CallVideoBios(r).cx;
}

DosScreen::~DosScreen() { SetCursorShape(ShapeAtEnd()); }

uint16_t DosScreen::ShapeAtEnd() const {
  return IsVisibleShape(original_shape_) ? original_shape_ : kUnderlineShape;
}

bool DosScreen::ColourTextAvailable() {
  Registers r;
  r.ax = 0x0F00;
  const uint8_t mode = CallVideoBios(r).ax & 0x7F;
  const uint16_t equipment =
      FarReadWord(kBiosDataSegment, kBiosEquipmentOffset);
  return !(mode == kMonochromeTextMode &&
           (equipment & kMonochromeDisplay) == kMonochromeDisplay);
}

bool DosScreen::HasSize(uint8_t columns, uint8_t rows) {
  if (columns != kColumns || rows != kRows) return false;
  Registers r;
  r.ax = 0x0F00;
  r = CallVideoBios(r);
  const uint8_t mode = r.ax & 0x7F;  // bit 7: the screen was not cleared
  const uint8_t screen_columns = r.ax >> 8;
  const uint8_t page = r.bx >> 8;
  const uint8_t last_row = FarReadByte(kBiosDataSegment, kBiosLastRowOffset);
  // The glyphs go to page 0 and the BIOS scrolls the shown page: another
  // page shown counts as another screen, and the mode switch shows page 0.
  return mode == kColourTextMode && screen_columns == kColumns &&
         (last_row == 0 || last_row == kRows - 1) && page == 0 &&
         FarReadWord(kBiosDataSegment, kBiosPageStartOffset) == 0;
}

void DosScreen::SwitchMode(uint8_t, uint8_t) {
  // The one text mode of the colour adapters with 80 x 25 cells.
  Registers r;
  r.ax = kColourTextMode;
  CallVideoBios(r);
}

void DosScreen::PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                          uint8_t count, Attribute attribute) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  if (count > kColumns + 1 - column) count = kColumns + 1 - column;
  uint16_t cells[kColumns];
  for (uint8_t i = 0; i < count; ++i) {
    cells[i] = static_cast<uint16_t>((attribute << 8) | glyphs[i]);
  }
  const uint16_t offset =
      static_cast<uint16_t>(((row - 1) * kColumns + (column - 1)) * 2);
  FarWriteWords(kVideoSegment, offset, cells, count);
}

void DosScreen::BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) {
  ScrollWindow(0, top, bottom, attribute);
}

void DosScreen::ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) {
  ScrollWindow(1, top, bottom, attribute);
}

void DosScreen::PlaceCursor(CursorPosition position) {
  Registers r;
  r.ax = 0x0200;
  r.bx = 0;  // video page 0
  r.dx =
      static_cast<uint16_t>(((position.row - 1) << 8) | (position.column - 1));
  CallVideoBios(r);
}

void DosScreen::ShowCursor(CursorShape shape) {
  SetCursorShape(shape == CursorShape::kBlock ? kBlockShape : kUnderlineShape);
}

void DosScreen::HideCursor() { SetCursorShape(kHiddenShape); }

void DosScreen::Beep() {
  // Teletype output of BEL sounds the speaker and moves nothing.
  Registers r;
  r.ax = 0x0E07;
  r.bx = 0;
  CallVideoBios(r);
}

CursorPosition DosScreen::ReadCursor(CursorPosition assumed) {
  Registers r;
  r.ax = 0x0300;
  r.bx = 0;
  r = CallVideoBios(r);
  const uint8_t row = static_cast<uint8_t>((r.dx >> 8) + 1);
  const uint8_t column = static_cast<uint8_t>((r.dx & 0xFF) + 1);
  if (row > kRows || column > kColumns) return assumed;
  return {row, column};
}

}  // namespace morvelin
