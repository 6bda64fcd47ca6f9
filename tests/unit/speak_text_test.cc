/*
 * Checks how SpeakText hands a text to the external reader: it creates the speech file, writes the
 * text with CR LF, closes the file, runs the script and deletes the file. The fakes log these
 * calls and record the state of the file and the screen at the moment the script runs. A table of
 * faults then makes single steps fail and counts the notices printed, as the hand-off must go on
 * to the reader and the deletion each time. The last tests cover a failure outside the hand-off
 * and a whole dialogue on a disk that refuses new files.
 */
#include "dialogue/speak_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialogue/session.h"
#include "tests/unit/fakes.h"

namespace morvelin {
namespace {

// One entry for each screen row of the notice. Adjacent literals are joined, so there are three
// entries, and the fault test compares them with the screen row by row.
const std::vector<std::string> kNotice = {
    "An error was encountered attempting to write to your disk.   Either your "
    "disk",
    "is write protected, non writeable media, or full.  Please correct the "
    "problem",
    "before continuing to use this program.  Thank you, Quenvale",
};

class SpeakTextTest : public ::testing::Test {
 protected:
  // The session is built from parts of the machine, so the machine must stay declared above it.
  SpeakTextTest()
      : session(machine.console, machine.files, machine.interpreter) {
    StartBlueScreen(machine.console);
    machine.console.SetTextWindow(5, 25);
  }

  // Goes through a C string and would stop at a zero byte; the test of all byte values builds its
  // Text directly.
  void Speak(const std::string& text) {
    SpeakText(session, Text::FromString(text.c_str()));
  }

