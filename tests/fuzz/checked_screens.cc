/*
 * Passes each Screen call to a model, a terminal screen and a transcript screen, and aborts when
 * their results disagree. Drawing calls check their ranges, forward the call, then update per-cell
 * flags and mark the rows they changed. Flush runs the terminal's bytes through the emulator and
 * compares cells, cursor and bells with the model, then checks the transcript's text. The outputs
 * are process-wide memfds and the input is a pipe, so ResetChannels has to empty them before a
 * run, and a static pointer lets the input-wait hook reach the live object. ReadCursor is valid
 * only after a child has run, and Finish comes last, since it ends the transcript.
 */
#include "tests/fuzz/checked_screens.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "platform/common/cp437.h"
#include "tests/fuzz/invariant.h"
#include "tests/fuzz/utf8_reference.h"

namespace morvelin::fuzzing {

namespace {

// Rows and columns are 1-based in the calls, while the per-cell arrays are 0-based and sized 25 by
// 80 to match these limits, hence the "- 1" at each array access.
constexpr int kColumns = 80;
constexpr int kRows = 25;

// The screen model reports a bad call as a test failure; here that ends the
// run as any broken invariant does.
class AbortOnModelFailure : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) {
    if (result.failed()) {
      InvariantBroken(std::string("the screen model: ") + result.message());
    }
  }
};

// Where the screens write and the terminal answers: two files in memory and
// a pipe, made once for all runs.
struct Channels {
  // Both ends of each output are the same descriptor: a screen writes at its file offset, and
  // TakeWritten reads it back by explicit position.
  int terminal_out;
  int transcript_out;
  int input_read;
  int input_write;
};

// The descriptors are created on first use and stay open for the life of the process, so
// successive CheckedScreens objects share them and anything left in them.
const Channels& TheChannels() {
  static const Channels channels = [] {
    // Google Test takes ownership of an appended listener, so it is not deleted here. Registering
    // inside the static initialiser adds it once, however many runs follow.
    testing::UnitTest::GetInstance()->listeners().Append(
        new AbortOnModelFailure);
    int pipe_ends[2];
    // Non-blocking, so that DrainPipe stops at an empty pipe instead of hanging, and a write that
    // does not fit fails at once.
    Require(pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) == 0, "a pipe");
    Channels made{memfd_create("terminal", MFD_CLOEXEC),
                  memfd_create("transcript", MFD_CLOEXEC), pipe_ends[0],
                  pipe_ends[1]};
    Require(made.terminal_out >= 0 && made.transcript_out >= 0, "memfds");
    return made;
  }();
  return channels;
}

// Everything written to `fd` since the last call. The file is read on
// from where the last call stopped and emptied only now and then, which
// keeps this to one system call for most writes.
std::string TakeWritten(int fd) {
  // The read positions outlive a single run, as the memfds do: entry 0 belongs to the terminal,
  // entry 1 to the transcript. Any other descriptor would share the transcript's entry.
  static off_t read_up_to[2] = {0, 0};
  off_t& offset = read_up_to[fd == TheChannels().terminal_out ? 0 : 1];
  std::string bytes;
  char buffer[65536];
  for (;;) {
    // pread leaves the file offset alone. The screen writes through the same descriptor, so a
    // plain read would move the place where its next bytes land.
    const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    Require(got >= 0, "reading a memfd back");
    bytes.append(buffer, static_cast<size_t>(got));
    offset += got;
    // A short read means the end of the file. When exactly 65536 bytes are waiting, the loop goes
    // round once more and gets 0.
    if (got < static_cast<ssize_t>(sizeof buffer)) break;
  }
  // Runs only after everything has been read, so truncating loses nothing. ftruncate does not move
  // the file offset: without the lseek the next write would land beyond 1 MiB and leave a gap of
  // zero bytes in front of it, and without resetting `offset` the new bytes would be missed.
  if (offset > (1 << 20)) {
    Require(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0,
            "emptying a memfd");
    offset = 0;
  }
  return bytes;
}

