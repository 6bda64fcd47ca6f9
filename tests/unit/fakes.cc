/*
 * Stands in for the display, keyboard, disk and command interpreter so that tests can run the
 * console and the whole dialogue in memory. A test queues keys and sets failures or callbacks,
 * runs the code, then reads back the cells, counters, logs and recorded runs. Rows and columns are
 * counted from 1 in calls and from 0 in the cell array. The interpreter fake holds references to
 * the same files and screen that the console code writes to, so a run can record their state at
 * the moment it starts.
 */
#include "tests/unit/fakes.h"

#include <gtest/gtest.h>

#include "dialogue/driver.h"

namespace morvelin {

namespace {
constexpr Attribute kPowerOnAttribute = 0x07;
}

FakeScreen::FakeScreen() {
  for (auto& row : cells) {
    for (Cell& cell : row) cell = {' ', kPowerOnAttribute};
  }
}

bool FakeScreen::HasSize(uint8_t columns, uint8_t rows) {
  return in_mode && columns == 80 && rows == 25;
}

void FakeScreen::SwitchMode(uint8_t columns, uint8_t rows) {
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(rows, 25);
  in_mode = true;
  ++mode_switches;
  BlankRows(1, 25, kPowerOnAttribute);
  cursor = {1, 1};
}

void FakeScreen::PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                           uint8_t count, Attribute attribute) {
  // The last column used is column + count - 1: column 77 with 4 glyphs ends in 80 and passes,
  // with 5 it ends in 81 and fails. The sum is done in int, so it cannot wrap at 255. Returning
  // here keeps the loop inside the array.
  if (row < 1 || row > 25 || column < 1 || count == 0 ||
      column + count - 1 > 80) {
    ADD_FAILURE() << "PutGlyphs outside the screen: row " << int(row)
                  << " column " << int(column) << " count " << int(count);
    return;
  }
  for (int i = 0; i < count; ++i) {
    cells[row - 1][column - 1 + i] = {glyphs[i], attribute};
  }
  // One entry per call, which NoticeCount() relies on to find text that has since scrolled off the
  // cells.
  drawn.emplace_back(reinterpret_cast<const char*>(glyphs), count);
}

void FakeScreen::BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) {
  if (top < 1 || bottom > 25 || top > bottom) {
    ADD_FAILURE() << "BlankRows " << int(top) << ".." << int(bottom);
    return;
  }
  for (int row = top; row <= bottom; ++row) {
    for (Cell& cell : cells[row - 1]) cell = {' ', attribute};
  }
}

void FakeScreen::ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) {
  if (top < 1 || bottom > 25 || top > bottom) {
    ADD_FAILURE() << "ScrollUp " << int(top) << ".." << int(bottom);
    return;
  }
  ++scrolls;
  // Goes from top to bottom so that a row is copied upwards before it is overwritten. With top
  // equal to bottom nothing is copied and the row is just blanked.
  for (int row = top; row < bottom; ++row) {
    for (int column = 0; column < 80; ++column) {
      cells[row - 1][column] = cells[row][column];
    }
  }
  for (Cell& cell : cells[bottom - 1]) cell = {' ', attribute};
}

void FakeScreen::PlaceCursor(CursorPosition position) {
  if (position.row < 1 || position.row > 25 || position.column < 1 ||
      position.column > 80) {
    ADD_FAILURE() << "cursor placed at " << int(position.row) << ","
                  << int(position.column);
  }
  // A position outside the screen is stored too, after failing the test; no cell is indexed with
  // it here.
  cursor = position;
}

void FakeScreen::ShowCursor(CursorShape shape) {
  cursor_visible = true;
  cursor_shape = shape;
}

void FakeScreen::HideCursor() { cursor_visible = false; }

CursorPosition FakeScreen::ReadCursor(CursorPosition assumed) {
  return child_moved_cursor ? cursor_after_child : assumed;
}

std::string FakeScreen::Row(int row) const {
  std::string text;
  for (const Cell& cell : cells[row - 1]) text += static_cast<char>(cell.glyph);
  return text;
}

