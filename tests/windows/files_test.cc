// The file system against real files in a folder of each test's own.

#include "platform/windows/files.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/windows/child_program.h"
#include "platform/windows/ctrl_handler.h"
#include "tests/windows/scratch_folder.h"

namespace morvelin {
namespace {

// The tests name files without a folder, both through WindowsFileSystem and through plain Win32
// calls. Both sides must therefore resolve names against the same current folder, or the checks
// would look at other files than the ones written.
class FilesTest : public ScratchFolderTest {
 protected:
  FilesTest() : ScratchFolderTest(L"mvlw") {}

  static std::string Contents(const wchar_t* name) {
    return ReadWholeFile(name);
  }
  static void Put(const wchar_t* name, const std::string& bytes) {
    WriteWholeFile(name, bytes);
  }
  // True for a folder as well as a file. Any failure to read the attributes counts as the name
  // being absent.
  static bool Exists(const wchar_t* name) {
    return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
  }
};

TEST_F(FilesTest, CreateWriteCloseDelete) {
  WindowsFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.Create("MORVELIN.TMP", &handle), Failure::kNone);
  // The turn runs from Create to Delete, not to Close: the file is still needed by its reader
  // after it has been closed. The check after Delete shows the turn given back.
  EXPECT_TRUE(files.HoldsTurn());
  const uint8_t text[] = {'E', 'H', 0x82, '\r', '\n'};
  EXPECT_EQ(files.Write(handle, text, sizeof text), Failure::kNone);
  EXPECT_EQ(files.Close(handle), Failure::kNone);
  // The bytes arrive as they were given: 0x82 is not converted, and the line end gains no second
  // carriage return.
  EXPECT_EQ(Contents(L"MORVELIN.TMP"), "EH\x82\r\n");
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kNone);
  EXPECT_FALSE(Exists(L"MORVELIN.TMP"));
  EXPECT_FALSE(files.HoldsTurn());
}

TEST_F(FilesTest, AnExistingFileIsTruncated) {
  // 600 old bytes against 2 new ones: if Create did not truncate, 598 of the old ones would remain
  // behind the line end.
  Put(L"MORVELIN.TMP", std::string(600, 'x'));
  WindowsFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.Create("MORVELIN.TMP", &handle), Failure::kNone);
  const uint8_t text[] = {'\r', '\n'};
  EXPECT_EQ(files.Write(handle, text, sizeof text), Failure::kNone);
  EXPECT_EQ(files.Close(handle), Failure::kNone);
  EXPECT_EQ(Contents(L"MORVELIN.TMP"), "\r\n");
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kNone);
}

