// The Console and its line editor under arbitrary calls, keys and text
// windows, drawing on three screens at once, on terminals of each character
// set, with 24-bit or palette colours, erasing in the current background or
// not: the core's own model of the PC
// screen, the real TerminalScreen, whose bytes run through a VT emulator,
// and the TranscriptScreen. At every flush the emulated terminal must show
// what the model shows, cell by cell (glyph and colours), with the cursor
// where and as the model has it; nothing may be drawn or moved outside the
// 80 x 25 corner, also on a larger terminal; the terminal and the transcript
// get well-formed UTF-8 and no control byte that the program did not mean.
// A fake child program in between moves the cursor, changes colours,
// margins and modes, prints, types ahead and answers the cursor query.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/common/charset.h"
#include "platform/common/cp437.h"
#include "platform/posix/terminal_screen.h"
#include "tests/fuzz/checked_screens.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/invariant.h"
#include "tests/fuzz/utf8_reference.h"
#include "tests/fuzz/vt_emulator.h"
#include "tests/unit/fakes.h"

namespace morvelin::fuzzing {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// A PC colour's foreground as SGR names it.
int SgrForegroundOf(Attribute attribute) {
  const int ansi = AnsiForeground(attribute);
  return ansi < 8 ? 30 + ansi : 90 + ansi - 8;
}

// A child program on the same terminal: it writes to the terminal directly,
// and what it prints inside 80 x 25 the model is told of.
class FakeChild : public CommandInterpreter {
 public:
  FakeChild(CheckedScreens& screens, FuzzInput& in)
      : screens_(screens), in_(in) {}

  Failure RunScript(const char*) override {
    VtEmulator& vt = screens_.vt();
    ChildRun& run = screens_.child();
    run = ChildRun();
    run.ran = true;
    const bool starts = in_.Below(16) != 0;
    for (unsigned actions = starts ? in_.Below(8) : 0; actions > 0; --actions) {
      Act(vt, run);
    }
    return starts ? Failure::kNone : Failure::kPathNotFound;
  }

 private:
  void Send(VtEmulator& vt, const std::string& bytes) {
    vt.Feed(bytes, VtEmulator::Source::kChild);
  }

  void Act(VtEmulator& vt, ChildRun& run) {
    switch (in_.Below(9)) {
      case 0:
        Send(vt, "\x1b[" + std::to_string(1 + in_.Below(vt.rows())) + ";" +
                     std::to_string(1 + in_.Below(vt.columns())) + "H");
        return;
      case 1: {
        static const int kRenditions[] = {0,  1,  4,  7,  22, 27, 30, 34,
                                          37, 39, 41, 47, 49, 93, 97, 101};
        Send(vt, "\x1b[" +
                     std::to_string(kRenditions[in_.Below(
                         sizeof kRenditions / sizeof kRenditions[0])]) +
                     "m");
        return;
      }
      case 2:
        Send(vt, "\x1b[" + std::to_string(1 + in_.Below(vt.rows())) + ";" +
                     std::to_string(1 + in_.Below(vt.rows())) + "r");
        return;
      case 3:
        Send(vt, in_.Below(2) ? "\x1b[?25l" : "\x1b[?25h");
        return;
      case 4:
        Send(vt, in_.Below(2) ? "\x1b[?7l" : "\x1b[?7h");
        return;
      case 5:
        Send(vt, "\x1b[" + std::to_string(in_.Below(7)) + " q");
        return;
      case 6:
        Print(vt);
        return;
      case 7: {
        // A mode the screen's drawing or the keys rely on, left changed.
        static const char* const kModes[] = {
            "\x1b[4h",     "\x1b[?6h",   "\x1b[?1049h", "\x1b[?1047h",
            "\x1b(0",      "\x1b)0\x0e", "\x1b[?1h",    "\x1b[?2004h",
            "\x1b[?1000h", "\x1b[?1003h"};
        Send(vt, kModes[in_.Below(sizeof kModes / sizeof kModes[0])]);
        return;
      }
      default: {
        // Keys typed while the child runs, before or after the terminal's
        // answer; never a whole cursor report of their own.
        std::string keys = in_.Bytes(in_.Below(12));
        for (char& key : keys) {
          if (key == 'R') key = 'r';
        }
        (in_.Below(2) ? run.typed_before : run.typed_after) += keys;
        return;
      }
    }
  }

