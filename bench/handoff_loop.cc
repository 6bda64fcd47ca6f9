// The floor of the speech hand-off: for every line on standard input, write
// the line reversed plus CR LF to MORVELIN.TMP, run "/bin/sh -c READTEMP.BAT",
// wait for it and delete the file. Nothing is printed.
//
// Usage: handoff_loop METHOD [PROGRAM | --direct] < phrases
//   METHOD is posix_spawn, vfork or fork: how the child is started.
//   PROGRAM, a path, is run without arguments instead of the shell, to time
//   the start of a child apart from the shell's own work.
//   --direct runs READTEMP.BAT found on PATH itself, with no shell started
//   in front of it (a script without "#!" runs as "/bin/sh SCRIPT").

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bench/spawn_child.h"

namespace morvelin {
namespace {

constexpr char kSpeechFile[] = "MORVELIN.TMP";

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool HandOff(const char* text, size_t size, SpawnMethod method,
             char* const child_argv[], bool direct) {
  int fd = open(kSpeechFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = WriteAll(fd, text, size) && WriteAll(fd, "\r\n", 2);
  bool closed = close(fd) == 0;
  bool ran = direct ? RunScriptFromPathAndWait(method, "READTEMP.BAT")
                    : RunAndWait(method, child_argv);
  bool deleted = unlink(kSpeechFile) == 0;
  return written && closed && ran && deleted;
}

int Main(int argc, char** argv) {
  SpawnMethod method;
  if (argc < 2 || argc > 3 || !ParseSpawnMethod(argv[1], &method)) {
    std::fprintf(stderr,
                 "usage: handoff_loop posix_spawn|vfork|fork "
                 "[PROGRAM | --direct]\n");
    return 2;
  }
  const bool direct = argc == 3 && std::strcmp(argv[2], "--direct") == 0;
  char* shell_argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                        const_cast<char*>("READTEMP.BAT"), nullptr};
  char* program_argv[] = {argc == 3 ? argv[2] : nullptr, nullptr};
  char* const* child_argv = argc == 3 ? program_argv : shell_argv;
  char line[1024];
  char reversed[1024];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    size_t size = std::strcspn(line, "\r\n");
    for (size_t i = 0; i < size; ++i) reversed[i] = line[size - 1 - i];
    if (!HandOff(reversed, size, method, child_argv, direct)) {
      std::perror("handoff_loop");
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace morvelin

int main(int argc, char** argv) { return morvelin::Main(argc, argv); }
