/*
 * Drives PosixFileSystem against real files, links, directories and locks, with names relative to
 * the current directory. A hand-off runs Create, Write, Close, Delete: Create takes an flock on
 * the folder and Delete gives it back, so the turn outlasts Close. Create also records the file it
 * made, and that record is shared by the whole process, which lets RemoveLeftoverFile clean up
 * without the object. Other tests put something foreign under the name, or interrupt the wait for
 * the lock, and check that nothing foreign is touched.
 */
#include "platform/posix/files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/posix/signals.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

constexpr char kName[] = "MORVELIN.TMP";

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // The record outlives files_, so without this a test that ends before its Delete would break the
  // next one's check that LeftoverFile() is null.
  void TearDown() override { ForgetLeftoverFile(); }

  // Runs Create, Write and Close and returns the first failure. It does not call Delete, so on
  // success the turn and the leftover record stay in place for the caller to check. The count is
  // cast to 16 bits, so the text must stay within 65535 bytes; 65536 would become 0.
  Failure WriteWhole(const std::string& bytes) {
    FileHandle handle = -1;
    Failure failure = files_.Create(kName, &handle);
    if (failure != Failure::kNone) return failure;
    failure =
        files_.Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<uint16_t>(bytes.size()));
    // Close runs even after a failed write so that the descriptor is not leaked; the write's
    // failure still wins.
    const Failure closed = files_.Close(handle);
    return failure != Failure::kNone ? failure : closed;
  }

  TempDir dir_;
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, CreatesWritesAndTruncates) {
  ASSERT_EQ(WriteWhole("A LONGER TEXT\r\n"), Failure::kNone);
  EXPECT_EQ(ReadFile(kName), "A LONGER TEXT\r\n");
  // Shorter on purpose: 4 bytes over 15. Without truncation the last 11 bytes of the first text
  // would still follow.
  ASSERT_EQ(WriteWhole("AB\r\n"), Failure::kNone);
  EXPECT_EQ(ReadFile(kName), "AB\r\n");
  struct stat status;
  ASSERT_EQ(stat(kName, &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST_F(PosixFileSystemTest, SymbolicLinkIsRefusedAndLeftAlone) {
  WriteFile("target", "precious");
  ASSERT_EQ(symlink("target", kName), 0);
  // Starts at a valid-looking number, so the check for a negative handle proves that Create itself
  // resets it on failure.
  FileHandle handle = 7;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_LT(handle, 0);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  char link[64] = {};
  // readlink adds no terminator; the zeroed buffer with one byte held back supplies it for the
  // string comparison.
  ASSERT_GT(readlink(kName, link, sizeof link - 1), 0);
  EXPECT_STREQ(link, "target");
  EXPECT_EQ(ReadFile("target"), "precious");
}

TEST_F(PosixFileSystemTest, DanglingSymbolicLinkCreatesNothing) {
  ASSERT_EQ(symlink("nowhere", kName), 0);
  FileHandle handle = -1;
  // A creating open that followed the link would make "nowhere" here.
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
  // Opening a FIFO for writing normally blocks until a reader comes, and none does here, so a
  // plain open would hang the test.
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  EXPECT_TRUE(Exists(kName));
}

TEST_F(PosixFileSystemTest, ReadOnlyFileIsNeitherOverwrittenNorDeleted) {
  // Also when the tests run as root, who could write it.
  WriteFile(kName, "KEEP\r\n", 0444);
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  // unlink asks for write permission on the directory, not on the file, so it would succeed here;
  // the refusal has to come from a look at the file itself.
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  EXPECT_EQ(ReadFile(kName), "KEEP\r\n");
}

// Another name for the same file would see it changed or lose it.
TEST_F(PosixFileSystemTest, HardLinkIsNeitherOverwrittenNorDeleted) {
  WriteFile("other.txt", "precious\n");
  ASSERT_EQ(link("other.txt", kName), 0);
  struct stat before;
  ASSERT_EQ(stat("other.txt", &before), 0);
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(files_.Delete(kName), Failure::kPathFileAccessError);
  for (const char* name : {"other.txt", kName}) {
    EXPECT_EQ(ReadFile(name), "precious\n") << name;
    struct stat after;
    ASSERT_EQ(stat(name, &after), 0);
    // The same inode shows that the file was not swapped for a new one with equal contents.
    EXPECT_EQ(after.st_ino, before.st_ino) << name;
  }
}

TEST_F(PosixFileSystemTest, OwnFileIsDeletedWhenLinkedMeanwhile) {
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  // A reader that keeps the text under a name of its own.
  ASSERT_EQ(link(kName, "kept.txt"), 0);
  // The file has two names, as in the hard-link test, but this time Create made it, so Delete goes
  // through and takes away just the one name.
  EXPECT_EQ(files_.Delete(kName), Failure::kNone);
  EXPECT_FALSE(Exists(kName));
  EXPECT_EQ(ReadFile("kept.txt"), "X\r\n");
}

// Whether the current directory's lock can be had at once by somebody else.
bool FolderLockIsFree() {
  // An flock belongs to the open file description, so a fresh open conflicts even with a lock held
  // by this same process.
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  EXPECT_TRUE(free || errno == EWOULDBLOCK);
  // Closing also drops the lock if the probe got it.
  close(fd);
  return free;
}

// Takes the current directory's lock, as another program's hand-off.
int HoldFolderLock() {
  // The returned descriptor carries the lock: the caller keeps it open for as long as the turn
  // should last, then closes it.
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX), 0);
  return fd;
}

double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

TEST_F(PosixFileSystemTest, HandOffHoldsTheFoldersLockFromCreateToDelete) {
  ASSERT_TRUE(FolderLockIsFree());
  // Taken even when the create fails: the whole hand-off is one turn.
  mkdir(kName, 0755);
  FileHandle handle = -1;
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kPathFileAccessError);
  EXPECT_TRUE(files_.HoldsTurn());
  EXPECT_FALSE(FolderLockIsFree());
  rmdir(kName);
  // The second Create carries on in the turn that the failed one took; a fresh wait for a lock
  // already held here would never end.
  ASSERT_EQ(WriteWhole("X\r\n"), Failure::kNone);
  EXPECT_FALSE(FolderLockIsFree());
  EXPECT_EQ(files_.Delete(kName), Failure::kNone);
  EXPECT_FALSE(files_.HoldsTurn());
  EXPECT_TRUE(FolderLockIsFree());
}