std::string FakeScreen::TrimmedRow(int row) const {
  std::string text = Row(row);
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool FakeScreen::RowsHaveAttribute(int first, int last,
                                   Attribute attribute) const {
  for (int row = first; row <= last; ++row) {
    for (const Cell& cell : cells[row - 1]) {
      if (cell.attribute != attribute) return false;
    }
  }
  return true;
}

Key ScriptedKeyboard::ReadKey() {
  // Runs before the queue is looked at, so the callback still sees the key about to be returned
  // and may add keys to an empty queue.
  if (on_read) on_read();
  if (keys.empty()) {
    ++reads_after_end;
    return PlainKey(KeyCode::kEndOfInput);
  }
  const Key key = keys.front();
  keys.pop_front();
  return key;
}

void ScriptedKeyboard::DropTypeAhead() {
  ++drops;
  // Whatever was queued is lost and the later keys take its place. They are cleared afterwards, so
  // a second drop leaves the queue empty.
  keys = keys_after_drop;
  keys_after_drop.clear();
}

ScriptedKeyboard& ScriptedKeyboard::Type(const std::string& bytes) {
  // The cast keeps bytes above 127 positive where char is signed.
  for (char c : bytes) keys.push_back(CharacterKey(static_cast<uint8_t>(c)));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Press(KeyCode code) {
  keys.push_back(PlainKey(code));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Script(const std::string& script) {
  static const std::map<std::string, KeyCode> kNames = {
      {"Ins", KeyCode::kInsert},   {"Del", KeyCode::kDelete},
      {"BS", KeyCode::kBackspace}, {"Left", KeyCode::kLeft},
      {"Right", KeyCode::kRight},  {"Up", KeyCode::kUp},
      {"Down", KeyCode::kDown},    {"Home", KeyCode::kHome},
      {"End", KeyCode::kEnd},      {"Esc", KeyCode::kEscape},
      {"Tab", KeyCode::kTab},      {"Enter", KeyCode::kEnter},
      {"Break", KeyCode::kBreak},  {"Refused", KeyCode::kRefused},
      {"Other", KeyCode::kOther},
  };
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '{') {
      const size_t close = script.find('}', i);
      // A name missing from the table makes at() throw std::out_of_range. A literal opening brace
      // has to be queued with Type() instead.
      Press(kNames.at(script.substr(i + 1, close - i - 1)));
      i = close;
    } else {
      Type(std::string(1, script[i]));
    }
  }
  return *this;
}

Failure FakeFileSystem::Create(const char* name, FileHandle* handle) {
  if (on_create) on_create();
  log.push_back(std::string("create ") + name);
  // A failed create is logged but leaves the files and the caller's handle untouched. A successful
  // one empties an existing file of that name.
  if (create_failure != Failure::kNone) return create_failure;
  files[name].clear();
  *handle = next_handle++;
  open[*handle] = name;
  return Failure::kNone;
}

Failure FakeFileSystem::Write(FileHandle handle, const uint8_t* bytes,
                              uint16_t count) {
  log.push_back("write " + std::to_string(count));
  if (!open.count(handle)) return Failure::kBadFileNameOrNumber;
  if (write_failure != Failure::kNone) return write_failure;
  files[open[handle]].append(reinterpret_cast<const char*>(bytes), count);
  return Failure::kNone;
}

Failure FakeFileSystem::Close(FileHandle handle) {
  log.push_back("close");
  if (!open.count(handle)) return Failure::kBadFileNameOrNumber;
  // The handle is gone even when close_failure is returned, so closing it again gives
  // kBadFileNameOrNumber.
  open.erase(handle);
  return close_failure;
}

Failure FakeFileSystem::Delete(const char* name) {
  log.push_back(std::string("delete ") + name);
  if (delete_failure != Failure::kNone) return delete_failure;
  if (!files.erase(name)) return Failure::kFileNotFound;
  return Failure::kNone;
}

Failure FakeInterpreter::RunScript(const char* script_name) {
  const std::string speech = "MORVELIN.TMP";
  // Recorded before the failure, the deletion and the action, so failed runs count too. Exists()
  // guards the lookup because operator[] would create the missing file.
  runs.push_back({script_name, files_.Exists(speech),
                  files_.Exists(speech) ? files_.files[speech] : "",
                  screen_.cursor_visible, screen_.cursor_shape,
                  screen_.flushes});
  if (failure != Failure::kNone) return failure;
  if (deletes_speech_file) files_.files.erase(speech);
  if (action) action();
  return Failure::kNone;
}

int FakeMachine::Run() { return RunDialogue(console, files, interpreter); }

std::vector<std::string> FakeMachine::SpokenTexts() const {
  std::vector<std::string> texts;
  for (const auto& run : interpreter.runs) {
    std::string text = run.speech_file;
    // Strips one line end: "hi\r\n" gives "hi". The size check comes first because size() - 2
    // would wrap for shorter texts.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
      text.resize(text.size() - 2);
    }
    texts.push_back(text);
  }
  return texts;
}

int FakeMachine::NoticeCount() const {
  int count = 0;
  for (const std::string& run : screen.drawn) {
    // Searching backwards from position 0 can match just there, which makes this a starts-with
    // test.
    if (run.rfind("An error was encountered", 0) == 0) ++count;
  }
  return count;
}

void StartBlueScreen(Console& console) {
  console.SetScreenSize(80, 25);
  console.SetColours(7, 1);
  console.Clear();
}

std::string Repeat(char c, int count) { return std::string(count, c); }

}  // namespace morvelin