TEST_F(FilesTest, WhatMayNotBeOverwrittenIsLeftAlone) {
  WindowsFileSystem files;
  FileHandle handle = -1;

  Put(L"MORVELIN.TMP", "kept");
  ASSERT_TRUE(SetFileAttributesW(L"MORVELIN.TMP", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(files.Create("MORVELIN.TMP", &handle),
            Failure::kPathFileAccessError);
  // A failed Create leaves the caller's handle as it was.
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(Contents(L"MORVELIN.TMP"), "kept");
  // This file was not made by the program, so its read-only mark holds against Delete too. The
  // next test shows the opposite for a file that Create made.
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kPathFileAccessError);
  EXPECT_TRUE(Exists(L"MORVELIN.TMP"));
  // Windows does not delete a read-only file, so the mark has to go first; the name must be free
  // for the folder made next.
  SetFileAttributesW(L"MORVELIN.TMP", FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(L"MORVELIN.TMP");

  ASSERT_TRUE(CreateDirectoryW(L"MORVELIN.TMP", nullptr));
  EXPECT_EQ(files.Create("MORVELIN.TMP", &handle),
            Failure::kPathFileAccessError);
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kPathFileAccessError);
  EXPECT_TRUE(GetFileAttributesW(L"MORVELIN.TMP") & FILE_ATTRIBUTE_DIRECTORY);
  RemoveDirectoryW(L"MORVELIN.TMP");

  // Two hard links are two names for the same data, so truncating MORVELIN.TMP would empty
  // OTHER.TXT as well. Create has to notice the second name before it changes anything.
  Put(L"OTHER.TXT", "someone's");
  if (CreateHardLinkW(L"MORVELIN.TMP", L"OTHER.TXT", nullptr)) {
    EXPECT_EQ(files.Create("MORVELIN.TMP", &handle),
              Failure::kPathFileAccessError);
    EXPECT_EQ(Contents(L"OTHER.TXT"), "someone's");
  } else {
    // A file system without hard links fails the test rather than passing it with this case
    // unchecked.
    ADD_FAILURE() << "no hard link here (error " << GetLastError() << ")";
  }
}

TEST_F(FilesTest, TheProgramsOwnFileIsDeletedWhateverBecameOfIt) {
  WindowsFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.Create("MORVELIN.TMP", &handle), Failure::kNone);
  EXPECT_EQ(files.Close(handle), Failure::kNone);
  // A reader made it read-only and linked it elsewhere.
  ASSERT_TRUE(SetFileAttributesW(L"MORVELIN.TMP", FILE_ATTRIBUTE_READONLY));
  // Here a link that cannot be made is tolerated: the read-only half of the test still counts, and
  // the copy is checked only if there is one.
  const bool linked = CreateHardLinkW(L"COPY.TMP", L"MORVELIN.TMP", nullptr);
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kNone);
  EXPECT_FALSE(Exists(L"MORVELIN.TMP"));
  if (linked) {
    // Deleting removes one name; the data lives on under the other.
    EXPECT_TRUE(Exists(L"COPY.TMP"));
  }
}

TEST_F(FilesTest, TheSpeechFileIsRemovedOnTheWayOutIfStillOurs) {
  WindowsFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.Create("MORVELIN.TMP", &handle), Failure::kNone);
  const uint8_t text[] = {'\r', '\n'};
  EXPECT_EQ(files.Write(handle, text, sizeof text), Failure::kNone);
  // The console closes in the middle of the hand-off: the file is still
  // open, and read-only by a reader's doing.
  ASSERT_TRUE(SetFileAttributesW(L"MORVELIN.TMP", FILE_ATTRIBUTE_READONLY));
  // It gets no argument, so what Create noted about the file has to be kept somewhere outside this
  // test's variables.
  RemoveLeftoverFile();
  // Windows may keep the name of a deleted file until its last handle is closed, so the check for
  // the file comes after this Close.
  files.Close(handle);
  EXPECT_FALSE(Exists(L"MORVELIN.TMP"));

  // After the program's own delete, a file of that name is somebody else's.
  ASSERT_EQ(files.Create("MORVELIN.TMP", &handle), Failure::kNone);
  EXPECT_EQ(files.Close(handle), Failure::kNone);
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kNone);
  Put(L"MORVELIN.TMP", "another's");
  RemoveLeftoverFile();
  EXPECT_EQ(Contents(L"MORVELIN.TMP"), "another's");

  // And so is a file put in the place of the program's own.
  // (Made while the program's own still exists, so that it cannot be given
  // the same file number.)
  DeleteFileW(L"MORVELIN.TMP");
  ASSERT_EQ(files.Create("MORVELIN.TMP", &handle), Failure::kNone);
  EXPECT_EQ(files.Close(handle), Failure::kNone);
  Put(L"OTHER.TMP", "replaced");
  ASSERT_TRUE(
      MoveFileExW(L"OTHER.TMP", L"MORVELIN.TMP", MOVEFILE_REPLACE_EXISTING));
  // The name is the same but the file behind it is not, so a comparison by name alone would delete
  // somebody else's file here.
  RemoveLeftoverFile();
  EXPECT_EQ(Contents(L"MORVELIN.TMP"), "replaced");
}

