/*
 * Checks how short messages are gathered during a run and printed at its end, each line behind the
 * program's prefix. Notes come straight from the program through AddEndOfRunNote or from files a
 * reader leaves, which AddReaderNotes turns into notes; PrintEndOfRunNotes then writes them all
 * and empties the store. That store belongs to the process, so the fixtures clear it before each
 * test. The note files are found through environment variables, which the tests point into a
 * temporary folder. StartRunNoteFile has to come before the reader's note is written and
 * AddReaderNotes after it.
 */
#include "platform/posix/end_of_run_notes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/posix/pseudo_terminal.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

// Prints the kept notes into a file and gives back what was printed.
std::string PrintedNotes(const TempDir& dir) {
  // The same file serves every call. O_TRUNC empties it first, so a second call in one test
  // returns only what that call printed.
  const std::string path = dir.Path("stderr");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  PrintEndOfRunNotes(fd);
  close(fd);
  return ReadFile(path);
}

// Points XDG_STATE_HOME at the temporary folder, so the state file's note is looked for in
// dir_/morvelin/reader-note and never in the real user's state folder.
class EndOfRunNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrintEndOfRunNotes(-1);  // forget what an earlier test left
    mkdir(dir_.Path("morvelin").c_str(), 0700);
    setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_STATE_HOME"); }

  void WriteReaderNote(const std::string& text) {
    WriteFile(dir_.Path("morvelin/reader-note"), text);
  }

  TempDir dir_;
};

TEST_F(EndOfRunNotesTest, EachNoteOnceWithThePrefixThenForgotten) {
  AddEndOfRunNote("no READTEMP.BAT was found");
  AddEndOfRunNote("no READTEMP.BAT was found");
  AddEndOfRunNote("second");
  EXPECT_EQ(PrintedNotes(dir_),
            "morvelin: no READTEMP.BAT was found\nmorvelin: second\n");
  // Printing took the notes out of the store, so a second print has nothing left to write.
  EXPECT_EQ(PrintedNotes(dir_), "");
}

TEST_F(EndOfRunNotesTest, NotesPastTheLastPlaceAndBytesPastTheLengthAreCut) {
  // Each number is a different text, because equal notes would be merged and never fill the store.
  // The first kMaxNotes are kept and later ones dropped, rather than the oldest making room.
  for (size_t i = 0; i < kMaxNotes + 2; ++i) {
    AddEndOfRunNote(std::to_string(i).c_str());
  }
  const std::string long_line(kMaxNoteLength + 10, 'x');
  AddEndOfRunNote(long_line.c_str());
  std::string expected;
  for (size_t i = 0; i < kMaxNotes; ++i) {
    expected += "morvelin: " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(PrintedNotes(dir_), expected);
}

TEST_F(EndOfRunNotesTest, ReaderNoteLinesBecomeNotesControlBytesDefused) {
  // The carriage return goes with its line end, and the empty line gives no note. The escape byte
  // becomes one question mark, which leaves "[2J" as harmless text, and the two bytes of the
  // accented letter become one question mark each.
  WriteReaderNote("no sound device\r\n\nuse \x1b[2J or \xc3\xa9\n");
  // The argument is the time the run started; 0 lets a note file of any age count.
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_),
            "morvelin: no sound device\nmorvelin: use ?[2J or ??\n");
}

TEST_F(EndOfRunNotesTest, ANoteFromAnEarlierRunOrNoneIsNotPrinted) {
  // No note file exists yet, which must simply add nothing.
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_), "");
  WriteReaderNote("old problem\n");
  // A start time one hour ahead makes the file just written older than the run.
  AddReaderNotes(time(nullptr) + 3600);
  EXPECT_EQ(PrintedNotes(dir_), "");
}