  // A few glyphs in PC colours, somewhere in 80 x 25, short of column 80.
  void Print(VtEmulator& vt) {
    const int row = 1 + static_cast<int>(in_.Below(kRows));
    const int column = 1 + static_cast<int>(in_.Below(kColumns - 1));
    const Attribute attribute =
        MakeAttribute(static_cast<uint8_t>(in_.Below(16)),
                      static_cast<uint8_t>(in_.Below(8)));
    // On the main screen, at absolute positions, each glyph in one cell as
    // itself.
    std::string bytes = "\x1b[?1047;6l\x1b[4l\x1b(B\x0f\x1b[" +
                        std::to_string(row) + ";" + std::to_string(column) +
                        "H\x1b[0;" +
                        std::to_string(SgrForegroundOf(attribute)) + ";" +
                        std::to_string(40 + AnsiBackground(attribute)) + "m";
    int count = static_cast<int>(in_.Below(8));
    if (column + count > kColumns) count = kColumns - column;
    for (int i = 0; i < count; ++i) {
      // A child writes in the terminal's character set; ASCII is in all.
      uint8_t glyph = in_.Byte();
      if (vt.encoding() != VtEmulator::Encoding::kUtf8) {
        glyph = static_cast<uint8_t>(0x20 + glyph % 95);
      }
      bytes += EncodeUtf8(Cp437ToUnicode(glyph));
      screens_.ChildPrinted(row, column + i, glyph, attribute);
    }
    Send(vt, bytes);
  }

  CheckedScreens& screens_;
  FuzzInput& in_;
};

Key ArbitraryKey(FuzzInput& in) {
  const unsigned kind = in.Below(20);
  if (kind <= static_cast<unsigned>(KeyCode::kEndOfInput)) {
    const KeyCode code = static_cast<KeyCode>(kind);
    return code == KeyCode::kCharacter ? CharacterKey(in.Byte())
                                       : PlainKey(code);
  }
  return CharacterKey(in.Byte());
}

void QueueKeys(FuzzInput& in, ScriptedKeyboard& keyboard) {
  for (unsigned keys = in.Below(48); keys > 0 && !in.Empty(); --keys) {
    if (in.Below(8) == 0) {
      // A long run of one character: full lines, wrapping, scrolling.
      const Key key = CharacterKey(in.Byte());
      for (unsigned count = in.Byte(); count > 0; --count) {
        keyboard.keys.push_back(key);
      }
    } else {
      keyboard.keys.push_back(ArbitraryKey(in));
    }
  }
}

// What the terminal's keyboard does around each key it hands out: before
// it waits for one it flushes the screen (the flush with nothing new), and
// a key that came with more in one read holds the next flush. While a line
// is edited, the editing cursor is checked at every key.
struct KeyReads {
  void BeforeRead() {
    if (!keyboard->console) return;  // redirected input flushes nothing
    if (check_window) {
      if (!model->cursor_visible) InvariantBroken("no cursor while editing");
      if (model->cursor.row < top || model->cursor.row > bottom) {
        InvariantBroken("the editing cursor at " +
                        Position(model->cursor.row, model->cursor.column) +
                        " is outside the window " + std::to_string(top) + ".." +
                        std::to_string(bottom));
      }
    }
    if (!came_with_last) screens->Flush();
    came_with_last =
        keyboard->keys.size() > 1 && ((held >> (count++ % 8)) & 1) != 0;
    if (came_with_last) screens->HoldNextFlush();
  }

