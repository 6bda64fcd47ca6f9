// The reader's note as the program prints it, from real files.

#include "platform/windows/reader_note.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/windows/scratch_folder.h"

namespace morvelin {
namespace {

// Runs PrintedNote on bytes as they would stand in the file. A smaller capacity tries out a short
// buffer; it must not be more than the 4096 bytes of out.
std::string Printed(const std::string& bytes, size_t capacity = 4096) {
  char out[4096];
  const size_t length = PrintedNote(bytes.data(), bytes.size(), out, capacity);
  EXPECT_EQ(length, std::string(out).size());
  return std::string(out, length);
}

TEST(ReaderNoteTest, LinesArePrintedAsTheProgramsOwn) {
  const std::string long_line(300, 'x');
  struct Case {
    std::string file;
    std::string printed;
  };
  // The rows fix the rules for a note. Empty lines are dropped, a carriage return goes only when
  // it ends a line and is otherwise shown as a question mark, and a line is cut to 240 characters
  // after the prefix, so 300 become 240. Of nine lines, eight are printed.
  const Case cases[] = {
      {"", ""},
      {"\r\n\n", ""},
      {"what happened\r\nwhat to do\r\n",
       "morvelin: what happened\nmorvelin: what to do\n"},
      {"no line end", "morvelin: no line end\n"},
      {"a\n\nb\n", "morvelin: a\nmorvelin: b\n"},
      // Nothing but printable ASCII reaches the console.
      {"caf\xe9 \x1b[2J\tx\n", "morvelin: caf? ?[2J?x\n"},
      {"cr\rinside\n", "morvelin: cr?inside\n"},
      {long_line + "\n", "morvelin: " + std::string(240, 'x') + "\n"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n",
       "morvelin: 1\nmorvelin: 2\nmorvelin: 3\nmorvelin: 4\nmorvelin: 5\n"
       "morvelin: 6\nmorvelin: 7\nmorvelin: 8\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(c.file), c.printed) << c.file;
}

TEST(ReaderNoteTest, OnlyWholeLinesThatFit) {
  // The first line takes 16 characters with its prefix and line end. The bytes left over are not
  // filled with a piece of the second.
  EXPECT_EQ(Printed("first\nsecond\n", 18), "morvelin: first\n");
  // 17 is the smallest buffer that works: 16 characters and the terminating NUL.
  EXPECT_EQ(Printed("first\nsecond\n", 17), "morvelin: first\n");
  // One byte short, so the line is left out whole rather than cut.
  EXPECT_EQ(Printed("first\nsecond\n", 16), "");
  EXPECT_EQ(Printed("first\n", 0), "");
}

// Points LOCALAPPDATA at the scratch folder for the length of a test, so that the tests do not
// touch the user's own note.
class ReaderNoteFileTest : public ScratchFolderTest {
 protected:
  ReaderNoteFileTest() : ScratchFolderTest(L"mvln") {}

  void SetUp() override {
    // The base class comes first, because the paths below are built on its folder_.
    ScratchFolderTest::SetUp();
    note_ = folder_ + L"\\morvelin\\reader-note";
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"\\morvelin").c_str(), nullptr));
    wchar_t previous[MAX_PATH];
    const DWORD length =
        GetEnvironmentVariableW(L"LOCALAPPDATA", previous, MAX_PATH);
    // The call returns 0 for an unset variable and the size needed when the buffer is too small;
    // only a length in between means that previous holds the value.
    had_previous_ = length > 0 && length < MAX_PATH;
    if (had_previous_) previous_ = previous;
    ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", folder_.c_str()));
  }
  void TearDown() override {
    // A null value removes the variable, which puts back the state of having had none.
    SetEnvironmentVariableW(L"LOCALAPPDATA",
                            had_previous_ ? previous_.c_str() : nullptr);
    ScratchFolderTest::TearDown();
  }
  void PutNote(const std::string& bytes) {
    WriteWholeFile(note_.c_str(), bytes);
  }
  // Sets the note's last write time back. A FILETIME counts 100 ns ticks, 10,000,000 to the
  // second, so 60 seconds are 600,000,000 ticks; it is split into two 32-bit halves, joined here
  // for the subtraction.
  void AgeNote(ULONGLONG seconds) {
    HANDLE file = CreateFileW(note_.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    ULONGLONG ticks = ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) |
                       now.dwLowDateTime) -
                      seconds * 10000000ULL;
    FILETIME then = {static_cast<DWORD>(ticks),
                     static_cast<DWORD>(ticks >> 32)};
    // The null arguments leave the creation and access times alone; the last write time is what is
    // moved.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
    CloseHandle(file);
  }
  std::string Read(const FILETIME& since) {
    wchar_t path[MAX_PATH];
    EXPECT_TRUE(ReaderNotePath(path, MAX_PATH));
    // One byte more than the longest printed note, for the terminating NUL.
    char out[kMaxPrintedNote + 1];
    const size_t length = ReadReaderNote(path, since, out, sizeof out);
    return std::string(out, length);
  }