// Where the state folder cannot be written, the note is found in a folder
// of the user's own; one that someone else could have written is ignored.
TEST_F(EndOfRunNotesTest, ANoteOutsideTheStateFolderOnlyInAPrivateFolder) {
  setenv("XDG_RUNTIME_DIR", dir_.Path("run").c_str(), 1);
  setenv("TMPDIR", dir_.Path("tmp").c_str(), 1);
  setenv("USER", "u", 1);
  mkdir(dir_.Path("run").c_str(), 0700);
  mkdir(dir_.Path("tmp").c_str(), 0777);
  const std::string runtime_folder = dir_.Path("run/morvelin");
  const std::string temp_folder = dir_.Path("tmp/morvelin-u");
  const struct {
    const char* what;
    mode_t runtime_mode;  // 0: a symbolic link to a private folder
    mode_t temp_mode;
    const char* printed;
  } cases[] = {
      {"private folders", 0700, 0700,
       "morvelin: in the runtime folder\nmorvelin: in the temporary folder\n"},
      {"writable by the group or others", 0770, 0703, ""},
      {"a link to a private folder", 0, 0700,
       "morvelin: in the temporary folder\n"},
  };
  // Each round builds both folders anew in the wanted state and leaves a note in each. The runtime
  // folder's note is printed before the temporary folder's when both are accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the note goes first, because rmdir removes only an empty folder. Then
    // unlink clears the path if the last round made it a link, and rmdir clears it if it was a
    // real folder.
    unlink((runtime_folder + "/reader-note").c_str());
    unlink(runtime_folder.c_str());
    rmdir(runtime_folder.c_str());
    rmdir(dir_.Path("elsewhere").c_str());
    if (c.runtime_mode == 0) {
      mkdir(dir_.Path("elsewhere").c_str(), 0700);
      ASSERT_EQ(symlink(dir_.Path("elsewhere").c_str(), runtime_folder.c_str()),
                0);
    } else {
      mkdir(runtime_folder.c_str(), 0700);
      // chmod sets the mode exactly, whereas mkdir would have the umask take bits away, such as
      // the group's write bit in 0770.
      chmod(runtime_folder.c_str(), c.runtime_mode);
    }
    // From the second round on this folder already exists and mkdir fails without harm; the chmod
    // after it is what sets the mode.
    mkdir(temp_folder.c_str(), 0700);
    chmod(temp_folder.c_str(), c.temp_mode);
    WriteFile(runtime_folder + "/reader-note", "in the runtime folder\n");
    WriteFile(temp_folder + "/reader-note", "in the temporary folder\n");
    AddReaderNotes(0);
    EXPECT_EQ(PrintedNotes(dir_), c.printed);
  }
  unlink(runtime_folder.c_str());
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("TMPDIR");
  unsetenv("USER");
}

// A note longer than the line wraps at blanks, never inside a word; a word
// longer than a whole line is cut.
TEST_F(EndOfRunNotesTest, LongNotesWrapAtBlanks) {
  const std::string sound =
      "the texts were not heard: espeak-ng could not play them, there is no "
      "sound device or sound server (cannot open /dev/snd)";
  const struct {
    const char* what;
    std::string note;
    unsigned columns;
    std::string printed;
  } cases[] = {
      {"80 columns, the default for a file", sound, 0,
       "morvelin: the texts were not heard: espeak-ng could not play them, "
       "there is no\n"
       "morvelin:   sound device or sound server (cannot open /dev/snd)\n"},
      {"40 columns", sound, 40,
       "morvelin: the texts were not heard:\n"
       "morvelin:   espeak-ng could not play\n"
       "morvelin:   them, there is no sound\n"
       "morvelin:   device or sound server\n"
       "morvelin:   (cannot open /dev/snd)\n"},
      {"a note that fits", "no READTEMP.BAT was found", 40,
       "morvelin: no READTEMP.BAT was found\n"},
      {"a word longer than the line", std::string(35, 'a') + " b", 40,
       "morvelin: " + std::string(30, 'a') + "\nmorvelin:   aaaaa b\n"},
  };
  // The prefix takes 10 columns, and continuation lines are indented by two more. At 40 columns a
  // first line holds 30 characters, so the word of 35 letters is cut after 30 and its last 5 start
  // the next line, where "b" still fits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AddEndOfRunNote(c.note.c_str());
    const std::string path = dir_.Path("stderr");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    PrintEndOfRunNotes(fd, c.columns);
    close(fd);
    EXPECT_EQ(ReadFile(path), c.printed);
  }
}