  ScriptedKeyboard* keyboard;
  CheckedScreens* screens;
  const FakeScreen* model;
  uint8_t held = 0;  // which keys came with the next one, bit by bit
  unsigned count = 0;
  bool came_with_last = false;
  bool check_window = false;
  uint8_t top = 0;
  uint8_t bottom = 0;
};

void CheckConsoleCursor(const Console& console) {
  const CursorPosition cursor = console.Cursor();
  if (cursor.row < 1 || cursor.row > kRows || cursor.column < 1 ||
      cursor.column > kColumns) {
    InvariantBroken("the console's cursor left 80 x 25: " +
                    Position(cursor.row, cursor.column));
  }
}

void ReadOneLine(FuzzInput& in, Console& console, ScriptedKeyboard& keyboard,
                 KeyReads& reads) {
  std::string prompt = in.Bytes(in.Below(12));
  for (char& byte : prompt) {
    if (byte == '\0') byte = ' ';
  }
  keyboard.console = in.Below(4) != 0;
  QueueKeys(in, keyboard);
  // Characters a redirected line must hold: the first 255 up to its end.
  std::string collected;
  for (const Key& key : keyboard.keys) {
    if (key.code == KeyCode::kEnter || key.code == KeyCode::kBreak ||
        key.code == KeyCode::kEndOfInput) {
      break;
    }
    if (key.code == KeyCode::kCharacter && collected.size() < 255) {
      collected.push_back(static_cast<char>(key.byte));
    }
  }
  // Before every key the editor waits for, its cursor shows inside the
  // window, when the line begins there (a child may have left the cursor
  // below the window).
  const CursorPosition start = console.Cursor();
  const bool console_keyboard = keyboard.console;
  reads.held = in.Byte();
  reads.check_window =
      start.row >= console.WindowTop() && start.row <= console.WindowBottom();
  reads.top = console.WindowTop();
  reads.bottom = console.WindowBottom();
  Text line;
  const LineResult result = console.ReadLine(prompt.c_str(), &line);
  reads.check_window = false;
  Require(line.Length() <= Text::kCapacity, "a line holds 255 bytes");
  if (!console_keyboard && result != LineResult::kInputEnded) {
    const std::string got(reinterpret_cast<const char*>(line.Bytes()),
                          line.Length());
    if (got != collected) {
      InvariantBroken("the redirected line " + Escaped(got) + " instead of " +
                      Escaped(collected));
    }
  }
  if (result == LineResult::kLine) {
    Require(console.Cursor().column == 1,
            "after Enter output goes on at the start of a row");
  }
}

void RunConsole(FuzzInput& in) {
  const uint8_t terminal = in.Byte();
  const bool large_terminal = (terminal & 1) != 0;
  static const CharacterSet kSets[] = {
      CharacterSet::kUtf8, CharacterSet::kLatin1, CharacterSet::kLatin9,
      CharacterSet::kAscii};
  static const VtEmulator::Encoding kEncodings[] = {
      VtEmulator::Encoding::kUtf8, VtEmulator::Encoding::kLatin1,
      VtEmulator::Encoding::kLatin9, VtEmulator::Encoding::kAscii};
  // Mostly UTF-8, as nearly every terminal is.
  const unsigned set = (terminal >> 1) % 8 < 4 ? 0 : (terminal >> 1) % 4;
  TerminalLook look;
  look.characters = kSets[set];
  look.true_colour = (terminal & 0x40) != 0;
  look.background_erase = (terminal & 0x10) == 0;
  FakeScreen model;
  VtEmulator vt(large_terminal ? 100 : 80, large_terminal ? 30 : 25,
                kEncodings[set], look.background_erase);
  CheckedScreens screens(model, vt, look);
  ScriptedKeyboard keyboard;
  KeyReads reads{&keyboard, &screens, &model};
  keyboard.on_read = [&reads] { reads.BeforeRead(); };
  FakeChild child(screens, in);
  Console console(screens, keyboard);
  console.SetScreenSize(80, 25);
  screens.Flush();
  for (int steps = 0; steps < 40 && !in.Empty(); ++steps) {
    switch (in.Below(10)) {
      case 0: {
        const bool short_window = in.Below(2) != 0;
        const uint8_t top = static_cast<uint8_t>(in.Below(27));
        const uint8_t bottom = short_window
                                   ? static_cast<uint8_t>(top + in.Below(3))
                                   : static_cast<uint8_t>(in.Below(27));
        const bool valid = top >= 1 && top <= bottom && bottom <= kRows;
        const Failure failure = console.SetTextWindow(top, bottom);
        Require((failure == Failure::kNone) == valid,
                "a text window is refused exactly when it is invalid");
        if (valid) {
          Require(
              console.WindowTop() == top && console.WindowBottom() == bottom &&
                  console.Cursor().row == top && console.Cursor().column == 1,
              "a new window puts the cursor at its top");
        }
        break;
      }
      case 1:
        console.SetColours(in.Byte(), in.Byte());
        break;
      case 2:
        console.Clear();
        break;
      case 3: {
        Text text;
        if (in.Below(4) == 0) {
          const uint8_t byte = in.Byte();
          for (unsigned count = in.Byte(); count > 0; --count) {
            text.Append(byte);
          }
        } else {
          for (unsigned count = in.Below(40); count > 0; --count) {
            text.Append(in.Byte());
          }
        }
        console.Print(text, in.Below(2) != 0);
        break;
      }
      case 4:
      case 5:
        ReadOneLine(in, console, keyboard, reads);
        break;
      case 6:
        console.RunChild(child, "READTEMP.BAT");
        break;
      case 7:
        break;  // only the flush below
      case 8:
        screens.RequestRepaint();
        break;
      default:
        if (in.Below(2) != 0) {
          console.End(in.Below(2) ? EndKind::kNormal : EndKind::kAfterReport);
        } else {
          console.FatalEnd(static_cast<Failure>(1 + in.Below(14)),
                           static_cast<FailureSite>(in.Below(7)));
        }
        CheckConsoleCursor(console);
        screens.Finish();
        return;
    }
    CheckConsoleCursor(console);
    screens.Flush();
  }
  screens.Finish();
}

}  // namespace
}  // namespace morvelin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvelin::fuzzing;
  ResetChannels();
  FuzzInput in(data, size);
  RunConsole(in);
  return 0;
}
