#include "platform/posix/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

constexpr char kName[] = "MORVELIN.TMP";

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void TearDown() override { ForgetLeftoverFile(); }

  Failure WriteWhole(const std::string& bytes) {
    FileHandle handle = -1;
    Failure failure = files_.Create(kName, &handle);
    if (failure != Failure::kNone) return failure;
    failure =
        files_.Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<uint16_t>(bytes.size()));
    const Failure closed = files_.Close(handle);
    return failure != Failure::kNone ? failure : closed;
  }

  TempDir dir_;
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, CreatesWritesAndTruncates) {
  ASSERT_EQ(WriteWhole("A LONGER TEXT\r\n"), Failure::kNone);
  EXPECT_EQ(ReadFile(kName), "A LONGER TEXT\r\n");
  ASSERT_EQ(WriteWhole("AB\r\n"), Failure::kNone);
  EXPECT_EQ(ReadFile(kName), "AB\r\n");
  struct stat status;
  ASSERT_EQ(stat(kName, &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST_F(PosixFileSystemTest, SymbolicLinkIsRefusedAndLeftAlone) {
  WriteFile("target", "precious");
  ASSERT_EQ(symlink("target", kName), 0);
  FileHandle handle = 7;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_LT(handle, 0);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  char link[64] = {};
  ASSERT_GT(readlink(kName, link, sizeof link - 1), 0);
  EXPECT_STREQ(link, "target");
  EXPECT_EQ(ReadFile("target"), "precious");
}

TEST_F(PosixFileSystemTest, DanglingSymbolicLinkCreatesNothing) {
  ASSERT_EQ(symlink("nowhere", kName), 0);
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_FALSE(Exists("nowhere"));
}

TEST_F(PosixFileSystemTest, DirectoryOfThatNameIsAnAccessError) {
  ASSERT_EQ(mkdir(kName, 0755), 0);
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  struct stat status;
  ASSERT_EQ(stat(kName, &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(PosixFileSystemTest, FifoOfThatNameIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(kName, 0644), 0);
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  EXPECT_TRUE(Exists(kName));
}

TEST_F(PosixFileSystemTest, ReadOnlyFileIsNeitherOverwrittenNorDeleted) {
  // Also when the tests run as root, who could write it.
  WriteFile(kName, "KEEP\r\n", 0444);
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  EXPECT_EQ(ReadFile(kName), "KEEP\r\n");
}

// A umask without the owner's write bit leaves the speech file read-only
// as soon as it is created; the program still deletes its own file, but not
// a read-only one that took its place.
class ReadOnlyUmaskTest : public PosixFileSystemTest {
 protected:
  void SetUp() override { saved_ = umask(0277); }
  void TearDown() override {
    umask(saved_);
    PosixFileSystemTest::TearDown();
  }
  mode_t saved_ = 0;
};

TEST_F(ReadOnlyUmaskTest, OwnFileIsDeleted) {
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  struct stat status;
  ASSERT_EQ(stat(kName, &status), 0);
  ASSERT_EQ(status.st_mode & 0777, 0400u);
  EXPECT_EQ(ReadFile(kName), "X\r\n");
  EXPECT_EQ(files_.Delete(kName), Failure::kNone);
  EXPECT_FALSE(Exists(kName));
  EXPECT_EQ(LeftoverFile(), nullptr);
}

TEST_F(ReadOnlyUmaskTest, OwnFileIsRemovedOnTheWayOut) {
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  RemoveLeftoverFile();
  EXPECT_FALSE(Exists(kName));
}

TEST_F(ReadOnlyUmaskTest, ReadOnlyFilePutInItsPlaceIsRefused) {
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  // Another read-only file under the same name, as a reader might leave.
  ASSERT_EQ(rename(kName, "moved"), 0);
  WriteFile(kName, "KEEP\r\n", 0444);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  EXPECT_EQ(ReadFile(kName), "KEEP\r\n");
  RemoveLeftoverFile();
  EXPECT_EQ(ReadFile(kName), "KEEP\r\n");
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
}

TEST_F(PosixFileSystemTest, DeleteOfAMissingFileIsFileNotFound) {
  EXPECT_EQ(files_.Delete(kName), Failure::kFileNotFound);
}

TEST_F(PosixFileSystemTest, MissingDirectoryIsPathNotFound) {
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create("no/such/dir", &handle), Failure::kPathNotFound);
}

TEST_F(PosixFileSystemTest, FileNotOpen) {
  const uint8_t byte = 'x';
  EXPECT_EQ(files_.Write(-1, &byte, 1), Failure::kBadFileNameOrNumber);
  EXPECT_EQ(files_.Close(-1), Failure::kNone);
  // A descriptor number that is not open: closing it is no failure either.
  EXPECT_EQ(files_.Close(1000), Failure::kNone);
  EXPECT_EQ(files_.Write(1000, &byte, 1), Failure::kBadFileNameOrNumber);
}

TEST_F(PosixFileSystemTest, CreatedFileIsRememberedUntilDeleted) {
  EXPECT_EQ(LeftoverFile(), nullptr);
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  ASSERT_NE(LeftoverFile(), nullptr);
  EXPECT_STREQ(LeftoverFile(), kName);
  EXPECT_EQ(files_.Delete(kName), Failure::kNone);
  EXPECT_EQ(LeftoverFile(), nullptr);
  EXPECT_FALSE(Exists(kName));
}

TEST_F(PosixFileSystemTest, FileFoundGoneIsForgotten) {
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  ASSERT_EQ(unlink(kName), 0);  // as a script that deletes it would
  EXPECT_EQ(files_.Delete(kName), Failure::kFileNotFound);
  EXPECT_EQ(LeftoverFile(), nullptr);
}

TEST_F(PosixFileSystemTest, LeftoverIsRemovedOnTheWayOut) {
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  RemoveLeftoverFile();
  EXPECT_FALSE(Exists(kName));
  EXPECT_EQ(LeftoverFile(), nullptr);
}

TEST_F(PosixFileSystemTest, LeftoverTurnedIntoALinkIsNotRemoved) {
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  WriteFile("target", "precious");
  ASSERT_EQ(unlink(kName), 0);
  ASSERT_EQ(symlink("target", kName), 0);
  RemoveLeftoverFile();
  EXPECT_TRUE(Exists(kName));
  EXPECT_EQ(ReadFile("target"), "precious");
}

}  // namespace
}  // namespace morvelin
