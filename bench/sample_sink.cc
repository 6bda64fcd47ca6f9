// Stands in for the sound device: takes the samples a speech engine makes and
// records when the first of them arrived. Built static, so that it adds as
// little as possible to the time it measures.
//
// Put on PATH under the engine's name (espeak-ng), it runs the real engine
// named by MORVELIN_BENCH_ENGINE with the same arguments plus --stdout, and
// reads the samples from a pipe. Without MORVELIN_BENCH_ENGINE it reads the
// samples from standard input (the end of a pipeline).
//
// For every run it appends one line to the file named by
// MORVELIN_BENCH_SAMPLES_LOG: the CLOCK_MONOTONIC nanoseconds when it
// started and when the first byte of samples arrived (-1 when none came).
// Its exit status is the engine's.
//
// A sound server keeps its device, and so this sink, open from one text to
// the next. With MORVELIN_BENCH_SAMPLES_GAP_MS set, reading standard input,
// the sink appends a line "-1 TIME" as soon as samples arrive after at
// least that many milliseconds without any: the first samples of a text.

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

long long NanosecondsNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Reads fd to its end; the time of the first byte, or -1.
long long DrainStampingFirstByte(int fd) {
  long long first = -1;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (got == 0) break;
    if (first < 0) first = NanosecondsNow();
  }
  return first;
}

bool Record(long long started, long long first) {
  const char* log = std::getenv("MORVELIN_BENCH_SAMPLES_LOG");
  if (log == nullptr) return true;
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  char line[64];
  int size = std::snprintf(line, sizeof line, "%lld %lld\n", started, first);
  bool written = write(fd, line, static_cast<size_t>(size)) == size;
  return close(fd) == 0 && written;
}

// Reads fd to its end, recording every arrival after a silence of at least
// gap_ns as the first samples of a text.
bool DrainRecordingEachText(int fd, long long gap_ns) {
  long long last = -1;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    const long long now = NanosecondsNow();
    if ((last < 0 || now - last >= gap_ns) && !Record(-1, now)) return false;
    last = now;
  }
}

// Runs the engine with argv[1..] and --stdout; its exit status, or -1.
int RunEngine(const char* engine, int argc, char** argv, long long* first) {
  char* engine_argv[64];
  if (argc + 2 > 64) return -1;
  engine_argv[0] = const_cast<char*>(engine);
  for (int i = 1; i < argc; ++i) engine_argv[i] = argv[i];
  engine_argv[argc] = const_cast<char*>("--stdout");
  engine_argv[argc + 1] = nullptr;
  int samples[2];
  if (pipe2(samples, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, samples[1], 1) != 0) {
    return -1;
  }
  pid_t child;
  int error =
      posix_spawn(&child, engine, &actions, nullptr, engine_argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(samples[1]);
  if (error != 0) {
    close(samples[0]);
    return -1;
  }
  *first = DrainStampingFirstByte(samples[0]);
  close(samples[0]);
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Main(int argc, char** argv) {
  const long long started = NanosecondsNow();
  long long first = -1;
  int status = 0;
  const char* engine = std::getenv("MORVELIN_BENCH_ENGINE");
  const char* gap_ms = std::getenv("MORVELIN_BENCH_SAMPLES_GAP_MS");
  if (gap_ms != nullptr && *gap_ms != '\0') {
    if (DrainRecordingEachText(0, std::atoll(gap_ms) * 1000000LL)) return 0;
    std::perror("sample_sink");
    return 1;
  }
  if (engine != nullptr && *engine != '\0') {
    status = RunEngine(engine, argc, argv, &first);
    if (status < 0) {
      std::perror("sample_sink");
      status = 1;
    }
  } else {
    first = DrainStampingFirstByte(0);
  }
  if (!Record(started, first)) {
    std::perror("sample_sink");
    return 1;
  }
  return status;
}

}  // namespace
}  // namespace morvelin

int main(int argc, char** argv) { return morvelin::Main(argc, argv); }