// On a terminal the notes take its width.
TEST_F(EndOfRunNotesTest, NotesOnATerminalWrapToItsWidth) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  // At 50 columns the first line ends with "write" at exactly column 50, so a full line is
  // allowed. Adding the last word to the second line would take 25 + 1 + 25 = 51 columns, so it
  // wraps.
  ASSERT_TRUE(terminal.MakeRaw(50, 25));
  AddEndOfRunNote(
      "the texts were not written: cannot write a WAV file in "
      "MORVELIN_WAV_DIR=/nowhere");
  PrintEndOfRunNotes(terminal.slave());
  EXPECT_EQ(terminal.Read(),
            "morvelin: the texts were not written: cannot write\n"
            "morvelin:   a WAV file in\n"
            "morvelin:   MORVELIN_WAV_DIR=/nowhere\n");
}

// Each run has a note file of its own, named for the reader in
// MORVELIN_NOTE_FILE; its notes are the only ones shown, and it goes.
class RunNoteFileTest : public EndOfRunNotesTest {
 protected:
  // The base class goes first, as it clears the store and sets up the state folder. With both
  // other folders available, a test can tell which one StartRunNoteFile picks.
  void SetUp() override {
    EndOfRunNotesTest::SetUp();
    mkdir(dir_.Path("run").c_str(), 0700);
    mkdir(dir_.Path("tmp").c_str(), 01777);
    setenv("XDG_RUNTIME_DIR", dir_.Path("run").c_str(), 1);
    setenv("TMPDIR", dir_.Path("tmp").c_str(), 1);
    setenv("USER", "u", 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    // StartRunNoteFile sets this variable in the test process itself, so it would otherwise carry
    // over into later tests.
    unsetenv(kNoteFileVariable);
    EndOfRunNotesTest::TearDown();
  }
  // The process number in the name is what keeps two runs apart and shows whether the program that
  // made a file still lives.
  static std::string OwnName() {
    return "note-" + std::to_string(static_cast<long>(getpid()));
  }
};

TEST_F(RunNoteFileTest, OnlyThisRunsNoteIsShownThenRemoved) {
  ASSERT_TRUE(StartRunNoteFile());
  const std::string own = dir_.Path("run/morvelin/" + OwnName());
  const char* named = getenv(kNoteFileVariable);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named, own);
  struct stat status;
  ASSERT_EQ(stat(own.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ASSERT_EQ(stat(dir_.Path("run/morvelin").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  // A note of a reader run by hand, or of another run, is not this run's.
  WriteReaderNote("the state file's note\n");
  // Process 1 is always alive, so this file counts as another running program's: it is neither
  // shown nor removed.
  WriteFile(dir_.Path("run/morvelin/note-1"), "pid 1's note\n");
  WriteFile(own, "this run's note\n", 0600);
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_), "morvelin: this run's note\n");
  EXPECT_FALSE(Exists(own));
  EXPECT_TRUE(Exists(dir_.Path("run/morvelin/note-1")));
}

TEST_F(RunNoteFileTest, NotesOfProgramsThatAreGoneAreRemoved) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // The child must be reaped, since an ended child that nobody has waited for still holds its
  // process number and would seem alive.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string folder = dir_.Path("run/morvelin/");
  mkdir(folder.c_str(), 0700);
  const std::string gone = "note-" + std::to_string(static_cast<long>(child));
  const std::string living =
      "note-" + std::to_string(static_cast<long>(getppid()));
  // One name for each case: an ended process, a living one, this process's own number left over
  // from an earlier program, and two names without a process number, which the cleanup must leave
  // alone.
  for (const std::string& name :
       {gone, living, OwnName(), std::string("reader-note"),
        std::string("note-x")}) {
    WriteFile(folder + name, "old\n", 0600);
  }
  ASSERT_TRUE(StartRunNoteFile());
  EXPECT_FALSE(Exists(folder + gone));
  EXPECT_TRUE(Exists(folder + living));
  EXPECT_TRUE(Exists(folder + "reader-note"));
  EXPECT_TRUE(Exists(folder + "note-x"));
  EXPECT_EQ(ReadFile(folder + OwnName()), "");
  // The leftover under this process's own name was emptied at the start, so its old text is not
  // taken for a note of this run.
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_), "");
}

