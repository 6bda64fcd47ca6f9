/*
 * Starts a child by posix_spawn, vfork or fork and blocks until it has ended. Both public ways to
 * run one share the same start and wait; the PATH variant first searches for an executable file.
 * The child's exit status is collected but dropped, so the result only tells whether starting and
 * waiting worked.
 */
#include "bench/spawn_child.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace morvelin {
namespace {

bool WaitFor(pid_t child) {
  int status;
  while (waitpid(child, &status, 0) < 0) {
    // A signal can interrupt waitpid while the child still runs, so EINTR waits again.
    if (errno != EINTR) return false;
  }
  return true;
}

// As RunAndWait; a failed posix_spawn leaves its error in *spawn_error (the
// other methods cannot tell it apart from the child's exit status).
bool SpawnAndWait(SpawnMethod method, char* const argv[], int* spawn_error) {
  pid_t child = -1;
  switch (method) {
    case SpawnMethod::kPosixSpawn: {
      int error = posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ);
      if (error != 0) {
        // posix_spawn returns its error instead of promising to set errno, so it is copied there
        // for callers that use perror.
        errno = *spawn_error = error;
        return false;
      }
      break;
    }
    case SpawnMethod::kVfork:
      child = vfork();
      if (child == 0) {
        // After vfork the child borrows the parent's memory, so it goes straight to execve, or to
        // _exit, which runs no exit handlers and flushes no stdio buffers.
        execve(argv[0], argv, environ);
        _exit(127);
      }
      break;
    case SpawnMethod::kFork:
      child = fork();
      if (child == 0) {
        execve(argv[0], argv, environ);
        _exit(127);
      }
      break;
  }
  if (child < 0) return false;
  return WaitFor(child);
}

}  // namespace

bool ParseSpawnMethod(const char* name, SpawnMethod* method) {
  if (std::strcmp(name, "posix_spawn") == 0) {
    *method = SpawnMethod::kPosixSpawn;
  } else if (std::strcmp(name, "vfork") == 0) {
    *method = SpawnMethod::kVfork;
  } else if (std::strcmp(name, "fork") == 0) {
    *method = SpawnMethod::kFork;
  } else {
    return false;
  }
  return true;
}

bool RunAndWait(SpawnMethod method, char* const argv[]) {
  int error = 0;
  return SpawnAndWait(method, argv, &error);
}

bool RunScriptFromPathAndWait(SpawnMethod method, const char* name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string script = folders.substr(start, end - start);
    // An empty entry means the current directory: "a::b" is searched as a, . and b, after which
    // start is 5, past the size of 4, and the loop ends.
    script = (script.empty() ? std::string(".") : script) + "/" + name;
    start = end + 1;
    if (access(script.c_str(), X_OK) != 0) continue;
    char* argv[] = {const_cast<char*>(script.c_str()), nullptr};
    int error = 0;
    if (SpawnAndWait(method, argv, &error)) return true;
    if (error != ENOEXEC) return false;
    char* shell_argv[] = {const_cast<char*>("/bin/sh"),
                          const_cast<char*>(script.c_str()), nullptr};
    return RunAndWait(method, shell_argv);
  }
  return true;
}

}  // namespace morvelin