void DrainPipe(int fd) {
  char buffer[512];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

// Takes an inclusive, 1-based range. It is called before the rows reach a screen or index an
// array.
void RequireRows(uint8_t top, uint8_t bottom, const char* what) {
  if (top < 1 || top > bottom || bottom > kRows) {
    InvariantBroken(std::string(what) + " outside 80 x 25: " +
                    std::to_string(top) + ".." + std::to_string(bottom));
  }
}

// The two orders swap the red and blue bits: PC colours have blue in bit 0 and red in bit 2, ANSI
// the reverse. So 1 (blue) becomes 4 and 3 (cyan) becomes 6, while 0, 2, 5 and 7 stay as they are.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// The returned bytes are dropped; what matters is that TakeWritten moves its read positions past
// them, so the next run starts with nothing pending.
void ResetChannels() {
  const Channels& channels = TheChannels();
  TakeWritten(channels.terminal_out);
  TakeWritten(channels.transcript_out);
  DrainPipe(channels.input_read);
}

std::string Escaped(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // char may be signed; without the cast, bytes from 0x80 up could compare as less than 0x20 and
    // give a negative index into the digits. As it is, they pass through unchanged.
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte == 0x1B) {
      text += "\\e";
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\\x" + std::string(1, "0123456789ABCDEF"[byte >> 4]) +
              "0123456789ABCDEF"[byte & 15];
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// The low three bits are reordered and the intensity bit is added back as 8. For attribute 0x1E
// the foreground is 14: kAnsiOfPc[6] is 3, plus 8 gives 11.
int AnsiForeground(Attribute attribute) {
  return kAnsiOfPc[attribute & 7] + (attribute & 8);
}
// Bit 7 is masked off, so the result is between 0 and 7. Attribute 0x1E has background 1, which
// gives 4.
int AnsiBackground(Attribute attribute) {
  return kAnsiOfPc[(attribute >> 4) & 7];
}

std::string Position(int row, int column) {
  return std::to_string(row) + "," + std::to_string(column);
}

// `model` and `vt` are kept by reference and must outlive this object. input_ is declared before
// terminal_, so it is already constructed when terminal_ is given its address.
CheckedScreens::CheckedScreens(FakeScreen& model, VtEmulator& vt,
                               TerminalLook look)
    : model_(model),
      vt_(vt),
      look_(look),
      input_(TheChannels().input_read),
      terminal_(TheChannels().terminal_out, &input_, look),
      transcript_(TheChannels().transcript_out) {
  // The hook is a static function with no object of its own; it finds the screens through active_.
  // That allows one live CheckedScreens at a time.
  SetBeforeWaitHook(&CheckedScreens::BeforeInputWait);
  active_ = this;
  // power_on_ has no initialiser in the class, so it gets its first values here: nothing has been
  // drawn yet.
  for (auto& row : power_on_) {
    for (bool& cell : row) cell = true;
  }
}

// The hook stays installed, but with active_ null BeforeInputWait does nothing, so a later wait
// does not touch a dead object.
CheckedScreens::~CheckedScreens() { active_ = nullptr; }

CheckedScreens* CheckedScreens::active_ = nullptr;

bool CheckedScreens::HasSize(uint8_t columns, uint8_t rows) {
  const bool has = terminal_.HasSize(columns, rows);
  Require(has == model_.HasSize(columns, rows) &&
              has == transcript_.HasSize(columns, rows),
          "the screens agree on their size");
  return has;
}

void CheckedScreens::SwitchMode(uint8_t columns, uint8_t rows) {
  model_.SwitchMode(columns, rows);
  terminal_.SwitchMode(columns, rows);
  transcript_.SwitchMode(columns, rows);
  for (auto& row : power_on_) {
    for (bool& cell : row) cell = true;
  }
  for (auto& row : child_drawn_) {
    for (bool& cell : row) cell = false;
  }
  // Every row is compared at the next flush, since the switch changes what each cell must show.
  for (int row = 1; row <= kRows; ++row) MarkChanged(row);
  placed_ = false;
}

void CheckedScreens::PutGlyphs(uint8_t row, uint8_t column,
                               const uint8_t* glyphs, uint8_t count,
                               Attribute attribute) {
  // The operands are promoted to int, so the sum cannot wrap: column 79 with count 3 gives 81 and
  // is rejected, column 80 with count 1 gives 80 and passes. Checking first keeps a bad range away
  // from the screens and the arrays below.
  if (row < 1 || row > kRows || column < 1 || count == 0 ||
      column + count - 1 > kColumns) {
    InvariantBroken("glyphs drawn outside 80 x 25: row " + std::to_string(row) +
                    " column " + std::to_string(column) + " count " +
                    std::to_string(count));
  }
  model_.PutGlyphs(row, column, glyphs, count, attribute);
  terminal_.PutGlyphs(row, column, glyphs, count, attribute);
  transcript_.PutGlyphs(row, column, glyphs, count, attribute);
  for (int i = 0; i < count; ++i) {
    power_on_[row - 1][column - 1 + i] = false;
    child_drawn_[row - 1][column - 1 + i] = false;
  }
  MarkChanged(row);
  // After drawing, the cursor's position counts only if the model shows it; CompareCursor skips
  // the position of a hidden cursor that was not placed last.
  placed_ = false;
}

void CheckedScreens::BlankRows(uint8_t top, uint8_t bottom,
                               Attribute attribute) {
  RequireRows(top, bottom, "rows blanked");
  model_.BlankRows(top, bottom, attribute);
  terminal_.BlankRows(top, bottom, attribute);
  transcript_.BlankRows(top, bottom, attribute);
  for (int row = top; row <= bottom; ++row) {
    for (bool& cell : power_on_[row - 1]) cell = false;
    for (bool& cell : child_drawn_[row - 1]) cell = false;
    MarkChanged(row);
  }
  placed_ = false;
}

void CheckedScreens::ScrollUp(uint8_t top, uint8_t bottom,
                              Attribute attribute) {
  RequireRows(top, bottom, "rows scrolled");
  model_.ScrollUp(top, bottom, attribute);
  terminal_.ScrollUp(top, bottom, attribute);
  transcript_.ScrollUp(top, bottom, attribute);
  // The flags move up with their cells. Going from top to bottom reads each row before it is
  // overwritten: for rows 1 to 3, row 1 takes row 2 and row 2 takes row 3. The bottom row is then
  // blank and drawn by the program; its old under_child_ entries can stay, as they are read only
  // where child_drawn_ is set.
  for (int row = top; row < bottom; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      power_on_[row - 1][column] = power_on_[row][column];
      child_drawn_[row - 1][column] = child_drawn_[row][column];
      under_child_[row - 1][column] = under_child_[row][column];
    }
  }
  for (bool& cell : power_on_[bottom - 1]) cell = false;
  for (bool& cell : child_drawn_[bottom - 1]) cell = false;
  for (int row = top; row <= bottom; ++row) MarkChanged(row);
  placed_ = false;
}

void CheckedScreens::PlaceCursor(CursorPosition position) {
  if (position.row < 1 || position.row > kRows || position.column < 1 ||
      position.column > kColumns) {
    InvariantBroken("the cursor placed outside 80 x 25 at " +
                    Position(position.row, position.column));
  }
  model_.PlaceCursor(position);
  terminal_.PlaceCursor(position);
  transcript_.PlaceCursor(position);
  // From here until the next drawing call, even a hidden cursor must stand at the model's
  // position.
  placed_ = true;
}

void CheckedScreens::ShowCursor(CursorShape shape) {
  model_.ShowCursor(shape);
  terminal_.ShowCursor(shape);
  transcript_.ShowCursor(shape);
}

void CheckedScreens::HideCursor() {
  model_.HideCursor();
  terminal_.HideCursor();
  transcript_.HideCursor();
}

void CheckedScreens::Beep() {
  model_.Beep();
  terminal_.Beep();
  transcript_.Beep();
}

// Plays the terminal's side of a cursor query. Earlier keys go into the pipe first, then
// awaiting_answer_ permits one query; PumpTerminal, normally run from the wait hook inside
// terminal_.ReadCursor, sends the answer followed by the later keys. The result and the leftover
// input are then checked, and the model is set to the position read.
CursorPosition CheckedScreens::ReadCursor(CursorPosition assumed) {
  Require(child_.ran, "the cursor is read back only after a child");
  child_.ran = false;
  // Keys typed while the child ran are there before the query; the answer
  // and what is typed after it come once the query has gone out.
  WriteInput(child_.typed_before);
  awaiting_answer_ = true;
  const CursorPosition read = terminal_.ReadCursor(assumed);
  // Takes in whatever was written after the last wait. If no query has shown up by now,
  // awaiting_answer_ is still set and the next check fails.
  PumpTerminal();
  Require(!awaiting_answer_, "the terminal was asked for its cursor");
  transcript_.ReadCursor(assumed);
  // Whatever else arrived stays type-ahead, in order.
  std::string kept;
  uint8_t byte = 0;
  while (input_.ReadByte(0, &byte) == TerminalInput::Status::kData) {
    kept.push_back(static_cast<char>(byte));
  }
  if (kept != child_.typed_before + child_.typed_after) {
    InvariantBroken("type-ahead " + Escaped(kept) + " kept instead of " +
                    Escaped(child_.typed_before + child_.typed_after));
  }
  // The emulated terminal may be larger than 80 x 25, so its answer is clamped before the
  // comparison: an answer of row 40, column 100 must be read back as 25,80.
  const int row = answered_row_ > kRows ? kRows : answered_row_;
  const int column = answered_column_ > kColumns ? kColumns : answered_column_;
  if (read.row != row || read.column != column) {
    InvariantBroken("the cursor read back as " +
                    Position(read.row, read.column) + " instead of " +
                    Position(row, column));
  }
  model_.child_moved_cursor = true;
  model_.cursor_after_child = read;
  model_.cursor = read;
  Require(model_.ReadCursor(assumed).row == read.row, "the model's cursor");
  placed_ = false;
  // The cursor still stands where the child left it, inside 80 x 25 or
  // not: that was compared just above.
  CompareAfterWrite(true, false);
  return read;
}

// Writes to the end of the pipe that feeds input_. A partial write counts as a failure, because
// lost keys would later look like a type-ahead error.
void CheckedScreens::WriteInput(const std::string& bytes) {
  Require(write(TheChannels().input_write, bytes.data(), bytes.size()) ==
              static_cast<ssize_t>(bytes.size()),
          "the terminal's input written");
}

void CheckedScreens::PumpTerminal() {
  const std::string written = TakeWritten(TheChannels().terminal_out);
  // Kept across calls, because the wait hook may pump several times between two comparisons and
  // the report should show all the bytes.
  written_ += written;
  vt_.Feed(written, VtEmulator::Source::kProgram);
  if (!vt_.fault().empty()) {
    InvariantBroken("the terminal got " + vt_.fault() + " in " +
                    Escaped(written_));
  }
  const std::string answers = vt_.TakeAnswers();
  if (answers.empty()) return;
  unsigned row = 0;
  unsigned column = 0;
  char end = 0;
  // Accepts one complete answer and nothing else. "ESC[12;40R" gives row 12, column 40 and 'R' at
  // index 7 of 8 bytes; a second answer or trailing bytes would leave the first 'R' short of the
  // end. An answer while none is awaited means the program sent a query it should not have.
  if (!awaiting_answer_ ||
      std::sscanf(answers.c_str(), "\x1b[%u;%u%c", &row, &column, &end) != 3 ||
      end != 'R' || answers.find('R') + 1 != answers.size()) {
    InvariantBroken("cursor queries answered " + Escaped(answers) + " in " +
                    Escaped(written_));
  }
  awaiting_answer_ = false;
  answered_row_ = static_cast<int>(row);
  answered_column_ = static_cast<int>(column);
  // One write puts the later keys directly behind the answer, so the reader has to separate the
  // two.
  WriteInput(answers + child_.typed_after);
}

void CheckedScreens::BeforeInputWait() {
  if (active_ != nullptr) active_->PumpTerminal();
}

void CheckedScreens::Flush() {
  // A flush with nothing new to draw is the one before a wait for a key:
  // only there must a hidden cursor be hidden.
  const bool before_wait = terminal_.Pending().empty();
  // Pending() is read before this point because flushing is what sends the pending bytes.
  model_.Flush();
  terminal_.Flush();
  transcript_.Flush();
  // A visible cursor of normal shape marks a flush made for a child, which is written even when a
  // hold was requested.
  const bool for_child =
      model_.cursor_visible && model_.cursor_shape == CursorShape::kNormal;
  if (hold_next_flush_ && !for_child) {
    // The bytes wait for the next flush: the terminal shows the last one's.
    hold_next_flush_ = false;
    PumpTerminal();
    // Each comparison clears written_, so anything in it now was sent since the last one.
    // Returning without comparing keeps the changed_ marks, and the next flush that does compare
    // covers these rows too.
    if (!written_.empty()) {
      InvariantBroken("a held flush wrote " + Escaped(written_));
    }
    return;
  }
  hold_next_flush_ = false;
  CompareAfterWrite(false, before_wait);
}

// The flag mirrors the request made to the terminal screen; both must be set, or Flush would
// compare a terminal that is rightly behind the model.
void CheckedScreens::HoldNextFlush() {
  terminal_.HoldNextFlush();
  hold_next_flush_ = true;
}

// The terminal repaints at its next flush, but the model is changed here, so the two agree again
// only after that flush.
void CheckedScreens::RequestRepaint() {
  terminal_.RequestRepaint();
  // The terminal screen can paint only what it drew itself: where a child
  // printed and nothing has drawn over since, the program's own cell comes
  // back.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!child_drawn_[row - 1][column - 1]) continue;
      const Underneath& under = under_child_[row - 1][column - 1];
      model_.cells[row - 1][column - 1] = under.cell;
      // A cell the program had never drawn goes back to the terminal's own colours, not to a blank
      // of the model's.
      power_on_[row - 1][column - 1] = under.power_on;
      child_drawn_[row - 1][column - 1] = false;
      MarkChanged(row);
    }
  }
}

