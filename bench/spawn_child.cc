#include "bench/spawn_child.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace morvelin {
namespace {

bool WaitFor(pid_t child) {
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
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
  pid_t child = -1;
  switch (method) {
    case SpawnMethod::kPosixSpawn: {
      int error = posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ);
      if (error != 0) {
        errno = error;
        return false;
      }
      break;
    }
    case SpawnMethod::kVfork:
      child = vfork();
      if (child == 0) {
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

}  // namespace morvelin
