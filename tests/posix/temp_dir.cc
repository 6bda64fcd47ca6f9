/*
 * Gives a test a scratch directory under TMPDIR or /tmp and makes it the current directory, with
 * helpers to read, write and look for files. The current directory belongs to the whole process,
 * so nested objects must go in reverse order of creation.
 */
#include "tests/posix/temp_dir.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"

namespace morvelin {

TempDir::TempDir() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr) previous_ = cwd;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") +
                        "/morvelin-posix-test-XXXXXX";
  // mkdtemp writes the final name over the X's in place. On failure path_ stays empty, and the
  // destructor then removes nothing.
  if (mkdtemp(&pattern[0]) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  path_ = pattern;
  EXPECT_EQ(chdir(path_.c_str()), 0);
}

TempDir::~TempDir() {
  if (!previous_.empty()) {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
  }
  if (path_.empty()) return;
  // Read-only files and directories inside must not stop the clean-up.
  const std::string command =
      "chmod -R u+w '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void WriteFile(const std::string& path, const std::string& contents, int mode) {
  {
    // The inner scope closes the stream, so the contents are written out before the mode changes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(mode)), 0) << path;
}

bool Exists(const std::string& path) {
  struct stat status;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &status) == 0;
}

}  // namespace morvelin