void CheckedScreens::Finish() {
  Flush();
  terminal_.Finish();
  PumpTerminal();
  // Compares every row regardless of the change marks, to catch a difference that the row-by-row
  // shortcut passed over during the run.
  CompareCells("", true);
  transcript_.Finish();
  CheckTranscript();
  // An empty transcript is accepted, as there is no line to end.
  if (!transcript_text_.empty() && transcript_text_.back() != '\n') {
    InvariantBroken("the transcript does not end with a line end");
  }
}

// `row` and `column` must lie inside 80 x 25; they index the arrays unchecked.
void CheckedScreens::ChildPrinted(int row, int column, uint8_t glyph,
                                  Attribute attribute) {
  // Only the first print on a cell saves what lay beneath. If the program drew A and the child
  // prints x and then y, the saved cell must remain A, or a repaint would expect x.
  if (!child_drawn_[row - 1][column - 1]) {
    under_child_[row - 1][column - 1] = {model_.cells[row - 1][column - 1],
                                         power_on_[row - 1][column - 1]};
  }
  model_.cells[row - 1][column - 1] = {glyph, attribute};
  power_on_[row - 1][column - 1] = false;
  child_drawn_[row - 1][column - 1] = true;
  MarkChanged(row);
}

void CheckedScreens::CompareAfterWrite(bool answered_query, bool before_wait) {
  PumpTerminal();
  // Moved to a local so that a report covers the bytes since the last comparison, and the next one
  // starts empty.
  const std::string written = written_;
  written_.clear();
  CompareCells(written, false);
  if (!answered_query) CompareCursor(written, before_wait);
  // Both are running totals, so a bell that is lost or doubled shows up at the next comparison.
  Require(vt_.bells() == model_.beeps, "one bell for every beep");
  CheckTranscript();
}