TEST_F(FilesTest, MissingFilesAndBadHandles) {
  WindowsFileSystem files;
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kFileNotFound);
  const uint8_t byte = 'x';
  EXPECT_EQ(files.Write(-1, &byte, 1), Failure::kBadFileNameOrNumber);
  EXPECT_EQ(files.Write(3, &byte, 1), Failure::kBadFileNameOrNumber);
  // Closing a handle that is not open is no failure, while writing to one is.
  EXPECT_EQ(files.Close(-1), Failure::kNone);
  EXPECT_EQ(files.Close(2), Failure::kNone);
  FileHandle handle = -1;
  // Neither of these failed Creates may keep the turn, or other programs would wait for a hand-off
  // that does not take place; HoldsTurn is checked below.
  EXPECT_EQ(files.Create("NO\\SUCH\\FOLDER.TMP", &handle),
            Failure::kPathNotFound);
  EXPECT_EQ(files.Create("BAD\xe9.TMP", &handle),
            Failure::kBadFileNameOrNumber);
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kFileNotFound);
  EXPECT_FALSE(files.HoldsTurn());
}

TEST_F(FilesTest, TwoProgramsTakeTurnsAndCtrlCSkipsTheHandOff) {
  InstallCtrlHandler();
  // A signal left over from an earlier test would otherwise count as the Ctrl-C of this one.
  ClearCtrlBreak();
  WindowsFileSystem first;
  WindowsFileSystem second;
  FileHandle handle = -1;
  ASSERT_EQ(first.Create("MORVELIN.TMP", &handle), Failure::kNone);
  ASSERT_TRUE(first.HoldsTurn());
  const uint8_t theirs[] = {'T', 'H', 'E', 'I', 'R', 'S'};
  EXPECT_EQ(first.Write(handle, theirs, sizeof theirs), Failure::kNone);
  // The first still has its turn after this Close, since it has not deleted the file yet.
  EXPECT_EQ(first.Close(handle), Failure::kNone);

  // The second waits for its turn until a Ctrl-C ends the wait; the rest
  // of its hand-off touches nothing and reports nothing, and the Ctrl-C was
  // the wait's.
  SetEvent(CtrlBreakEvent());
  FileHandle other = -1;
  // Both file systems live on this one thread, and the first's Delete comes further down, so the
  // signal has to be set before this call for the wait to end. Giving up is reported as kNone, so
  // callers must ask TurnGivenUp to tell it from success.
  EXPECT_EQ(second.Create("MORVELIN.TMP", &other), Failure::kNone);
  EXPECT_TRUE(second.TurnGivenUp());
  EXPECT_FALSE(second.HoldsTurn());
  const uint8_t text[] = {'M', 'I', 'N', 'E'};
  EXPECT_EQ(second.Write(other, text, sizeof text), Failure::kNone);
  EXPECT_EQ(second.Close(other), Failure::kNone);
  // The script does not exist, yet the result is kNone: the child program is given the second file
  // system, so the skipped hand-off covers this step too.
  EXPECT_EQ(ChildProgram(nullptr, &second).RunScript("NOSUCH.BAT"),
            Failure::kNone);
  EXPECT_EQ(second.Delete("MORVELIN.TMP"), Failure::kNone);
  // Delete is the last step of a hand-off and clears the given-up state even when it was skipped,
  // so that the next Create tries for a turn again.
  EXPECT_FALSE(second.TurnGivenUp());
  EXPECT_EQ(Contents(L"MORVELIN.TMP"), "THEIRS");
  EXPECT_FALSE(TakeCtrlBreak());

  // Once the first is done, the second's turn comes.
  EXPECT_EQ(first.Delete("MORVELIN.TMP"), Failure::kNone);
  EXPECT_EQ(second.Create("MORVELIN.TMP", &other), Failure::kNone);
  EXPECT_EQ(second.Close(other), Failure::kNone);
  EXPECT_EQ(second.Delete("MORVELIN.TMP"), Failure::kNone);
}

}  // namespace
}  // namespace morvelin
