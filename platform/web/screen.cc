#include "platform/web/screen.h"

#include <emscripten.h>

#include "console/console.h"
#include "platform/common/cp437.h"

namespace morvelin {
namespace {

// The page's script (page.js) receives these through the module's `page`;
// glyphs go to it as their Unicode code points.
EM_JS(void, PagePutGlyphs,
      (int row, int column, const uint32_t* code_points, int count,
       int attribute),
      {
        const first = code_points >> 2;
        Module.page.putGlyphs(
            row, column, HEAPU32.subarray(first, first + count), attribute);
      });
EM_JS(void, PageBlankRows, (int top, int bottom, int attribute),
      { Module.page.blankRows(top, bottom, attribute); });
EM_JS(void, PageScrollUp, (int top, int bottom, int attribute),
      { Module.page.scrollUp(top, bottom, attribute); });
EM_JS(void, PagePlaceCursor, (int row, int column),
      { Module.page.placeCursor(row, column); });
// shape: 0 underline, 1 block, -1 hidden.
EM_JS(void, PageCursorShape, (int shape), { Module.page.cursorShape(shape); });
EM_JS(void, PageBeep, (), { Module.page.beep(); });
EM_JS(void, PageFlush, (), { Module.page.flush(); });

constexpr Attribute kModeAttribute = MakeAttribute(7, 0);

}  // namespace

bool WebScreen::HasSize(uint8_t columns, uint8_t rows) {
  return mode_set_ && columns == Console::kColumns && rows == Console::kRows;
}

// The page has one text mode, 80 x 25; a switch clears it as a PC's does.
void WebScreen::SwitchMode(uint8_t, uint8_t) {
  mode_set_ = true;
  PageBlankRows(1, Console::kRows, kModeAttribute);
  PagePlaceCursor(1, 1);
}

void WebScreen::PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                          uint8_t count, Attribute attribute) {
  uint32_t code_points[Console::kColumns];
  if (count > Console::kColumns) count = Console::kColumns;
  for (uint8_t i = 0; i < count; ++i) {
    code_points[i] = Cp437ToUnicode(glyphs[i]);
  }
  PagePutGlyphs(row, column, code_points, count, attribute);
}

void WebScreen::BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) {
  PageBlankRows(top, bottom, attribute);
}

void WebScreen::ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) {
  PageScrollUp(top, bottom, attribute);
}

void WebScreen::PlaceCursor(CursorPosition position) {
  PagePlaceCursor(position.row, position.column);
}

// The child program's usual cursor is the PC's underline.
void WebScreen::ShowCursor(CursorShape shape) {
  PageCursorShape(shape == CursorShape::kBlock ? 1 : 0);
}

void WebScreen::HideCursor() { PageCursorShape(-1); }

void WebScreen::Beep() { PageBeep(); }

// The reader prints nothing, so the cursor is where the console left it.
CursorPosition WebScreen::ReadCursor(CursorPosition assumed) { return assumed; }

void WebScreen::Flush() { PageFlush(); }

}  // namespace morvelin