const char* CheckedScreens::WrongCell(int row, int column) const {
  const VtEmulator::Cell& shown = vt_.At(row, column);
  const bool untouched = shown.code_point == ' ' &&
                         shown.background == VtEmulator::kDefaultColour &&
                         !shown.other_rendition;
  // Comes first because the arrays below have no entries for these cells. A larger terminal must
  // keep them as blanks on its default background.
  if (row > kRows || column > kColumns) {
    return untouched ? nullptr : "changed outside 80 x 25";
  }
  if (power_on_[row - 1][column - 1]) {
    return untouched ? nullptr : "not left in the terminal's own colours";
  }
  const Cell& cell = model_.cells[row - 1][column - 1];
  const uint32_t glyph = Cp437ToUnicode(cell.glyph);
  // A set without the glyph shows a stand-in: "?" or a line of the
  // line-drawing set (the encoder's own target checks which). ASCII shows
  // as itself everywhere.
  const bool stand_in = look_.characters != CharacterSet::kUtf8 &&
                        (glyph < 0x20 || glyph > 0x7E) &&
                        (shown.code_point == '?' || shown.code_point > 0x7E);
  if (shown.code_point != glyph && !stand_in) return "shows another glyph";
  // A blank shows no foreground, so only its background is compared.
  if (shown.background != AnsiBackground(cell.attribute) ||
      (glyph != ' ' && shown.foreground != AnsiForeground(cell.attribute))) {
    return "has the wrong colours";
  }
  return shown.other_rendition ? "is bold, underlined or reversed" : nullptr;
}

