#include "platform/posix/child_program.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/end_of_run_notes.h"
#include "platform/posix/failure.h"
#include "platform/posix/files.h"
#include "platform/posix/signals.h"

extern char** environ;

namespace morvelin {
namespace {

constexpr char kComspecPrefix[] = "COMSPEC=";
constexpr char kScriptShell[] = "/bin/sh";
constexpr char kNoReaderNote[] =
    "no READTEMP.BAT was found on PATH or beside the program, so nothing was "
    "read aloud; put an executable READTEMP.BAT in one of those places";
// How long a reader may take to end after the signal that ends the program
// was passed on to it, before what is left of its group is killed.
constexpr int kReaderGraceMs = 500;
constexpr int kReaderGraceStepMs = 10;

// The running child, for the signal handlers: its pid, which is also its
// process group; whether it runs (not stopped by the program); the
// terminal handed to it, or -1. Written by the main flow with the signals
// that read them able to come at any point, so each is complete alone.
volatile sig_atomic_t reader_group = 0;
volatile sig_atomic_t reader_running = 0;
volatile sig_atomic_t reader_terminal = -1;

void (*after_child_hook)() = nullptr;

std::string program_directory;
bool program_directory_known = false;
std::string program_argv0;

// Makes `group` the terminal's foreground group. The program's own group
// is not the foreground one when it takes the terminal back, so SIGTTOU,
// which would stop it, is held meanwhile. Async-signal-safe.
void HandTerminalTo(int terminal, pid_t group) {
  sigset_t hold;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigset_t saved;
  sigprocmask(SIG_BLOCK, &hold, &saved);
  while (tcsetpgrp(terminal, group) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void SleepMs(int ms) {
  timespec delay = {0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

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
  if (program_argv0.find('/') == std::string::npos) return std::string();
  char resolved[PATH_MAX];
  if (realpath(program_argv0.c_str(), resolved) == nullptr) {
    return std::string();
  }
  return DirectoryOf(resolved);
}

// How the child is started: in a process group of its own (made the
// foreground of `terminal` before it runs), with the signal mask the program
// started with, and with the dispositions as found: handlers fall back to
// their defaults by themselves on exec, and of the signals the program
// ignores itself only those it did not find ignored are reset. A script
// without "#!" is run by /bin/sh when `plain_script_to_shell`. With
// `input_from_null`, the child reads /dev/null instead of the program's
// input, which holds the phrases still to come.
struct ChildStart {
  const char* path;
  char* const* argv;
  bool plain_script_to_shell;
  int terminal;
  const sigset_t* mask;
  bool input_from_null;
};

constexpr char kNullDevice[] = "/dev/null";

#if defined(__linux__)
// vfork and exec: the child borrows the program's memory until its exec,
// so a failed exec is reported here without a pipe (it works with no file
// descriptor to spare), and it costs the least per hand-off: unlike
// posix_spawn in glibc, it touches only the signals the program handles.

[[noreturn]] void BecomeChild(const ChildStart& start, volatile int* error) {
  // Every signal is blocked: no handler of the program may run here, in
  // the program's memory, before its signal is back to its default.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  const sigset_t* handled = HandledSignals();
  const sigset_t* reset = SignalsToResetForChild();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(handled, signal_number) == 1 ||
        sigismember(reset, signal_number) == 1) {
      sigaction(signal_number, &fallback, nullptr);
    }
  }
  setpgid(0, 0);
  // The lowest descriptor free is the one just closed. Failing that, the
  // child runs without an input, which no phrase reaches either.
  if (start.input_from_null) {
    close(STDIN_FILENO);
    open(kNullDevice, O_RDONLY);
  }
  // SIGTTOU is blocked, so this works from the background group it is in.
  if (start.terminal >= 0) tcsetpgrp(start.terminal, getpid());
  sigprocmask(SIG_SETMASK, start.mask, nullptr);
  execve(start.path, start.argv, environ);
  if (errno == ENOEXEC && start.plain_script_to_shell) {
    char* shell_argv[] = {const_cast<char*>("sh"),
                          const_cast<char*>(start.path), nullptr};
    execve(kScriptShell, shell_argv, environ);
  }
  *error = errno;
  _exit(127);
}

int Spawn(const ChildStart& start, pid_t* child) {
  sigset_t all;
  sigfillset(&all);
  sigset_t saved;
  sigprocmask(SIG_BLOCK, &all, &saved);
  ChildStart with_mask = start;
  if (with_mask.mask == nullptr) with_mask.mask = &saved;
  volatile int error = 0;
  const pid_t started = vfork();
  if (started == 0) BecomeChild(with_mask, &error);
  const int fork_error = started < 0 ? errno : 0;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (started < 0) return fork_error;
  if (error != 0) {
    // The child made its group the terminal's foreground before its exec
    // failed: the terminal is the program's again, or its next read would
    // fail as a read from the background. Asked before the child is
    // reaped, while its number is still its own.
    if (start.terminal >= 0 && tcgetpgrp(start.terminal) == started) {
      HandTerminalTo(start.terminal, getpgrp());
    }
    while (waitpid(started, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
  }
  *child = started;
  return 0;
}

#else
// posix_spawn: where the C library reports a failed exec here rather than
// as the child's exit status (glibc, macOS).

int SpawnOnce(const ChildStart& start, const char* path, char* const argv[],
              pid_t* child) {
  posix_spawnattr_t attributes;
  int error = posix_spawnattr_init(&attributes);
  if (error != 0) return error;
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF;
  error = posix_spawnattr_setpgroup(&attributes, 0);
  if (error == 0) {
    error =
        posix_spawnattr_setsigdefault(&attributes, SignalsToResetForChild());
  }
  if (error == 0 && start.mask != nullptr) {
    error = posix_spawnattr_setsigmask(&attributes, start.mask);
    flags |= POSIX_SPAWN_SETSIGMASK;
  }
  if (error == 0) error = posix_spawnattr_setflags(&attributes, flags);
  posix_spawn_file_actions_t actions;
  const bool actions_made =
      error == 0 && posix_spawn_file_actions_init(&actions) == 0;
  if (actions_made && start.input_from_null) {
    error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO,
                                             kNullDevice, O_RDONLY, 0);
  }
  if (error == 0) {
    error = posix_spawn(child, path, actions_made ? &actions : nullptr,
                        &attributes, argv, environ);
  }
  if (actions_made) posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

int Spawn(const ChildStart& start, pid_t* child) {
  int error = SpawnOnce(start, start.path, start.argv, child);
  if (error == ENOEXEC && start.plain_script_to_shell) {
    char* shell_argv[] = {const_cast<char*>("sh"),
                          const_cast<char*>(start.path), nullptr};
    error = SpawnOnce(start, kScriptShell, shell_argv, child);
  }
  return error;
}
#endif

// Waits until `child` ends, with SIGINT let through (the handler passes it
// on) and SIGTTOU held. A stop of the child's group is the job's stop: the
// program takes the terminal back and stops itself; once continued, it
// continues the group and hands it the terminal again.
void FollowChild(pid_t child, int terminal) {
  sigset_t waiting;
  sigprocmask(SIG_SETMASK, nullptr, &waiting);
  sigset_t saved = waiting;
  sigdelset(&waiting, SIGINT);
  sigaddset(&waiting, SIGTTOU);
  sigprocmask(SIG_SETMASK, &waiting, nullptr);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WUNTRACED);
    if (ended < 0) {
      if (errno == EINTR) continue;
      break;  // ECHILD: SIGCHLD ignored, the child reaped by the system
    }
    if (!WIFSTOPPED(status)) break;
    reader_running = 0;
    if (terminal >= 0) HandTerminalTo(terminal, getpgrp());
    raise(SIGTSTP);
    // Continued (or never stopped, in an orphaned process group).
    if (terminal >= 0) HandTerminalTo(terminal, child);
    kill(-child, SIGCONT);
    reader_running = 1;
  }
  sigaddset(&waiting, SIGINT);
  sigprocmask(SIG_SETMASK, &waiting, nullptr);
  reader_running = 0;
  reader_group = 0;
  reader_terminal = -1;
  // Taken back only from the child: a program stopped by SIGSTOP meanwhile
  // has lost it to the shell, and stops again when it sets it as its own
  // in the background.
  if (terminal >= 0 && tcgetpgrp(terminal) == child) {
    HandTerminalTo(terminal, getpgrp());
  }
  sigprocmask(SIG_SETMASK, &saved, nullptr);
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
  if (program_directory_in != nullptr && program_directory_in[0] != '\0') {
    std::string candidate = program_directory_in;
    candidate += '/';
    candidate += name;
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

void SetAfterChildHook(void (*hook)()) { after_child_hook = hook; }

bool PassInterruptToReader() {
  const pid_t group = reader_group;
  if (group <= 0) return false;
  const int saved_errno = errno;
  kill(-group, SIGINT);
  errno = saved_errno;
  return true;
}

bool StopReaderForProgram() {
  const pid_t group = reader_group;
  if (group <= 0 || !reader_running) return false;
  const int saved_errno = errno;
  // SIGSTOP rather than SIGTSTP: the script cannot refuse it, so the wait
  // is sure to see the stop it follows.
  kill(-group, SIGSTOP);
  errno = saved_errno;
  return true;
}

void EndReaderBeforeExit(int signal_number) {
  const pid_t group = reader_group;
  if (group <= 0) return;
  const int saved_errno = errno;
  reader_group = 0;
  // Only a terminal the reader holds is taken back: stopped, the program
  // and the reader have left it to the shell, which would be stopped if
  // its terminal were taken from it.
  const int terminal = reader_terminal;
  const bool reader_holds_terminal =
      terminal >= 0 && tcgetpgrp(terminal) == group;
  kill(-group, signal_number);
  kill(-group, SIGCONT);
  bool gone = false;
  for (int waited = 0; waited < kReaderGraceMs && !gone;
       waited += kReaderGraceStepMs) {
    // The child itself stays in its group as a zombie until it is reaped.
    waitpid(group, nullptr, WNOHANG);
    gone = kill(-group, 0) != 0 && errno == ESRCH;
    if (!gone) SleepMs(kReaderGraceStepMs);
  }
  if (!gone) {
    kill(-group, SIGKILL);
    waitpid(group, nullptr, WNOHANG);
  }
  if (reader_holds_terminal) HandTerminalTo(terminal, getpgrp());
  errno = saved_errno;
}

namespace {

// The terminal whose foreground the child gets while it runs, or -1. Only
// a program in the foreground hands it over: one started in the background
// leaves it to whoever has it. A terminal the program reads in its own
// line mode, or only writes to, is handed over too: a child left in the
// background of it would be stopped the moment it set its modes.
int TerminalToHandOver(const TerminalMode* mode) {
  if (mode != nullptr) return mode->IsForeground() ? mode->fd() : -1;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (isatty(fd) != 1) continue;
    const pid_t foreground = tcgetpgrp(fd);
    return foreground > 0 && foreground == getpgrp() ? fd : -1;
  }
  return -1;
}

}  // namespace

int ChildProgram::RunAndWait(const char* path, char* const argv[],
                             bool plain_script_to_shell) {
  const int terminal = TerminalToHandOver(mode_);
  if (mode_ != nullptr) mode_->EnterChildMode();
  // A signal that comes before the handlers know the child would leave it
  // running: held until they do (the faults of the program itself aside).
  sigset_t held;
  sigfillset(&held);
  for (int fault :
       {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigdelset(&held, fault);
  }
  sigset_t saved;
  sigprocmask(SIG_BLOCK, &held, &saved);
  pid_t child = 0;
  // SIGINT is not blocked for the child as it is for the program between
  // its waits.
  // A terminal stays the child's: keys typed meanwhile are type-ahead for
  // the program, and the reader may need the terminal.
  const ChildStart start = {path,
                            argv,
                            plain_script_to_shell,
                            terminal,
                            StartingSignalMask(),
                            isatty(STDIN_FILENO) != 1};
  const int error = Spawn(start, &child);
  if (error == 0) {
    reader_terminal = terminal;
    reader_running = 1;
    reader_group = child;
  }
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (error == 0) {
    if (terminal >= 0) HandTerminalTo(terminal, child);
    FollowChild(child, terminal);
  }
  if (after_child_hook != nullptr) after_child_hook();
  // TCSANOW: keys typed while the child ran stay for the keyboard. Tried
  // twice; a terminal that still refuses raw mode (gone, say) is left as
  // it is: a hangup ends the input, and a terminal that is still there
  // delivers whole lines, and Ctrl-C as SIGINT, so the dialogue goes on.
  if (mode_ != nullptr && !mode_->EnterRaw()) mode_->EnterRaw();
  // Stopped and continued meanwhile (SIGSTOP): the screen repaints before
  // it asks where the child left the cursor, as the shell has written since.
  LetPendingContinueIn();
  // A Ctrl-C typed as the child ended was meant for it, not a Break.
  DiscardPendingInterrupt();
  return error;
}

Failure ChildProgram::RunScript(const char* script_name) {
  if (files_ != nullptr && files_->TurnGivenUp()) return Failure::kNone;
  const char* comspec = FindComspec(environ);
  if (comspec != nullptr) {
    char* argv[] = {const_cast<char*>(comspec), const_cast<char*>("/C"),
                    const_cast<char*>(script_name), nullptr};
    return FailureFromErrno(RunAndWait(comspec, argv, false),
                            SystemStep::kSpawn);
  }
  std::string script;
  if (!FindReaderScript(script_name, getenv("PATH"), ProgramDirectory().c_str(),
                        &script)) {
    AddEndOfRunNote(kNoReaderNote);
    return Failure::kNone;
  }
  char* argv[] = {const_cast<char*>(script_name), nullptr};
  const int error = RunAndWait(script.c_str(), argv, true);
  // Gone between the look-up and the start: as if it had not been there.
  if (error == ENOENT && !IsExecutableFile(script)) {
    AddEndOfRunNote(kNoReaderNote);
    return Failure::kNone;
  }
  return FailureFromErrno(error, SystemStep::kSpawn);
}

}  // namespace morvelin
