#ifndef MORVELIN_CONSOLE_SCREEN_H_
#define MORVELIN_CONSOLE_SCREEN_H_

#include <cstdint>

namespace morvelin {

// An attribute is 16 x background + foreground, PC text-mode style:
// background 0-7, foreground 0-15.
using Attribute = uint8_t;

constexpr Attribute MakeAttribute(uint8_t foreground, uint8_t background) {
  return static_cast<Attribute>(((background & 0x07) << 4) |
                                (foreground & 0x0F));
}

// Rows and columns count from 1, as the user sees them.
struct CursorPosition {
  uint8_t row;
  uint8_t column;
};

enum class CursorShape : uint8_t {
  kUnderline,  // overwrite mode while a line is edited
  kBlock,      // insert mode while a line is edited
  kNormal,     // the system's usual cursor, for a child program
};

// The text screen as the console drives it: a grid of glyph cells with
// attributes. The console keeps its own cursor and window state and tells the
// screen only what to draw, so a backend never has to work out wrapping or
// scrolling itself. Calls may be buffered; Flush() makes them visible and is
// called before every wait for a key and before a child program runs.
class Screen {
 public:
  // True if the screen is already in the text mode of this size.
  virtual bool HasSize(uint8_t columns, uint8_t rows) = 0;
  // Switches to the text mode of this size, which clears the whole screen.
  virtual void SwitchMode(uint8_t columns, uint8_t rows) = 0;

  // Draws `count` CP437 glyphs from (row, column) on, all within that row.
  virtual void PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                         uint8_t count, Attribute attribute) = 0;
  // Blanks rows top..bottom (inclusive) in the attribute.
  virtual void BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) = 0;
  // Moves rows top+1..bottom up by one; row bottom becomes blank.
  virtual void ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) = 0;

  virtual void PlaceCursor(CursorPosition position) = 0;
  virtual void ShowCursor(CursorShape shape) = 0;
  virtual void HideCursor() = 0;
  virtual void Beep() = 0;

  // Where the cursor stands now, after a child program may have printed;
  // `assumed` is where the console left it, for a screen that cannot tell.
  virtual CursorPosition ReadCursor(CursorPosition assumed) = 0;

  virtual void Flush() = 0;

 protected:
  ~Screen() = default;
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_SCREEN_H_