void CheckedScreens::CompareCells(const std::string& written, bool everything) {
  // A cell that neither side wrote since they last agreed agrees still.
  for (int row = 1; row <= vt_.rows(); ++row) {
    // Testing the row first keeps changed_ from being indexed past 25 on a taller terminal; those
    // rows are compared only when the emulator reports a change.
    const bool model_changed = row <= kRows && changed_[row - 1];
    if (!everything && !model_changed && !vt_.RowChanged(row)) continue;
    for (int column = 1; column <= vt_.columns(); ++column) {
      const char* wrong = WrongCell(row, column);
      if (wrong == nullptr) continue;
      const VtEmulator::Cell& shown = vt_.At(row, column);
      InvariantBroken("the cell at " + Position(row, column) + " " + wrong +
                      " (U+" + std::to_string(shown.code_point) + ", colours " +
                      std::to_string(shown.foreground) + "/" +
                      std::to_string(shown.background) + ") after " +
                      Escaped(written));
    }
  }
  // Both sides are cleared together, after every changed row has passed. Clearing one without the
  // other would lose or repeat changes.
  vt_.ClearChanged();
  for (bool& row : changed_) row = false;
}

void CheckedScreens::CompareCursor(const std::string& written,
                                   bool before_wait) {
  // Keys are read in the terminal's own key modes, whatever a child set.
  if (before_wait && (vt_.cursor_keys_application() || vt_.reports_mouse() ||
                      vt_.brackets_paste())) {
    InvariantBroken("a wait for keys with a child's key modes still on after " +
                    Escaped(written));
  }
  // A cursor the console hid may stay shown while the program draws on.
  const bool shown_while_drawing =
      !model_.cursor_visible && vt_.cursor_visible() && !before_wait;
  if (model_.cursor_visible != vt_.cursor_visible() && !shown_while_drawing) {
    InvariantBroken(std::string("the cursor is ") +
                    (vt_.cursor_visible() ? "shown" : "hidden") + " after " +
                    Escaped(written));
  }
  if (model_.cursor_visible || placed_) {
    if (vt_.cursor_row() != model_.cursor.row ||
        vt_.cursor_column() != model_.cursor.column) {
      InvariantBroken("the cursor stands at " +
                      Position(vt_.cursor_row(), vt_.cursor_column()) +
                      " instead of " +
                      Position(model_.cursor.row, model_.cursor.column) +
                      " after " + Escaped(written));
    }
  }
  if (model_.cursor_visible) {
    const int style = vt_.cursor_style();
    // Starts false so that a shape outside the cases fails. Underline and block each accept two
    // styles, while kNormal requires 0.
    bool right = false;
    switch (model_.cursor_shape) {
      case CursorShape::kUnderline:
        right = style == 3 || style == 4;
        break;
      case CursorShape::kBlock:
        right = style == 1 || style == 2;
        break;
      case CursorShape::kNormal:
        right = style == 0;
        break;
    }
    Require(right, "the cursor has the shape the console asked for");
  }
}