  FakeMachine machine;
  FakeFileSystem& files = machine.files;
  FakeInterpreter& interpreter = machine.interpreter;
  Session session;
};

TEST_F(SpeakTextTest, WritesTheTextWithCrLfRunsTheReaderAndDeletesTheFile) {
  Speak("  EREHT OLLEH ");
  // A hard assertion, because the lines below index runs[0].
  ASSERT_EQ(interpreter.runs.size(), 1u);
  EXPECT_EQ(interpreter.runs[0].script, "READTEMP.BAT");
  EXPECT_TRUE(interpreter.runs[0].speech_file_existed);
  EXPECT_EQ(interpreter.runs[0].speech_file, "  EREHT OLLEH \r\n");
  EXPECT_TRUE(interpreter.runs[0].cursor_visible);
  // The script gets a visible cursor of normal shape, and it is hidden again once SpeakText
  // returns.
  EXPECT_EQ(interpreter.runs[0].cursor_shape, CursorShape::kNormal);
  EXPECT_FALSE(machine.screen.cursor_visible);
  EXPECT_FALSE(files.Exists("MORVELIN.TMP"));
  // Created, written in one piece, closed before the run, deleted after.
  EXPECT_EQ(files.log,
            (std::vector<std::string>{"create MORVELIN.TMP", "write 16",
                                      "close", "delete MORVELIN.TMP"}));
  EXPECT_TRUE(files.open.empty());
  EXPECT_EQ(machine.NoticeCount(), 0);
}

TEST_F(SpeakTextTest, AnEmptyTextIsJustALineEnd) {
  Speak("");
  ASSERT_EQ(interpreter.runs.size(), 1u);
  EXPECT_EQ(interpreter.runs[0].speech_file, "\r\n");
}

TEST_F(SpeakTextTest, AllBytesReachTheFileUnchanged) {
  Text text;
  // Together these are 255 bytes, among them CR, LF and 26, which a file opened in a translating
  // text mode might alter or take as its end.
  for (int byte = 1; byte < 256; ++byte)
    text.Append(static_cast<uint8_t>(byte));
  SpeakText(session, text);
  std::string expected;
  for (int byte = 1; byte < 256; ++byte) expected += static_cast<char>(byte);
  EXPECT_EQ(interpreter.runs[0].speech_file, expected + "\r\n");
}

TEST_F(SpeakTextTest, TheScreenIsFlushedBeforeTheReaderStarts) {
  machine.console.Print("(-: OLLEH", true);
  const int flushes = machine.screen.flushes;
  Speak("OLLEH");
  // The run records the flush count it finds, so the count must have risen between the echo and
  // the start of the script.
  EXPECT_GT(interpreter.runs[0].flushes_before, flushes);
}

TEST_F(SpeakTextTest, TheEchoIsOnTheScreenBeforeTheSpeechFileIsCreated) {
  machine.console.Print("(-: OLLEH", true);
  size_t unflushed_at_create = 0;
  files.on_create = [&] {
    // The number of runs drawn since the last flush. The hook fires before the creation does
    // anything else, so an echo still waiting at that point shows as a count above 0.
    unflushed_at_create =
        machine.screen.drawn.size() - machine.screen.flushed_runs;
  };
  Speak("OLLEH");
  // Shows that the hook really ran; otherwise the starting value of 0 would satisfy the next check
  // by itself.
  ASSERT_EQ(files.log.front(), "create MORVELIN.TMP");
  EXPECT_EQ(unflushed_at_create, 0u);
}

TEST_F(SpeakTextTest, OutputContinuesWhereTheReaderLeftTheCursor) {
  interpreter.action = [&] {
    const uint8_t said[] = {'s', 'a', 'i', 'd'};
    machine.screen.PutGlyphs(7, 1, said, 4, 0x17);
    // The fake reports a moved cursor only with this flag set. The word fills columns 1 to 4, so
    // output must go on in column 5.
    machine.screen.child_moved_cursor = true;
    machine.screen.cursor_after_child = {7, 5};
  };
  Speak("X");
  machine.console.Print("!", false);
  EXPECT_EQ(machine.screen.TrimmedRow(7), "said!");
}

// One failure scenario with its expected outcome. Steps that a case does not name keep kNone and
// succeed. Designated initialisers must follow the order of these fields, so moving a field means
// reordering the cases.
struct Fault {
  const char* name;
  Failure create = Failure::kNone;
  Failure write = Failure::kNone;
  Failure close = Failure::kNone;
  Failure run = Failure::kNone;
  Failure remove = Failure::kNone;
  bool script_deletes = false;
  bool left_over = false;  // a speech file exists before the hand-off
  int notices;
  bool file_given_to_reader;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class FaultTest : public SpeakTextTest,
                  public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultTest, EachFailedStepPrintsTheNoticeAndTheHandOffGoesOn) {
  const Fault& f = GetParam();
  files.create_failure = f.create;
  files.write_failure = f.write;
  files.close_failure = f.close;
  files.delete_failure = f.remove;
  interpreter.failure = f.run;
  interpreter.deletes_speech_file = f.script_deletes;
  // Put straight into the map, so the log shows only the calls that SpeakText makes.
  if (f.left_over) files.files["MORVELIN.TMP"] = "old";
  machine.console.Print("(-: OLLEH", true);

  Speak("OLLEH");

  EXPECT_EQ(machine.NoticeCount(), f.notices);
  // The reader runs once whatever failed; the notice is disarmed after and
  // no file stays open.
  ASSERT_EQ(interpreter.runs.size(), 1u);
  // A left-over file also exists when the script runs, but it holds the old text, so it does not
  // count as given to the reader.
  EXPECT_EQ(interpreter.runs[0].speech_file_existed && !f.left_over,
            f.file_given_to_reader);
  EXPECT_FALSE(session.notice.IsArmed());
  EXPECT_TRUE(files.open.empty());
  EXPECT_EQ(files.log.back(), "delete MORVELIN.TMP");
  // The notices stand one after another right below the echo, in the
  // current colours.
  for (int n = 0; n < f.notices; ++n) {
    for (int line = 0; line < 3; ++line) {
      // The echo is on row 5, so the first notice takes rows 6 to 8, the second 9 to 11 and the
      // third 12 to 14. After three notices the cursor stands on row 15.
      const int row = 6 + 3 * n + line;
      EXPECT_EQ(machine.screen.TrimmedRow(row), kNotice[line]) << "row " << row;
      EXPECT_TRUE(machine.screen.RowsHaveAttribute(row, row, 0x17));
    }
  }
  EXPECT_EQ(machine.console.Cursor().row, 6 + 3 * f.notices);
  EXPECT_EQ(machine.console.Cursor().column, 1);
}

// A failed creation costs three notices. The left-over file needs its own remove fault, since the
// fake would otherwise find the file and delete it. A failed write or close still leaves a file
// for the reader, hence one notice and true. When the script deletes the file itself, the later
// deletion finds nothing and prints the notice.
INSTANTIATE_TEST_SUITE_P(
    SpeakText, FaultTest,
    ::testing::Values(Fault{.name = "WriteProtectedDisk",
                            .create = Failure::kPermissionDenied,
                            .notices = 3,
                            .file_given_to_reader = false},
                      Fault{.name = "DirectoryFull",
                            .create = Failure::kTooManyFiles,
                            .notices = 3,
                            .file_given_to_reader = false},
                      Fault{.name = "ReadOnlyFileLeftOver",
                            .create = Failure::kPathFileAccessError,
                            .remove = Failure::kPathFileAccessError,
                            .left_over = true,
                            .notices = 3,
                            .file_given_to_reader = false},
                      Fault{.name = "DiskFullWhenTheBufferIsWritten",
                            .write = Failure::kDiskFull,
                            .notices = 1,
                            .file_given_to_reader = true},
                      Fault{.name = "DiskFullOnClose",
                            .close = Failure::kDiskFull,
                            .notices = 1,
                            .file_given_to_reader = true},
                      Fault{.name = "InterpreterMissing",
                            .run = Failure::kIllegalFunctionCall,
                            .notices = 1,
                            .file_given_to_reader = true},
                      Fault{.name = "InterpreterShortOfMemory",
                            .run = Failure::kOutOfMemory,
                            .notices = 1,
                            .file_given_to_reader = true},
                      Fault{.name = "ScriptDeletesTheSpeechFile",
                            .script_deletes = true,
                            .notices = 1,
                            .file_given_to_reader = true},
                      Fault{.name = "DeletionRefused",
                            .remove = Failure::kPathFileAccessError,
                            .notices = 1,
                            .file_given_to_reader = true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeakTextTest, AFailedStepIsNotRetried) {
  files.create_failure = Failure::kPermissionDenied;
  Speak("X");
  // Neither a write nor a close reaches the file system after the failed creation, but the
  // deletion is still attempted.
  EXPECT_EQ(files.log, (std::vector<std::string>{"create MORVELIN.TMP",
                                                 "delete MORVELIN.TMP"}));
}

TEST_F(SpeakTextTest, AFailureOutsideTheHandOffIsNotCaught) {
  ASSERT_FALSE(session.notice.IsArmed());
  machine.keyboard.console = false;
  // With the notice disarmed, the same kind of failure that is survived during a hand-off ends the
  // program with the fatal report.
  EXPECT_EQ(session.Fail(Failure::kDiskFull, FailureSite::kCloseSpeechFile),
            Flow::kEndProgram);
  EXPECT_EQ(machine.NoticeCount(), 0);
  EXPECT_EQ(machine.screen.TrimmedRow(6),
            "Disk full in line 0 of module MORVELIN at address 0D4E:04E1");
}

TEST(WholeDialogueFaultTest, AWriteProtectedDiskNeverEndsTheDialogue) {
  FakeMachine machine;
  machine.files.create_failure = Failure::kPermissionDenied;
  // Two lines make three hand-offs, because the banner is spoken before the first line is read.
  machine.keyboard.Line("Hello there").Line("i quit");
  ASSERT_EQ(machine.Run(), 0);
  // Banner, phrase and farewell: three notices each.
  EXPECT_EQ(machine.NoticeCount(), 9);
  EXPECT_EQ(machine.interpreter.runs.size(), 3u);
  // The quit still restores the screen.
  EXPECT_TRUE(machine.screen.RowsHaveAttribute(1, 25, 0x07));
  // The banner's text is still on row 2, so the quit changes the colours without clearing the
  // screen. The blank after \xB3 also ends the hex escape, which would otherwise take in any hex
  // digits that follow.
  EXPECT_EQ(machine.screen.TrimmedRow(2).substr(0, 10), "\xB3  MORVELI");
}

}  // namespace
}  // namespace morvelin
