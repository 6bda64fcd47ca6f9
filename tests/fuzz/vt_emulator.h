#ifndef MORVELIN_TESTS_FUZZ_VT_EMULATOR_H_
#define MORVELIN_TESTS_FUZZ_VT_EMULATOR_H_

#include <cstdint>
#include <string>
#include <vector>

namespace morvelin::fuzzing {

// A small VT-style terminal, written from how such terminals behave: UTF-8
// text, CR, LF and BEL, cursor moves, scrolling margins, erasing in the
// current background, colours, autowrap with the last column's pending wrap,
// cursor visibility and shape, saving the cursor, and the answer to a cursor
// query; and the modes a child may leave behind: insert mode, origin mode,
// the alternate screen, G0 and G1 with shift-out, cursor-key, mouse and
// bracketed-paste modes.
//
// Bytes come either from the program under test, held to what it promises
// the terminal (no control byte but ESC, CR, LF and BEL; well-formed UTF-8
// with no C1 control; only sequences it is meant to send; nothing drawn or
// moved outside the 80 x 25 corner; the terminal's own wrap never needed),
// or from a child program, which may do whatever the emulator knows.
class VtEmulator {
 public:
  static constexpr int kDefaultColour = -1;

  struct Cell {
    uint32_t code_point = ' ';
    int foreground = kDefaultColour;  // ANSI colour 0-15
    int background = kDefaultColour;  // ANSI colour 0-15
    bool other_rendition = false;     // bold, underline, reverse, ...
  };

  enum class Source : uint8_t { kProgram, kChild };

  // How the terminal reads bytes of 0x80 and above: UTF-8, one of the ISO
  // sets (0x80-0x9F are C1 controls there), or the C locale's ASCII, in
  // which the program sends none.
  enum class Encoding : uint8_t { kUtf8, kLatin1, kLatin9, kAscii };

  // `background_erase`: erasing and scrolling fill cells in the current
  // background, as most terminals do; else in the default colours.
  VtEmulator(int columns, int rows, Encoding encoding = Encoding::kUtf8,
             bool background_erase = true);

  void Feed(const std::string& bytes, Source source);

  int columns() const { return columns_; }
  Encoding encoding() const { return encoding_; }
  int rows() const { return rows_; }
  // Rows and columns from 1.
  const Cell& At(int row, int column) const {
    return cells_[(row - 1) * columns_ + (column - 1)];
  }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  // The DECSCUSR parameter last set (0: the terminal's own shape).
  int cursor_style() const { return cursor_style_; }
  int bells() const { return bells_; }
  // The modes that change what keys send; the terminal's own while false.
  bool cursor_keys_application() const { return cursor_keys_application_; }
  bool reports_mouse() const { return reports_mouse_; }
  bool brackets_paste() const { return brackets_paste_; }
  // The answers to cursor queries not yet taken.
  std::string TakeAnswers();
  // Whether a cell of the row was written (drawn, erased or scrolled) since
  // the last ClearChanged().
  bool RowChanged(int row) const { return changed_[row - 1]; }
  void ClearChanged() { changed_.assign(changed_.size(), false); }
  // What the program broke first; empty while it kept every promise.
  const std::string& fault() const { return fault_; }

 private:
  struct Rendition {
    int foreground = kDefaultColour;
    int background = kDefaultColour;
    bool other = false;
  };
  struct Saved {
    int row, column;
    bool wrap_pending;
    Rendition rendition;
    bool origin_mode;
    bool g0_line_drawing, g1_line_drawing, shifted_out;
  };
  enum class State : uint8_t {
    kGround,
    kEscape,
    kCsi,
    kDesignate,    // after ESC (: G0
    kDesignateG1,  // after ESC )
  };

  void Byte(uint8_t byte);
  void Ground(uint8_t byte);
  void Text(uint32_t code_point);
  void Escape(uint8_t byte);
  void Csi(uint8_t byte);
  void Dispatch(uint8_t final_byte);
  void Sgr();
  void PrivateMode(int mode, bool on);
  void SwitchScreen(bool alternate);
  // The top row cursor positions count from: the top margin in origin mode.
  int HomeRow() const { return origin_mode_ ? margin_top_ : 1; }
  // 38;2;r;g;b or 48;2;r;g;b from parameters[at] on: the PC colour of
  // that 24-bit colour as ANSI colour number, or kDefaultColour for a colour
  // the PC does not have.
  static int PcColourOf(const std::vector<int>& parameters, size_t at);
  void SingleByte(uint8_t byte);
  // The n-th parameter, `fallback` when left out or 0 where 0 means it.
  int Parameter(size_t index, int fallback) const;
  void LineFeed();
  void ScrollRegionUp();
  void Erase(int row, int first_column, int last_column);
  void Broken(const std::string& what);
  bool Strict() const { return source_ == Source::kProgram; }

  int columns_;
  int rows_;
  Encoding encoding_;
  bool background_erase_;
  // ESC ( 0 chose the line-drawing set for 0x5F-0x7E as G0, ESC ) 0 as G1;
  // ESC ( B and ESC ) B chose ASCII. SO shows G1, SI G0.
  bool line_drawing_ = false;
  bool g1_line_drawing_ = false;
  bool shifted_out_ = false;
  bool insert_mode_ = false;
  bool origin_mode_ = false;
  bool cursor_keys_application_ = false;
  bool reports_mouse_ = false;
  bool brackets_paste_ = false;
  // The screen not shown: the alternate one while the main one is shown.
  bool alternate_shown_ = false;
  std::vector<Cell> other_cells_;
  Saved saved_for_alternate_ = {};
  std::vector<Cell> cells_;
  std::vector<bool> changed_;  // by row
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  bool autowrap_ = true;
  int margin_top_ = 1;
  int margin_bottom_;
  Rendition rendition_;
  bool has_saved_ = false;
  Saved saved_ = {};
  bool cursor_visible_ = true;
  int cursor_style_ = 0;
  int bells_ = 0;
  std::string answers_;

  Source source_ = Source::kProgram;
  State state_ = State::kGround;
  uint32_t utf8_code_point_ = 0;
  int utf8_left_ = 0;
  uint8_t utf8_low_ = 0x80, utf8_high_ = 0xBF;
  std::string csi_;  // parameter and intermediate bytes
  std::string fault_;
};

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_VT_EMULATOR_H_