  std::wstring note_;
  std::wstring previous_;
  bool had_previous_ = false;
};

TEST_F(ReaderNoteFileTest, TheNoteLivesUnderLocalAppData) {
  wchar_t path[MAX_PATH];
  ASSERT_TRUE(ReaderNotePath(path, MAX_PATH));
  EXPECT_EQ(std::wstring(path), note_);
  // After the folder the path has 21 more characters and a NUL, so room for 5 is too little; the
  // result must be false, not a cut path.
  EXPECT_FALSE(ReaderNotePath(path, folder_.size() + 5));
  ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr));
  EXPECT_FALSE(ReaderNotePath(path, MAX_PATH));
}

TEST_F(ReaderNoteFileTest, OnlyANoteOfThisRunIsShown) {
  // Taken before the note is written, as at a real start, so the note counts as one of this run.
  const FILETIME started = NoteTimeOfStart();
  EXPECT_EQ(Read(started), "");  // none at all
  PutNote("not read aloud\r\ndo this\r\n");
  EXPECT_EQ(Read(started), "morvelin: not read aloud\nmorvelin: do this\n");
  // Left by a run before this one.
  AgeNote(60);
  EXPECT_EQ(Read(started), "");
  // A folder in its place is no note.
  DeleteFileW(note_.c_str());
  ASSERT_TRUE(CreateDirectoryW(note_.c_str(), nullptr));
  EXPECT_EQ(Read(started), "");
}

// Each run has a note file of its own, named for the reader in
// MORVELIN_NOTE_FILE; it goes once read, and files of programs that are
// gone go with the next start.
TEST_F(ReaderNoteFileTest, EachRunHasANoteFileOfItsOwn) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  wchar_t command[] = L"cmd.exe /c exit 0";
  // Starts a program that ends at once, to get the process id of one that is gone. The command is
  // an array because CreateProcessW may write to it.
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                             &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  // Windows keeps a process object, and with it the id, while a handle to it is open; without
  // these closes the program might not look gone.
  CloseHandle(process.hProcess);
  const std::wstring folder = folder_ + L"\\morvelin\\";
  const std::wstring gone =
      folder + L"note-" + std::to_wstring(process.dwProcessId);
  const std::wstring own =
      folder + L"note-" + std::to_wstring(GetCurrentProcessId());
  WriteWholeFile(gone.c_str(), "a killed run's note\n");
  // Process ids are used again, so a file with this run's own name may be left from an earlier
  // one, and its text must not be shown as this run's.
  WriteWholeFile(own.c_str(), "an earlier run with this pid\n");
  PutNote("a note of the reader run by hand\n");

  wchar_t path[MAX_PATH];
  ASSERT_TRUE(StartRunNoteFile(path, MAX_PATH));
  EXPECT_EQ(std::wstring(path), own);
  wchar_t named[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"MORVELIN_NOTE_FILE", named, MAX_PATH),
            0u);
  EXPECT_EQ(std::wstring(named), own);
  EXPECT_EQ(GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES);
  // The old text under this run's name is gone before a reader is started.
  EXPECT_EQ(ReadWholeFile(own.c_str()), "");

  WriteWholeFile(own.c_str(), "this run's note\r\n");
  char out[kMaxPrintedNote + 1];
  // Unlike ReadReaderNote, this takes no start time: StartRunNoteFile has already cleared the
  // file, so what it holds now is from this run.
  const size_t length = TakeRunNote(path, out, sizeof out);
  EXPECT_EQ(std::string(out, length), "morvelin: this run's note\n");
  EXPECT_EQ(GetFileAttributesW(own.c_str()), INVALID_FILE_ATTRIBUTES);
  // The shared note is left alone, both by the clearing at the start and by the taking of this
  // run's note.
  EXPECT_EQ(ReadWholeFile(note_.c_str()), "a note of the reader run by hand\n");

  // Without LOCALAPPDATA there is none, and no name from outside stays.
  ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr));
  EXPECT_FALSE(StartRunNoteFile(path, MAX_PATH));
  // The first StartRunNoteFile set this variable, so the failing one has to remove it, or a reader
  // would still write to the old name.
  EXPECT_EQ(GetEnvironmentVariableW(L"MORVELIN_NOTE_FILE", named, MAX_PATH),
            0u);
}

}  // namespace
}  // namespace morvelin
