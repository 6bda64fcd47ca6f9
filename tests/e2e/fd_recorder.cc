// Stands in for the command interpreter where the program has no file
// descriptor to spare: statically linked, so no loader opens a library, and
// it opens nothing itself. Reports each run on standard error as
// "recorder ran:" and its arguments.
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool WriteAll(const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(STDERR_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool ok = WriteAll("recorder ran:", 13);
  for (int i = 1; i < argc && ok; ++i) {
    ok = WriteAll(" ", 1) && WriteAll(argv[i], std::strlen(argv[i]));
  }
  ok = ok && WriteAll("\n", 1);
  return ok ? 0 : 1;
}
