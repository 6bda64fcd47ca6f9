#include "platform/posix/child_program.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/end_of_run_notes.h"
#include "platform/posix/failure.h"
#include "platform/posix/files.h"
#include "platform/posix/job_control.h"
#include "platform/posix/reader_lookup.h"
#include "platform/posix/signals.h"

extern char** environ;

namespace morvelin {
namespace {

constexpr char kComspecPrefix[] = "COMSPEC=";
constexpr char kScriptShell[] = "/bin/sh";
constexpr char kNoReaderNote[] =
    "no READTEMP.BAT was found on PATH or beside the program, so nothing was "
    "read aloud; put an executable READTEMP.BAT in one of those places";

void (*after_child_hook)() = nullptr;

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

void SetAfterChildHook(void (*hook)()) { after_child_hook = hook; }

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
  if (error == 0) NoteReaderStarted(child, terminal);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (error == 0) FollowReader(child, terminal);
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