// The folder must be the user's own and closed to others: else the
// temporary folder's, else no note file at all.
TEST_F(RunNoteFileTest, OnlyInAFolderNoOneElseCanWrite) {
  mkdir(dir_.Path("run/morvelin").c_str(), 0700);
  chmod(dir_.Path("run/morvelin").c_str(), 0777);
  ASSERT_TRUE(StartRunNoteFile());
  EXPECT_EQ(getenv(kNoteFileVariable),
            dir_.Path("tmp/morvelin-u/" + OwnName()));
  // Besides reading the note, this removes the run's file, which leaves the folder empty so that
  // the rmdir below can succeed and the link can take its place.
  AddReaderNotes(0);
  rmdir(dir_.Path("tmp/morvelin-u").c_str());
  mkdir(dir_.Path("elsewhere").c_str(), 0700);
  ASSERT_EQ(symlink(dir_.Path("elsewhere").c_str(),
                    dir_.Path("tmp/morvelin-u").c_str()),
            0);
  // A value inherited from outside must not survive a failed start, or a reader would be sent to a
  // file this run did not choose.
  setenv(kNoteFileVariable, "/from/outside", 1);
  EXPECT_FALSE(StartRunNoteFile());
  EXPECT_EQ(getenv(kNoteFileVariable), nullptr);
  // Without one, the state file's note stands, as before.
  WriteReaderNote("the state file's note\n");
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_), "morvelin: the state file's note\n");
}

TEST(ReaderNotePathTest, StateHomeOrItsDefault) {
  char path[256];
  const char* home = getenv("HOME");
  // Copied, because the setenv calls below may invalidate the pointer getenv returned.
  const std::string saved_home = home != nullptr ? home : "";
  setenv("XDG_STATE_HOME", "/state", 1);
  ASSERT_TRUE(ReaderNotePath(path, sizeof path));
  EXPECT_STREQ(path, "/state/morvelin/reader-note");
  // A relative XDG_STATE_HOME is passed over in favour of the default below HOME.
  setenv("XDG_STATE_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  ASSERT_TRUE(ReaderNotePath(path, sizeof path));
  EXPECT_STREQ(path, "/home/u/.local/state/morvelin/reader-note");
  // A buffer too short for the whole path is a failure, not a shortened path.
  EXPECT_FALSE(ReaderNotePath(path, 8));
  unsetenv("XDG_STATE_HOME");
  if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

TEST(ReaderNotePathTest, RuntimeAndTemporaryFolders) {
  char path[256];
  const char* user = getenv("USER");
  const std::string saved_user = user != nullptr ? user : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  setenv("USER", "ann", 1);
  unsetenv("TMPDIR");
  ASSERT_TRUE(ReaderNotePath(path, sizeof path, kReaderNoteInRuntimeDir));
  EXPECT_STREQ(path, "/run/user/7/morvelin/reader-note");
  ASSERT_TRUE(ReaderNotePath(path, sizeof path, kReaderNoteInTempDir));
  EXPECT_STREQ(path, "/tmp/morvelin-ann/reader-note");
  setenv("TMPDIR", "/var/tmp", 1);
  ASSERT_TRUE(ReaderNotePath(path, sizeof path, kReaderNoteInTempDir));
  EXPECT_STREQ(path, "/var/tmp/morvelin-ann/reader-note");
  // Nothing relative, and no user name that leads out of the folder.
  setenv("XDG_RUNTIME_DIR", "run", 1);
  // Unlike the state folder, the runtime folder has no default to fall back on.
  EXPECT_FALSE(ReaderNotePath(path, sizeof path, kReaderNoteInRuntimeDir));
  setenv("TMPDIR", "tmp", 1);
  EXPECT_FALSE(ReaderNotePath(path, sizeof path, kReaderNoteInTempDir));
  // With TMPDIR unset the folder is /tmp again, so the two refusals below come from the user name
  // alone: first one with a slash in it, then none at all.
  unsetenv("TMPDIR");
  setenv("USER", "../ann", 1);
  EXPECT_FALSE(ReaderNotePath(path, sizeof path, kReaderNoteInTempDir));
  unsetenv("USER");
  EXPECT_FALSE(ReaderNotePath(path, sizeof path, kReaderNoteInTempDir));
  unsetenv("XDG_RUNTIME_DIR");
  if (user != nullptr) setenv("USER", saved_user.c_str(), 1);
}

}  // namespace
}  // namespace morvelin
