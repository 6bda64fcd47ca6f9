/*
 * Runs the whole dialogue on a fake machine and judges it by the screen, the spoken texts and the
 * keys left over. A test queues its keys before it calls Run, because Run returns only when the
 * dialogue has ended. Screens seen on the way are copied in the keyboard's on_read hook, which
 * fires before a key is taken. The first prompt stands on row 11, and the expected rows of the
 * later ones are counted from there. A run ends by the quit phrase, by Break or by running out of
 * keys, and returns 0 in all three cases.
 */
#include "dialogue/driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/fakes.h"

namespace morvelin {
namespace {

constexpr Attribute kGreyOnBlue = 0x17;
constexpr Attribute kGreyOnBlack = 0x07;
// Spoken at the start of a run, so it comes first in each expected list of spoken texts.
const char kBanner[] = "morvelin two point five, keldorway";

// Code page 437 line-drawing characters: two corners and 78 dashes make a full row of 80.
const std::string kTopBorder = "\xDA" + Repeat('\xC4', 78) + "\xBF";
// Two edges, 27 columns of title with its indent and 51 blanks add up to 80.
const std::string kTitleRow =
    "\xB3  MORVELIN V2.5 * KELDORWAY" + Repeat(' ', 51) + "\xB3";
const std::string kBottomBorder = "\xC0" + Repeat('\xC4', 78) + "\xD9";
// One string for each screen row from row 5 on; neighbouring literals without a comma between them
// join into one row.
const std::vector<std::string> kWelcome = {
    "Welcome to MORVELIN * KELDORWAY.  Please enter a word or phrase that",
    "you would like to see, & hear if you have a Sound Blaster, backwards. "
    "That word",
    "will then be printed backwards on your screen and read aloud through "
    "your Sound",
    "Blaster card if you have one.  Some interesting things to try are "
    "peoples names",
    "and very long nonsense words.  When you are completely bored, type "
    "\"I Quit.\"",
};

// Letters that never read the same backwards, in lower case.
std::string Phrase(int length) {
  std::string phrase;
  for (int i = 0; i < length; ++i) phrase += static_cast<char>('a' + i % 26);
  return phrase;
}

// The test's own model of the echo. Only a to z change case, so accented code page 437 bytes stay
// as they are, as the dialogue is expected to leave them.
std::string UpperReversed(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return std::string(text.rbegin(), text.rend());
}

class DriverTest : public ::testing::Test {
 protected:
  // The machine is declared first because the two references below are bound to its parts.
  FakeMachine machine;
  FakeScreen& screen = machine.screen;
  ScriptedKeyboard& keyboard = machine.keyboard;
};

TEST_F(DriverTest, StartScreenCellByCell) {
  FakeScreen at_prompt;
  bool captured = false;
  keyboard.on_read = [&] {
    // Later reads would show typed letters, so only the first one, with the prompt still empty, is
    // kept.
    if (!captured) at_prompt = screen;
    captured = true;
  };
  keyboard.Line("i quit");
  ASSERT_EQ(machine.Run(), 0);
  ASSERT_TRUE(captured);

  EXPECT_EQ(at_prompt.Row(1), kTopBorder);
  EXPECT_EQ(at_prompt.Row(2), kTitleRow);
  EXPECT_EQ(at_prompt.Row(3), kBottomBorder);
  EXPECT_EQ(at_prompt.TrimmedRow(4), "");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(at_prompt.TrimmedRow(5 + i), kWelcome[i]) << "row " << 5 + i;
  }
  EXPECT_EQ(kWelcome[1].size(), 79u);
  EXPECT_EQ(kWelcome[3].size(), 79u);
  EXPECT_EQ(kWelcome[4].size(), 76u);
  EXPECT_EQ(at_prompt.TrimmedRow(10), "");
  EXPECT_EQ(at_prompt.Row(11).substr(0, 4), ":-) ");
  for (int row = 12; row <= 25; ++row) EXPECT_EQ(at_prompt.TrimmedRow(row), "");
  EXPECT_TRUE(at_prompt.RowsHaveAttribute(1, 25, kGreyOnBlue));
  EXPECT_TRUE(at_prompt.cursor_visible);
  // The prompt ":-) " takes columns 1 to 4, which leaves the cursor on column 5.
  EXPECT_EQ(at_prompt.cursor.row, 11);
  EXPECT_EQ(at_prompt.cursor.column, 5);
  EXPECT_EQ(at_prompt.mode_switches, 1);
}

TEST_F(DriverTest, QuitRestoresPlainColoursAndReprintsTheBox) {
  keyboard.Line("Hello there").Line("i quit");
  ASSERT_EQ(machine.Run(), 0);
  EXPECT_EQ(screen.Row(1), kTopBorder);
  EXPECT_EQ(screen.Row(2), kTitleRow);
  EXPECT_EQ(screen.Row(3), kBottomBorder);
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(screen.TrimmedRow(row), "");
  EXPECT_TRUE(screen.RowsHaveAttribute(1, 25, kGreyOnBlack));
  EXPECT_EQ(screen.cursor.row, 5);
  EXPECT_EQ(screen.cursor.column, 1);
  EXPECT_FALSE(screen.cursor_visible);
  // Going back to plain colours must be done by clearing, not by a second mode switch.
  EXPECT_EQ(screen.mode_switches, 1);
  EXPECT_EQ(machine.SpokenTexts(),
            (std::vector<std::string>{kBanner, "EREHT OLLEH", "good bie"}));
  EXPECT_EQ(keyboard.drops, 0);
}

struct PhraseCase {
  const char* name;
  std::string keys;  // a key script, then Enter
  bool quits;
  std::string echo;  // the echo row when it does not quit
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PhraseCase& c, std::ostream* os) { *os << c.name; }

class QuitTest : public DriverTest,
                 public ::testing::WithParamInterface<PhraseCase> {};

TEST_P(QuitTest, OnlyTheNormalisedQuitPhraseEndsTheDialogue) {
  const PhraseCase& c = GetParam();
  // The extra quit phrase ends the run when the phrase under test does not; otherwise Run would go
  // on to the end of the keys.
  keyboard.Script(c.keys + "{Enter}").Line("i quit");
  ASSERT_EQ(machine.Run(), 0);
  std::vector<std::string> spoken = {kBanner};
  // An empty echo is expected here too: a phrase of nothing or of blanks still leads to one spoken
  // text, an empty one.
  if (!c.quits) spoken.push_back(c.echo);
  spoken.push_back("good bie");
  EXPECT_EQ(machine.SpokenTexts(), spoken);
  if (!c.quits) {
    bool shown = false;
    // The echo has to be drawn as one run of its own, apart from the prefix before it.
    for (const std::string& run : screen.drawn) shown |= run == c.echo;
    EXPECT_TRUE(shown || c.echo.empty());
  }
  // One quit phrase was left over if the first one ended it.
  EXPECT_EQ(keyboard.keys.size(), c.quits ? 7u : 0u);
}

// Blanks and tabs at the ends are dropped and case is ignored before the comparison, but blanks
// inside count, so "I  QUIT" is echoed. The full stop shown in the welcome text also makes it an
// ordinary phrase: "I Quit." comes back as ".TIUQ I".
INSTANTIATE_TEST_SUITE_P(
    Driver, QuitTest,
    ::testing::Values(
        PhraseCase{"LowerCase", "i quit", true, ""},
        PhraseCase{"MixedCase", "I Quit", true, ""},
        PhraseCase{"BlanksAround", "   I QUIT  ", true, ""},
        PhraseCase{"FollowedByTab", "I QUIT{Tab}", true, ""},
        PhraseCase{"WithTheFullStopOfTheWelcomeText", "I Quit.", false,
                   ".TIUQ I"},
        PhraseCase{"TwoBlanksInside", "I  QUIT", false, "TIUQ  I"},
        PhraseCase{"Nothing", "", false, ""},
        PhraseCase{"BlanksOnly", "    ", false, ""},
        PhraseCase{"Hello", "Hello there", false, "EREHT OLLEH"},
        PhraseCase{"Punctuation", "a, b", false, "B ,A"},
        PhraseCase{"OnlyAToZAreUpperCased", "\x82t\xe9", false, "\xe9T\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

// Just the lengths of the rows are compared, so dots can stand for the echoed letters; the letters
// themselves are checked once the rows are joined.
struct EchoShape {
  int length;
  std::vector<std::string> rows;  // from the echo prefix's row on
  int next_prompt_row;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EchoShape& c, std::ostream* os) {
  *os << "length " << c.length;
}

class EchoShapeTest : public DriverTest,
                      public ::testing::WithParamInterface<EchoShape> {};

TEST_P(EchoShapeTest, EchoRowsFollowThePrintRules) {
  const EchoShape& shape = GetParam();
  const std::string phrase = Phrase(shape.length);
  FakeScreen at_next_prompt;
  int reads = 0;
  keyboard.on_read = [&] {
    // A phrase takes one read for each letter and one for Enter, so read number length + 2 is the
    // first of the next prompt, when the echo is complete.
    if (++reads == shape.length + 2) at_next_prompt = screen;
  };
  keyboard.Line(phrase).Line("i quit");
  ASSERT_EQ(machine.Run(), 0);
  const std::string echo = UpperReversed(phrase);
  ASSERT_EQ(machine.SpokenTexts()[1], echo);

  // The prompt's four columns count as input. 76 letters give 79 / 80 + 1 = 1 row; 77 give 80 / 80
  // + 1 = 2.
  const int input_rows = (4 + shape.length - 1) / 80 + 1;
  const int echo_row = 11 + input_rows;
  std::string rebuilt;
  for (size_t i = 0; i < shape.rows.size(); ++i) {
    const std::string row = at_next_prompt.TrimmedRow(echo_row + int(i));
    EXPECT_EQ(row.size(), shape.rows[i].size()) << "row " << echo_row + i;
    rebuilt += row;
  }
  // The prefix loses its blank where nothing follows it on the row: for an empty echo, and for one
  // over 76 letters, which starts on the next row.
  const std::string prefix =
      shape.length == 0 ? "(-:" : (shape.length <= 76 ? "(-: " : "(-:");
  EXPECT_EQ(rebuilt, prefix + echo);
  EXPECT_EQ(at_next_prompt.TrimmedRow(shape.next_prompt_row - 1), "");
  EXPECT_EQ(at_next_prompt.TrimmedRow(shape.next_prompt_row), ":-)");
}

// For 255 letters the input takes rows 11 to 14 and the prefix row 15. The echo fills rows 16 to
// 18 and puts its last 15 letters on row 19; row 20 is blank and the prompt is on row 21. The
// lengths 76 and 77 lie on either side of the point where the echo no longer fits beside its
// prefix.
INSTANTIATE_TEST_SUITE_P(
    Driver, EchoShapeTest,
    ::testing::Values(EchoShape{0, {"(-:"}, 14}, EchoShape{1, {"(-: A"}, 14},
                      EchoShape{76, {Repeat('.', 80)}, 14},
                      EchoShape{77, {"(-:", Repeat('.', 77)}, 16},
                      EchoShape{255,
                                {"(-:", Repeat('.', 80), Repeat('.', 80),
                                 Repeat('.', 80), Repeat('.', 15)},
                                21}),
    [](const auto& info) {
      return "Length" + std::to_string(info.param.length);
    });

TEST_F(DriverTest, DialogueScrollsBelowTheTitleBox) {
  // An exchange takes three rows, so twelve of them from row 11 on need far more than the 25 rows
  // there are.
  for (int i = 0; i < 12; ++i) keyboard.Line("phrase " + std::to_string(i));
  FakeScreen at_last_prompt;
  size_t reads = 0;
  keyboard.on_read = [&] {
    // Seven keys are "i quit" and its Enter, so this is the moment before the last prompt is
    // answered.
    if (keyboard.keys.size() == 7) at_last_prompt = screen;
    ++reads;
  };
  keyboard.Line("i quit");
  ASSERT_EQ(machine.Run(), 0);
  EXPECT_EQ(at_last_prompt.Row(1), kTopBorder);
  EXPECT_EQ(at_last_prompt.Row(2), kTitleRow);
  EXPECT_EQ(at_last_prompt.Row(3), kBottomBorder);
  EXPECT_EQ(at_last_prompt.TrimmedRow(4), "");
  EXPECT_EQ(at_last_prompt.TrimmedRow(25), ":-)");
  EXPECT_EQ(at_last_prompt.TrimmedRow(23), "(-: 11 ESARHP");
  EXPECT_EQ(at_last_prompt.TrimmedRow(22), ":-) phrase 11");
  EXPECT_TRUE(at_last_prompt.RowsHaveAttribute(1, 25, kGreyOnBlue));
}

TEST_F(DriverTest, BreakEndsAtOnceAfterAKeyWithTypeAheadDropped) {
  // The line behind the Break is type-ahead: it must be thrown away, not answered and not taken as
  // the key that ends the wait.
  keyboard.Type("abc").Press(KeyCode::kBreak).Line("queued");
  // Keys in this list arrive only after the drop, so they can end the wait without being lost with
  // the rest.
  keyboard.keys_after_drop.push_back(CharacterKey('k'));
  ASSERT_EQ(machine.Run(), 0);
  EXPECT_EQ(screen.TrimmedRow(11), ":-) abc*Break*");
  EXPECT_EQ(screen.TrimmedRow(12), "Hit any key to return to system");
  EXPECT_EQ(keyboard.drops, 1);
  EXPECT_TRUE(keyboard.keys.empty());  // 'k' ended the wait
  EXPECT_EQ(keyboard.reads_after_end, 0);
  EXPECT_EQ(screen.cursor.row, 13);
  EXPECT_EQ(screen.cursor.column, 1);
  // No farewell, no restored screen.
  EXPECT_EQ(machine.SpokenTexts(), (std::vector<std::string>{kBanner}));
  EXPECT_TRUE(screen.RowsHaveAttribute(1, 25, kGreyOnBlue));
}

TEST_F(DriverTest, AnyKeyEndsTheWaitAfterABreak) {
  keyboard.Press(KeyCode::kBreak);
  // A key that carries no character has to end the wait as well.
  keyboard.keys_after_drop.push_back(PlainKey(KeyCode::kOther));
  ASSERT_EQ(machine.Run(), 0);
  EXPECT_TRUE(keyboard.keys.empty());
  EXPECT_EQ(keyboard.reads_after_end, 0);
  EXPECT_EQ(screen.cursor.row, 13);
}

TEST_F(DriverTest, TheEndOfRedirectedInputIsAFatalEndWithoutAWait) {
  // With input redirected, the end of the scripted keys plays the end of the file.
  keyboard.console = false;
  keyboard.Line("Hello there");
  ASSERT_EQ(machine.Run(), 0);
  EXPECT_EQ(screen.TrimmedRow(11), ":-) Hello there");
  EXPECT_EQ(screen.TrimmedRow(12), "(-: EREHT OLLEH");
  EXPECT_EQ(screen.TrimmedRow(14), ":-)");
  // The prompt was left open on row 14, so the message has to begin on a row of its own.
  EXPECT_EQ(screen.TrimmedRow(15),
            "Input past end of file in line 0 of module MORVELIN at address "
            "0D4E:0312");
  EXPECT_EQ(screen.TrimmedRow(16), "");
  EXPECT_EQ(screen.cursor.row, 16);
  // There is nobody to press a key, so nothing is dropped and no wait is offered.
  EXPECT_EQ(keyboard.drops, 0);
  EXPECT_EQ(machine.NoticeCount(), 0);
  EXPECT_EQ(machine.SpokenTexts(),
            (std::vector<std::string>{kBanner, "EREHT OLLEH"}));
}

TEST(RedirectedInputTest, ALastLineWithoutALineEndIsStillAPhrase) {
  FakeMachine with_line_end;
  FakeMachine without_line_end;
  with_line_end.keyboard.console = false;
  without_line_end.keyboard.console = false;
  with_line_end.keyboard.Line("Hello there").Line("Good bye");
  // The last phrase ends with the keys themselves, without an Enter. It must still be answered
  // before the end of the input is reported, which leaves both screens the same.
  without_line_end.keyboard.Line("Hello there").Type("Good bye");
  ASSERT_EQ(with_line_end.Run(), 0);
  ASSERT_EQ(without_line_end.Run(), 0);
  EXPECT_EQ(without_line_end.SpokenTexts(),
            (std::vector<std::string>{kBanner, "EREHT OLLEH", "EYB DOOG"}));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(without_line_end.screen.Row(row), with_line_end.screen.Row(row))
        << "row " << row;
  }
  // The phrases are typed on rows 11 and 14, and the third prompt on row 17 meets the end of the
  // input.
  EXPECT_EQ(without_line_end.screen.TrimmedRow(18),
            "Input past end of file in line 0 of module MORVELIN at address "
            "0D4E:0312");
}

TEST_F(DriverTest, AFatalEndOnTheConsoleWaitsForAKey) {
  // This blank is not there when the dialogue reads its first key, so the input ends at the first
  // prompt; it arrives with the drop and ends the wait.
  keyboard.keys_after_drop.push_back(CharacterKey(' '));
  ASSERT_EQ(machine.Run(), 0);  // the keyboard ends at once
  EXPECT_EQ(screen.TrimmedRow(12),
            "Input past end of file in line 0 of module MORVELIN at address "
            "0D4E:0312");
  // Unlike after a Break, a blank row parts the message from the request for a key.
  EXPECT_EQ(screen.TrimmedRow(13), "");
  EXPECT_EQ(screen.TrimmedRow(14), "Hit any key to return to system");
  EXPECT_EQ(screen.cursor.row, 15);
  EXPECT_EQ(keyboard.drops, 1);
}

}  // namespace
}  // namespace morvelin
