#include "platform/posix/child_program.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/errno_failure.h"
#include "platform/posix/signals.h"

extern char** environ;

namespace morvelin {
namespace {

constexpr char kComspecPrefix[] = "COMSPEC=";
constexpr char kDefaultShell[] = "/bin/sh";

// SIGINT and SIGQUIT ignored for as long as it lives, as system() does
// while its child runs; the previous handling comes back afterwards.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_int_ok_ = sigaction(SIGINT, &ignore, &saved_int_) == 0;
    saved_quit_ok_ = sigaction(SIGQUIT, &ignore, &saved_quit_) == 0;
  }
  ~IgnoredInterrupts() {
    // SIGINT is blocked outside the keyboard's waits, so one that came
    // while ignored is still pending; ignoring it once more discards it.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, nullptr);
    if (saved_int_ok_) sigaction(SIGINT, &saved_int_, nullptr);
    if (saved_quit_ok_) sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

 private:
  struct sigaction saved_int_ = {};
  struct sigaction saved_quit_ = {};
  bool saved_int_ok_ = false;
  bool saved_quit_ok_ = false;
};

// posix_spawn rather than fork and exec: glibc starts the child with
// clone(CLONE_VFORK) and reports a failed exec without needing a pipe, so
// it works even when the program has no file descriptor to spare, and on
// glibc and macOS a program that cannot be run is reported here rather
// than as the child's exit status.
int Spawn(const char* path, char* const argv[], pid_t* child) {
  posix_spawnattr_t attributes;
  int error = posix_spawnattr_init(&attributes);
  if (error != 0) return error;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  // The child starts with the signals the program started with: SIGINT is
  // not blocked for it as it is for the program between its waits.
  const sigset_t* starting_mask = StartingSignalMask();
  if (error == 0 && starting_mask != nullptr) {
    error = posix_spawnattr_setsigmask(&attributes, starting_mask);
    flags |= POSIX_SPAWN_SETSIGMASK;
  }
  if (error == 0) error = posix_spawnattr_setflags(&attributes, flags);
  if (error == 0) {
    error = posix_spawn(child, path, nullptr, &attributes, argv, environ);
  }
  posix_spawnattr_destroy(&attributes);
  return error;
}

void WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

const char* FindComspec(char* const* environment) {
  if (environment == nullptr) return nullptr;
  const size_t prefix_length = sizeof kComspecPrefix - 1;
  for (char* const* entry = environment; *entry != nullptr; ++entry) {
    if (strncmp(*entry, kComspecPrefix, prefix_length) == 0) {
      return *entry + prefix_length;
    }
  }
  return nullptr;
}

Failure PosixCommandInterpreter::RunScript(const char* script_name) {
  const char* comspec = FindComspec(environ);
  const char* path = comspec != nullptr ? comspec : kDefaultShell;
  char* argv[4];
  argv[0] = const_cast<char*>(comspec != nullptr ? comspec : "sh");
  argv[1] = const_cast<char*>(comspec != nullptr ? "/C" : "-c");
  argv[2] = const_cast<char*>(script_name);
  argv[3] = nullptr;

  int error;
  {
    // Ignored before the terminal is cooked and until it is raw again, so a
    // Ctrl-C meant for the child never reaches the program.
    IgnoredInterrupts ignored;
    if (mode_ != nullptr) mode_->RestoreOriginal();
    pid_t child = 0;
    error = Spawn(path, argv, &child);
    if (error == 0) WaitFor(child);
    // TCSANOW: keys typed while the child ran stay for the keyboard. Tried
    // twice; a terminal that still refuses raw mode (gone, say) is left as
    // it is: a hangup ends the input, and a terminal that is still there
    // delivers whole lines, and Ctrl-C as SIGINT, so the dialogue goes on.
    if (mode_ != nullptr && !mode_->EnterRaw()) mode_->EnterRaw();
  }
  return FailureFromErrno(error, SystemStep::kSpawn);
}

}  // namespace morvelin
