// The page's in-memory folder: what the speech file's steps get from it,
// and the failures of a full one.

#include "platform/web/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvelin {
namespace {

// Seven bytes with no terminating NUL, so sizeof kText is the exact length to write. The five
// letters and the two line-end bytes can be written separately, as the first test does.
const uint8_t kText[] = {'O', 'L', 'L', 'E', 'H', '\r', '\n'};

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros cannot be used in a function
// that returns a value. When Read fails, the test goes on with whatever is in contents, and the
// name in the message tells which file it was.
std::vector<uint8_t> Contents(const WebFileSystem& files, const char* name) {
  std::vector<uint8_t> contents;
  EXPECT_TRUE(files.Read(name, &contents)) << name;
  return contents;
}

TEST(WebFileSystemTest, AFileHoldsWhatWasWrittenUntilItIsDeleted) {
  WebFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.Create("MORVELIN.TMP", &handle), Failure::kNone);
  ASSERT_EQ(files.Write(handle, kText, 5), Failure::kNone);
  // The second write continues where the first ended: 5 + 2 bytes make up the whole of kText.
  ASSERT_EQ(files.Write(handle, kText + 5, 2), Failure::kNone);
  ASSERT_EQ(files.Close(handle), Failure::kNone);
  EXPECT_EQ(Contents(files, "MORVELIN.TMP"),
            std::vector<uint8_t>(kText, kText + sizeof kText));
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kNone);
  std::vector<uint8_t> contents;
  EXPECT_FALSE(files.Read("MORVELIN.TMP", &contents));
  EXPECT_EQ(files.Delete("MORVELIN.TMP"), Failure::kFileNotFound);
}

TEST(WebFileSystemTest, CreatingAgainEmptiesTheFile) {
  WebFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.Create("A", &handle), Failure::kNone);
  ASSERT_EQ(files.Write(handle, kText, sizeof kText), Failure::kNone);
  ASSERT_EQ(files.Close(handle), Failure::kNone);
  ASSERT_EQ(files.Create("A", &handle), Failure::kNone);
  // Nothing is written between this Create and Close, so it is Create itself that must drop the
  // seven old bytes.
  ASSERT_EQ(files.Close(handle), Failure::kNone);
  EXPECT_TRUE(Contents(files, "A").empty());
}

TEST(WebFileSystemTest, AHandleIsGoneOnceClosedOrItsFileDeleted) {
  WebFileSystem files;
  FileHandle first = -1;
  FileHandle second = -1;
  ASSERT_EQ(files.Create("A", &first), Failure::kNone);
  ASSERT_EQ(files.Create("B", &second), Failure::kNone);
  ASSERT_EQ(files.Close(first), Failure::kNone);
  EXPECT_EQ(files.Write(first, kText, 1), Failure::kBadFileNameOrNumber);
  EXPECT_EQ(files.Close(first), Failure::kBadFileNameOrNumber);
  // Deleting A moves B in the table; B's handle still writes B.
  ASSERT_EQ(files.Delete("A"), Failure::kNone);
  ASSERT_EQ(files.Write(second, kText, 2), Failure::kNone);
  EXPECT_EQ(Contents(files, "B"), std::vector<uint8_t>(kText, kText + 2));
  ASSERT_EQ(files.Delete("B"), Failure::kNone);
  EXPECT_EQ(files.Write(second, kText, 1), Failure::kBadFileNameOrNumber);
}

TEST(WebFileSystemTest, PastItsLimitsTheFolderFailsAsAFullDisk) {
  WebFileSystem files;
  FileHandle handle = -1;
  for (int i = 0; i < WebFileSystem::kMaxHandles; ++i) {
    // The files are named "0", "1" and so on, and their handles stay open, so that the next Create
    // runs out of handles.
    ASSERT_EQ(files.Create(std::to_string(i).c_str(), &handle), Failure::kNone);
  }
  EXPECT_EQ(files.Create("one more handle", &handle), Failure::kTooManyFiles);
  // Counts on Create having handed out the handles 0 to kMaxHandles - 1; a different numbering
  // would fail here.
  for (FileHandle open = 0; open < WebFileSystem::kMaxHandles; ++open) {
    ASSERT_EQ(files.Close(open), Failure::kNone);
  }
  // The handles are free again but the kMaxHandles files remain, so now the number of files is the
  // limit that is met, with another failure.
  EXPECT_EQ(files.Create("one more file", &handle), Failure::kDiskFull);

  // A name the folder already has needs no new place, so this Create works although the folder
  // takes no new file.
  ASSERT_EQ(files.Create("0", &handle), Failure::kNone);
  const std::vector<uint8_t> block(1024, 'x');
  // The blocks fill the folder exactly only while kCapacity is a multiple of 1024; otherwise the
  // last write would already go over.
  for (size_t written = 0; written < WebFileSystem::kCapacity;
       written += block.size()) {
    ASSERT_EQ(files.Write(handle, block.data(), 1024), Failure::kNone);
  }
  EXPECT_EQ(files.Write(handle, kText, 1), Failure::kDiskFull);
  // The refused byte leaves the file as it was, at its full size.
  EXPECT_EQ(Contents(files, "0").size(), WebFileSystem::kCapacity);
}

TEST(WebFileSystemTest, ANameIsNeeded) {
  WebFileSystem files;
  FileHandle handle = -1;
  EXPECT_EQ(files.Create("", &handle), Failure::kBadFileNameOrNumber);
}

}  // namespace
}  // namespace morvelin
