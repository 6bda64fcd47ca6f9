/*
 * Finds the script a reader is started from, and the directory the running program lives in. The
 * two halves meet only through the caller: the search takes its directories as arguments and
 * touches no shared state, while the program's directory is worked out once and kept in file-level
 * variables. It has to be recorded before the current directory changes, since a relative argv0 is
 * resolved against that.
 */
#include "platform/posix/reader_lookup.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>

namespace morvelin {
namespace {

std::string program_directory;
// Kept apart from the string because empty is a valid answer: a failed lookup is not repeated.
bool program_directory_known = false;
std::string program_argv0;

// Cuts at the last slash: "/usr/bin/x" gives "/usr/bin", "/x" gives "/", and a bare "x" gives an
// empty string.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FindProgramDirectory() {
  char target[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
  if (length > 0) {
    const std::string path(target, static_cast<size_t>(length));
    // A program replaced (by a rebuild, say) while it runs: its directory
    // is still the one it was started from.
    constexpr char kDeleted[] = " (deleted)";
    const size_t deleted = sizeof kDeleted - 1;
    if (path[0] == '/') {
      if (path.size() > deleted &&
          path.compare(path.size() - deleted, deleted, kDeleted) == 0) {
        return DirectoryOf(path.substr(0, path.size() - deleted));
      }
      return DirectoryOf(path);
    }
  }
  // Without a slash the name was not given as a path, and realpath would wrongly look for it in
  // the current directory.
  if (program_argv0.find('/') == std::string::npos) return std::string();
  char resolved[PATH_MAX];
  if (realpath(program_argv0.c_str(), resolved) == nullptr) {
    return std::string();
  }
  return DirectoryOf(resolved);
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  // The regular-file test is needed because directories usually carry execute permission too. stat
  // follows symbolic links, so a link to a script passes.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

bool FindReaderScript(const char* name, const char* path_variable,
                      const char* program_directory_in, std::string* found) {
  if (path_variable != nullptr) {
    const char* entry = path_variable;
    for (;;) {
      const char* end = strchr(entry, ':');
      const size_t length =
          end != nullptr ? static_cast<size_t>(end - entry) : strlen(entry);
      if (length > 0 && entry[0] == '/') {
        std::string candidate(entry, length);
        candidate += '/';
        candidate += name;
        if (IsExecutableFile(candidate)) {
          *found = candidate;
          return true;
        }
      }
      if (end == nullptr) break;
      entry = end + 1;
    }
  }
  if (program_directory_in == nullptr || program_directory_in[0] == '\0') {
    return false;
  }
  // Beside the program, as in the build; then where an installation keeps
  // its helper programs, ../libexec/morvelin from the program's directory.
  // The parent is taken by name, which is its real one: the program's
  // directory has no symbolic link in it.
  const std::string beside = program_directory_in;
  std::string parent = DirectoryOf(beside);
  // Avoids a double slash: "/bin" leads to "/libexec/morvelin", "/usr/bin" to
  // "/usr/libexec/morvelin".
  if (parent == "/") parent.clear();
  // A relative "bin" has an empty parent by name, which would point at the root, so ".." is used
  // instead.
  const std::string libexec = beside[0] == '/'
                                  ? parent + "/libexec/morvelin"
                                  : beside + "/../libexec/morvelin";
  for (const std::string& directory : {beside, libexec}) {
    const std::string candidate = directory + '/' + name;
    if (IsExecutableFile(candidate)) {
      *found = candidate;
      return true;
    }
  }
  return false;
}

void RememberProgramDirectory(const char* argv0) {
  program_argv0 = argv0 != nullptr ? argv0 : "";
  program_directory = FindProgramDirectory();
  program_directory_known = true;
}

const std::string& ProgramDirectory() {
  if (!program_directory_known) RememberProgramDirectory(nullptr);
  return program_directory;
}

}  // namespace morvelin
