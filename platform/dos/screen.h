#ifndef MORVELIN_PLATFORM_DOS_SCREEN_H_
#define MORVELIN_PLATFORM_DOS_SCREEN_H_

#include <cstdint>

#include "console/screen.h"

namespace morvelin {

// The colour text screen, video page 0: glyphs go straight into video memory
// at B800:0000; the cursor, its shape and scrolling go through the video
// BIOS (INT 10h), so a child printing through DOS or the BIOS finds the
// cursor where the program left it. Nothing is buffered.
class DosScreen final : public Screen {
 public:
  DosScreen();
  // Puts back the cursor shape the program found.
  ~DosScreen();
  // The shape the end puts back: the one found, if it was visible.
  uint16_t ShapeAtEnd() const;
  // False where a monochrome adapter is the display: its one text mode
  // keeps its cells outside the colour screen's video memory, so nothing
  // the program draws would show.
  static bool ColourTextAvailable();
  DosScreen(const DosScreen&) = delete;
  DosScreen& operator=(const DosScreen&) = delete;

  bool HasSize(uint8_t columns, uint8_t rows) override;
  void SwitchMode(uint8_t columns, uint8_t rows) override;
  void PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                 uint8_t count, Attribute attribute) override;
  void BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void PlaceCursor(CursorPosition position) override;
  void ShowCursor(CursorShape shape) override;
  void HideCursor() override;
  void Beep() override;
  CursorPosition ReadCursor(CursorPosition assumed) override;
  void Flush() override {}

 private:
  // Start and end scan lines as INT 10h function 01h takes them.
  uint16_t original_shape_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_SCREEN_H_
