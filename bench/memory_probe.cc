// Stands in for the command interpreter (COMSPEC) and records the peak
// resident memory of the program that started it: appends the parent's
// VmHWM line from /proc to the file named by MORVELIN_BENCH_PROBE_LOG.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  const char* log = std::getenv("MORVELIN_BENCH_PROBE_LOG");
  if (log == nullptr) return 2;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status",
                static_cast<int>(getppid()));
  std::FILE* status = std::fopen(path, "r");
  if (status == nullptr) return 1;
  char line[256];
  long peak_kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) peak_kib = std::atol(line + 6);
  }
  std::fclose(status);
  std::FILE* out = std::fopen(log, "a");
  if (out == nullptr) return 1;
  std::fprintf(out, "%ld\n", peak_kib);
  return std::fclose(out) == 0 ? 0 : 1;
}
