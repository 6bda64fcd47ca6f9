#ifndef MORVELIN_PLATFORM_WEB_SCREEN_H_
#define MORVELIN_PLATFORM_WEB_SCREEN_H_

#include "console/screen.h"

namespace morvelin {

// The screen of the web page: every call is passed to the page's script,
// which keeps the cells and paints them into the document on Flush().
class WebScreen final : public Screen {
 public:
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
  void Flush() override;

 private:
  // The page starts with no text mode set; the first SwitchMode sets it.
  bool mode_set_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WEB_SCREEN_H_
