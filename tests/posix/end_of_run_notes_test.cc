/*
 * Checks the notes kept during a run and printed at its end. AddEndOfRunNote collects lines,
 * AddReaderNotes adds those a reader left in its reader-note file, and PrintEndOfRunNotes writes
 * them with the program's name in front and forgets them. The list is shared by the whole process,
 * so the fixture empties it before a test. The last tests check how ReaderNotePath builds the
 * file's place from environment variables.
 */
#include "platform/posix/end_of_run_notes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

// Prints the kept notes into a file and gives back what was printed.
std::string PrintedNotes(const TempDir& dir) {
  const std::string path = dir.Path("stderr");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  PrintEndOfRunNotes(fd);
  close(fd);
  return ReadFile(path);
}

class EndOfRunNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrintEndOfRunNotes(-1);  // forget what an earlier test left
    mkdir(dir_.Path("morvelin").c_str(), 0700);
    setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_STATE_HOME"); }

  void WriteReaderNote(const std::string& text) {
    // Works because XDG_STATE_HOME names the temporary folder and SetUp made its morvelin
    // subfolder, which is where AddReaderNotes looks.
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
  EXPECT_EQ(PrintedNotes(dir_), "");
}

TEST_F(EndOfRunNotesTest, NotesPastTheLastPlaceAndBytesPastTheLengthAreCut) {
  for (size_t i = 0; i < kMaxNotes + 2; ++i) {
    AddEndOfRunNote(std::to_string(i).c_str());
  }
  // The list is full by now, so the long line is dropped whole and leaves the expected text
  // unchanged.
  const std::string long_line(kMaxNoteLength + 10, 'x');
  AddEndOfRunNote(long_line.c_str());
  std::string expected;
  for (size_t i = 0; i < kMaxNotes; ++i) {
    expected += "morvelin: " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(PrintedNotes(dir_), expected);
}

TEST_F(EndOfRunNotesTest, ReaderNoteLinesBecomeNotesControlBytesDefused) {
  // The CR goes with the line end, and the empty line gives no note. ESC becomes one question
  // mark; the two UTF-8 bytes C3 A9 of an accented letter become two.
  WriteReaderNote("no sound device\r\n\nuse \x1b[2J or \xc3\xa9\n");
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_),
            "morvelin: no sound device\nmorvelin: use ?[2J or ??\n");
}

TEST_F(EndOfRunNotesTest, ANoteFromAnEarlierRunOrNoneIsNotPrinted) {
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_), "");
  WriteReaderNote("old problem\n");
  // The argument is the earliest time a note may have been written: an hour ahead makes this fresh
  // file look old, while 0 accepts a file whatever its age.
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's runtime folder. The note must go first, since rmdir needs an
    // empty folder; then unlink removes the folder's name if it is a link and rmdir if it is a
    // directory, and the call that does not fit just fails.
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
      // mkdir's mode is reduced by the umask, so chmod sets the exact bits, such as 0770.
      chmod(runtime_folder.c_str(), c.runtime_mode);
    }
    mkdir(temp_folder.c_str(), 0700);
    chmod(temp_folder.c_str(), c.temp_mode);
    // In the last case this writes through the link into elsewhere.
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

TEST(ReaderNotePathTest, StateHomeOrItsDefault) {
  char path[256];
  const char* home = getenv("HOME");
  const std::string saved_home = home != nullptr ? home : "";
  setenv("XDG_STATE_HOME", "/state", 1);
  ASSERT_TRUE(ReaderNotePath(path, sizeof path));
  EXPECT_STREQ(path, "/state/morvelin/reader-note");
  // A relative value is ignored, and the default under HOME is used.
  setenv("XDG_STATE_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  ASSERT_TRUE(ReaderNotePath(path, sizeof path));
  EXPECT_STREQ(path, "/home/u/.local/state/morvelin/reader-note");
  // A buffer that is too small gives false, not a shortened path.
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
  EXPECT_FALSE(ReaderNotePath(path, sizeof path, kReaderNoteInRuntimeDir));
  // Unlike an unset TMPDIR, which stands for /tmp, a relative one is refused.
  setenv("TMPDIR", "tmp", 1);
  EXPECT_FALSE(ReaderNotePath(path, sizeof path, kReaderNoteInTempDir));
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
