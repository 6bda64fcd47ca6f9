#include "platform/posix/job_control.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

namespace morvelin {
namespace {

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

void SleepMs(int ms) {
  timespec delay = {0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

}  // namespace

// A terminal the program reads in its own line mode, or only writes to, is
// handed over too: a child left in the background of it would be stopped
// the moment it set its modes.
int TerminalToHandOver(const TerminalMode* mode) {
  if (mode != nullptr) return mode->IsForeground() ? mode->fd() : -1;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (isatty(fd) != 1) continue;
    const pid_t foreground = tcgetpgrp(fd);
    return foreground > 0 && foreground == getpgrp() ? fd : -1;
  }
  return -1;
}

// The program's own group is not the foreground one when it takes the
// terminal back, so SIGTTOU, which would stop it, is held meanwhile.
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

void NoteReaderStarted(pid_t child, int terminal) {
  reader_terminal = terminal;
  reader_running = 1;
  reader_group = child;
}

// The wait lets SIGINT through (the handler passes it on) and holds
// SIGTTOU. A stop of the child's group is the job's stop: the program takes
// the terminal back and stops itself; once continued, it continues the
// group and hands it the terminal again.
void FollowReader(pid_t child, int terminal) {
  if (terminal >= 0) HandTerminalTo(terminal, child);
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

}  // namespace morvelin