// Checks only what was added since the last call, while line_length_ carries over, so a line built
// up across several flushes is still measured whole. Each portion is split on its own, so a
// character cut off at its end counts as incomplete and fails.
void CheckedScreens::CheckTranscript() {
  const std::string written = TakeWritten(TheChannels().transcript_out);
  for (const Utf8Piece& piece : SplitUtf8(written)) {
    const uint32_t code_point = piece.code_point;
    switch (piece.kind) {
      case Utf8Piece::Kind::kAscii:
        if (code_point == '\n') {
          line_length_ = 0;
          // Continues with the next piece of the for loop, so the line end itself is not counted.
          continue;
        }
        if (code_point < 0x20 || code_point == 0x7F) {
          InvariantBroken("the transcript got the control byte " +
                          std::to_string(code_point));
        }
        break;
      case Utf8Piece::Kind::kCharacter:
        if (code_point >= 0x80 && code_point <= 0x9F) {
          InvariantBroken("the transcript got a C1 control character");
        }
        break;
      case Utf8Piece::Kind::kIllFormed:
      case Utf8Piece::Kind::kIncomplete:
        InvariantBroken("the transcript got ill-formed UTF-8");
    }
    // Counts characters, not bytes: the 80th passes and the 81st fails.
    if (++line_length_ > kColumns) {
      InvariantBroken("a transcript line longer than 80 characters");
    }
  }
  // The whole text is kept so that Finish can look at its last byte even when the final call adds
  // nothing.
  transcript_text_ += written;
}

}  // namespace morvelin::fuzzing
