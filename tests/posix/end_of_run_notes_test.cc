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
  const std::string long_line(kMaxNoteLength + 10, 'x');
  AddEndOfRunNote(long_line.c_str());
  std::string expected;
  for (size_t i = 0; i < kMaxNotes; ++i) {
    expected += "morvelin: " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(PrintedNotes(dir_), expected);
}

TEST_F(EndOfRunNotesTest, ReaderNoteLinesBecomeNotesControlBytesDefused) {
  WriteReaderNote("no sound device\r\n\nuse \x1b[2J or \xc3\xa9\n");
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_),
            "morvelin: no sound device\nmorvelin: use ?[2J or ??\n");
}

TEST_F(EndOfRunNotesTest, ANoteFromAnEarlierRunOrNoneIsNotPrinted) {
  AddReaderNotes(0);
  EXPECT_EQ(PrintedNotes(dir_), "");
  WriteReaderNote("old problem\n");
  AddReaderNotes(time(nullptr) + 3600);
  EXPECT_EQ(PrintedNotes(dir_), "");
}

TEST(ReaderNotePathTest, StateHomeOrItsDefault) {
  char path[256];
  const char* home = getenv("HOME");
  const std::string saved_home = home != nullptr ? home : "";
  setenv("XDG_STATE_HOME", "/state", 1);
  ASSERT_TRUE(ReaderNotePath(path, sizeof path));
  EXPECT_STREQ(path, "/state/morvelin/reader-note");
  setenv("XDG_STATE_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  ASSERT_TRUE(ReaderNotePath(path, sizeof path));
  EXPECT_STREQ(path, "/home/u/.local/state/morvelin/reader-note");
  EXPECT_FALSE(ReaderNotePath(path, 8));
  unsetenv("XDG_STATE_HOME");
  if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace morvelin
