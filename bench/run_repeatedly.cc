// Starts a program COUNT times one after the other, standard input from the
// file INPUT and output to /dev/null, and prints the seconds it all took.
//
// Usage: run_repeatedly COUNT INPUT PROGRAM [ARGUMENT...]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace morvelin {
namespace {

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

bool RunOnce(char** argv, const posix_spawn_file_actions_t* actions) {
  pid_t child;
  int error = posix_spawn(&child, argv[0], actions, nullptr, argv, environ);
  if (error != 0) {
    errno = error;
    return false;
  }
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

int Main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: run_repeatedly COUNT INPUT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  long count = std::strtol(argv[1], nullptr, 10);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0 ||
      posix_spawn_file_actions_addopen(&actions, 0, argv[2], O_RDONLY, 0) !=
          0 ||
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) !=
          0 ||
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) !=
          0) {
    std::perror("run_repeatedly");
    return 1;
  }
  double start = Now();
  for (long i = 0; i < count; ++i) {
    if (!RunOnce(argv + 3, &actions)) {
      std::perror("run_repeatedly");
      return 1;
    }
  }
  std::printf("%.9f\n", Now() - start);
  posix_spawn_file_actions_destroy(&actions);
  return 0;
}

}  // namespace
}  // namespace morvelin

int main(int argc, char** argv) { return morvelin::Main(argc, argv); }
