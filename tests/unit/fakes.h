#ifndef MORVELIN_TESTS_UNIT_FAKES_H_
#define MORVELIN_TESTS_UNIT_FAKES_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/command_interpreter.h"
#include "console/console.h"
#include "console/file_system.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace morvelin {

struct Cell {
  uint8_t glyph;
  Attribute attribute;
};

// An 80 x 25 screen in memory. Drawing outside the screen is a test failure.
class FakeScreen : public Screen {
 public:
  FakeScreen();

  bool HasSize(uint8_t columns, uint8_t rows) override;
  void SwitchMode(uint8_t columns, uint8_t rows) override;
  void PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                 uint8_t count, Attribute attribute) override;
  void BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void PlaceCursor(CursorPosition position) override;
  void ShowCursor(CursorShape shape) override;
  void HideCursor() override;
  void Beep() override { ++beeps; }
  CursorPosition ReadCursor(CursorPosition assumed) override;
  void Flush() override {
    ++flushes;
    flushed_runs = drawn.size();
  }

  // Row 1..25 as its 80 glyph bytes.
  std::string Row(int row) const;
  // Row without trailing blanks.
  std::string TrimmedRow(int row) const;
  const Cell& At(int row, int column) const {
    return cells[row - 1][column - 1];
  }
  // Every cell of rows first..last has this attribute.
  bool RowsHaveAttribute(int first, int last, Attribute attribute) const;

  Cell cells[25][80];
  // Every run of glyphs drawn, in order, for output that scrolled away.
  std::vector<std::string> drawn;
  bool in_mode = false;
  int mode_switches = 0;
  int scrolls = 0;
  int beeps = 0;
  int flushes = 0;
  // How many runs of `drawn` had been drawn at the last flush.
  size_t flushed_runs = 0;
  CursorPosition cursor{1, 1};
  bool cursor_visible = true;
  CursorShape cursor_shape = CursorShape::kUnderline;
  // Where a child program leaves the cursor; none means "where it was".
  bool child_moved_cursor = false;
  CursorPosition cursor_after_child{1, 1};
};

// Keys handed out in order; an empty script is the end of input.
class ScriptedKeyboard : public Keyboard {
 public:
  bool IsConsole() override { return console; }
  Key ReadKey() override;
  void DropTypeAhead() override;

  // Appends one kCharacter key per byte.
  ScriptedKeyboard& Type(const std::string& bytes);
  ScriptedKeyboard& Press(KeyCode code);
  // Keys written as text: plain bytes are typed, {Name} presses a key
  // ({Ins}, {Del}, {BS}, {Left}, {Right}, {Up}, {Down}, {Home}, {End},
  // {Esc}, {Tab}, {Enter}, {Break}, {Refused}, {Other}).
  ScriptedKeyboard& Script(const std::string& script);
  ScriptedKeyboard& Line(const std::string& bytes) {
    return Type(bytes).Press(KeyCode::kEnter);
  }

  bool console = true;
  std::deque<Key> keys;
  // Keys that arrive only after the queue was dropped (typed after a wait
  // began).
  std::deque<Key> keys_after_drop;
  int drops = 0;
  int reads_after_end = 0;
  // Called at every read, before the key is taken.
  std::function<void()> on_read;
};

// Files in memory, each operation able to fail on request.
class FakeFileSystem : public FileSystem {
 public:
  Failure Create(const char* name, FileHandle* handle) override;
  Failure Write(FileHandle handle, const uint8_t* bytes,
                uint16_t count) override;
  Failure Close(FileHandle handle) override;
  Failure Delete(const char* name) override;

  bool Exists(const std::string& name) const { return files.count(name); }

  std::map<std::string, std::string> files;
  std::map<FileHandle, std::string> open;  // handle -> name
  std::vector<std::string> log;            // one entry per call
  Failure create_failure = Failure::kNone;
  Failure write_failure = Failure::kNone;
  Failure close_failure = Failure::kNone;
  Failure delete_failure = Failure::kNone;
  FileHandle next_handle = 5;
  // Called as a file is created, before anything else happens.
  std::function<void()> on_create;
};

// The command interpreter: records each run with the speech file as it was
// then, and can fail, print, or act on the files as a script would.
class FakeInterpreter : public CommandInterpreter {
 public:
  FakeInterpreter(FakeFileSystem& files, FakeScreen& screen)
      : files_(files), screen_(screen) {}

  Failure RunScript(const char* script_name) override;

  struct Run {
    std::string script;
    bool speech_file_existed;
    std::string speech_file;
    bool cursor_visible;
    CursorShape cursor_shape;
    int flushes_before;
  };
  std::vector<Run> runs;
  Failure failure = Failure::kNone;
  bool deletes_speech_file = false;
  std::function<void()> action;  // what the script does on the screen

 private:
  FakeFileSystem& files_;
  FakeScreen& screen_;
};

// A whole program's worth of fakes.
struct FakeMachine {
  FakeMachine() : interpreter(files, screen), console(screen, keyboard) {}
  int Run();
  // The texts the reader was handed, without their CR LF.
  std::vector<std::string> SpokenTexts() const;
  // How many times the disk-error notice was printed.
  int NoticeCount() const;

  FakeScreen screen;
  ScriptedKeyboard keyboard;
  FakeFileSystem files;
  FakeInterpreter interpreter;
  Console console;
};

// Switches to 80 x 25 and clears it light grey on blue, as the dialogue
// does before anything else.
void StartBlueScreen(Console& console);

std::string Repeat(char c, int count);

}  // namespace morvelin

#endif  // MORVELIN_TESTS_UNIT_FAKES_H_