TEST_F(PosixFileSystemTest, WaitsForItsTurnUntilTheOtherIsDone) {
  // The child makes "held" only once it has the lock, so the parent's loop cannot run ahead of it.
  // It leaves through _exit, which skips the test framework's exit handlers, and the kernel drops
  // the lock with the process.
  const pid_t other = fork();
  if (other == 0) {
    const int fd = open(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    WriteFile("held", "");
    usleep(300000);
    _exit(0);
  }
  while (!Exists("held")) usleep(1000);
  const double start = Seconds();
  EXPECT_EQ(WriteWhole("MINE\r\n"), Failure::kNone);
  // The child sleeps 0.3 s after making "held"; the lower bound of 0.2 s allows for the parent
  // noticing the file late.
  EXPECT_GE(Seconds() - start, 0.2);
  EXPECT_TRUE(files_.HoldsTurn());
  EXPECT_EQ(ReadFile(kName), "MINE\r\n");
  EXPECT_EQ(files_.Delete(kName), Failure::kNone);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PosixFileSystemTest, BreakWhileWaitingGivesTheTurnUp) {
  ASSERT_TRUE(InstallInterruptFlag());
  TakeInterrupt();  // one left from an earlier test
  // The other program's speech file, and its turn.
  WriteFile(kName, "THEIRS\r\n");
  // Kept until the end of the test, so only the Break can end the wait in Create.
  const int held = HoldFolderLock();
  const pid_t parent = getpid();
  const pid_t breaker = fork();
  if (breaker == 0) {
    usleep(200000);
    kill(parent, SIGINT);
    _exit(0);
  }
  const double start = Seconds();
  FileHandle handle = -1;
  // Giving up is reported as kNone, not as a failure; TurnGivenUp() tells it apart from a real
  // create.
  EXPECT_EQ(files_.Create(kName, &handle), Failure::kNone);
  EXPECT_GE(Seconds() - start, 0.1);
  EXPECT_TRUE(files_.TurnGivenUp());
  EXPECT_FALSE(files_.HoldsTurn());
  // The rest of the hand-off touches nothing, and reports nothing.
  const uint8_t text[] = {'M', 'I', 'N', 'E'};
  EXPECT_EQ(files_.Write(handle, text, sizeof text), Failure::kNone);
  EXPECT_EQ(files_.Close(handle), Failure::kNone);
  EXPECT_EQ(files_.Delete(kName), Failure::kNone);
  // Delete ends the abandoned hand-off too, so the next Create starts afresh.
  EXPECT_FALSE(files_.TurnGivenUp());
  EXPECT_EQ(ReadFile(kName), "THEIRS\r\n");
  // The Break was the wait's; none is left for the next prompt.
  EXPECT_FALSE(TakeInterrupt());
  int status = 0;
  ASSERT_EQ(waitpid(breaker, &status, 0), breaker);
  close(held);
}

// A umask without the owner's write bit leaves the speech file read-only
// as soon as it is created; the program still deletes its own file, but not
// a read-only one that took its place.
class ReadOnlyUmaskTest : public PosixFileSystemTest {
 protected:
  // 0777 & ~0277 is 0500, so no write bit survives. The fixture's members are built before SetUp
  // runs, so dir_ is made under the normal mask.
  void SetUp() override { saved_ = umask(0277); }
  void TearDown() override {
    // The mask belongs to the whole process and would otherwise carry over into later tests.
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
  // The name still matches the record but the file behind it is another one, so a match by name is
  // not enough to delete it.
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
  // The failure is reported, yet the record is cleared, since there is nothing left to remove on
  // the way out.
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
  // Same name as the recorded file, but now a link; neither it nor its target may go.
  ASSERT_EQ(symlink("target", kName), 0);
  RemoveLeftoverFile();
  EXPECT_TRUE(Exists(kName));
  EXPECT_EQ(ReadFile("target"), "precious");
}

}  // namespace
}  // namespace morvelin
