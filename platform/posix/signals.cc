#include "platform/posix/signals.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/common/write_all.h"
#include "platform/posix/vt.h"

namespace morvelin {
namespace {

SignalHooks hooks = {};

// Break from outside.
volatile sig_atomic_t interrupted = 0;
bool interrupt_flag_installed = false;
sigset_t starting_mask;
sigset_t waiting_mask;
// Every signal given a handler here (a static sigset_t starts empty).
sigset_t handled_signals;

// While a reader runs, a SIGINT is meant for it, as a Ctrl-C typed then is.
void OnInterrupt(int) {
  if (hooks.pass_interrupt != nullptr && hooks.pass_interrupt()) return;
  interrupted = 1;
}

// The way out, and stop and continue.
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL,  SIGABRT};
// The other signals whose default action ends the program. Unlike those
// above, one that the program was started with ignored stays ignored, and
// so reaches a child program ignored too.
constexpr int kOtherEndingSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGTRAP, SIGSYS,
#if defined(SIGPOLL)
    SIGPOLL,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
};
// Whether the program found SIGXFSZ ignored: a child then gets it ignored
// as well, and otherwise with its default action back.
bool file_size_signal_found_ignored = false;
sigset_t reset_for_child;

// Built before any handler is installed, so a handler only copies bytes out.
char restore_sequences[128];
size_t restore_length = 0;
int screen_descriptor = -1;
int settings_descriptor = -1;
bool have_original = false;
termios original_settings;
volatile sig_atomic_t continued = 0;
// The settings the program last gave the terminal (raw, or the child's
// mode around a child), for a continue that no stop of ours came before.
bool have_in_use = false;
termios settings_in_use;

void RestoreSettingsAndLook() {
  if (screen_descriptor >= 0) {
    WriteAll(screen_descriptor, restore_sequences, restore_length);
  }
  // A terminal that another group holds is the shell's again, in the
  // settings it has chosen since the program stopped and gave them back.
  if (have_original) {
    const pid_t holder = tcgetpgrp(settings_descriptor);
    if (holder <= 0 || holder == getpgrp()) {
      tcsetattr(settings_descriptor, TCSANOW, &original_settings);
    }
  }
}

void RestoreFromAnywhere() {
  RestoreSettingsAndLook();
  if (hooks.remove_leftover_file != nullptr) hooks.remove_leftover_file();
}

void LetEndingSignalsThrough(sigset_t* mask);

void DiscardPending(int signal_number) {
  // Ignoring a pending signal discards it.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction ours;
  if (sigaction(signal_number, &ignore, &ours) == 0) {
    sigaction(signal_number, &ours, nullptr);
  }
}

// Gives the terminal `settings` again after a continue. Continued in the
// background (`bg`), the terminal is still the shell's: with SIGTTOU let
// through, taking it back stops the program again, as it stops any job
// that needs the terminal, until `fg` hands it over; the shell's screen is
// not drawn on meanwhile. A signal that ends the program (`kill %1`) gets
// through while it waits so. In an orphaned process group, where nothing
// can stop it, the settings are not set.
void TakeTerminalBack(const termios& settings) {
  sigset_t held;
  sigprocmask(SIG_SETMASK, nullptr, &held);
  sigset_t waiting = held;
  LetEndingSignalsThrough(&waiting);
  sigdelset(&waiting, SIGTTOU);
  sigprocmask(SIG_SETMASK, &waiting, nullptr);
  while (tcsetattr(settings_descriptor, TCSANOW, &settings) != 0 &&
         errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &held, nullptr);
}

void OnStop(int) {
  const int saved_errno = errno;
  // The reader is stopped too; the program follows it as if the terminal
  // had stopped them both, once its wait sees the reader stop.
  if (hooks.stop_reader != nullptr && hooks.stop_reader()) {
    errno = saved_errno;
    return;
  }
  termios at_stop;
  const bool have_at_stop =
      have_original && tcgetattr(settings_descriptor, &at_stop) == 0;
  RestoreSettingsAndLook();
  // SIGTSTP is blocked while this runs: raised again with the default
  // action and then let through, it stops the program right here.
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours;
  const bool saved = sigaction(SIGTSTP, &stop, &ours) == 0;
  raise(SIGTSTP);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  // Continued (or never stopped, in an orphaned process group).
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  if (saved) sigaction(SIGTSTP, &ours, nullptr);
  if (have_at_stop) TakeTerminalBack(at_stop);
  // The continue is dealt with: its handler, which SIGCONT would still
  // run, is for a stop that came without this one (SIGSTOP).
  DiscardPending(SIGCONT);
  continued = 1;
  errno = saved_errno;
}

// A continue after a stop that no handler saw (SIGSTOP, from a debugger or
// `kill -STOP`): the shell may have given the terminal its own settings
// meanwhile. Runs only inside the waits for input, where the settings in
// use are the program's own.
void OnContinue(int) {
  const int saved_errno = errno;
  if (have_in_use) TakeTerminalBack(settings_in_use);
  continued = 1;
  errno = saved_errno;
}

void OnFatalSignal(int signal_number) {
  const int saved_errno = errno;
  // A reader still running ends first, and gives the terminal back.
  if (hooks.end_reader != nullptr) hooks.end_reader(signal_number);
  RestoreFromAnywhere();
  // The signal is blocked while this runs; once the handler returns it is
  // delivered again with the default action, which ends the program (a
  // faulting instruction simply faults again).
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
  errno = saved_errno;
}

// Calls `use` with every signal that ends the program through
// OnFatalSignal, telling whether an inherited SIG_IGN is kept for it.
template <typename Use>
void ForEachEndingSignal(Use use) {
  for (int signal_number : kFatalSignals) use(signal_number, false);
  for (int signal_number : kOtherEndingSignals) use(signal_number, true);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    use(signal_number, true);
  }
}

void LetEndingSignalsThrough(sigset_t* mask) {
  ForEachEndingSignal(
      [mask](int signal_number, bool) { sigdelset(mask, signal_number); });
}

// A handler during which the fatal signals, a stop and a continue wait
// until the terminal is settled, and the terminal may change hands (SIGTTOU
// held). No SA_RESTART: a wait for a key ends, so that the keyboard looks
// at what happened.
struct sigaction WithFatalSignalsHeld(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ForEachEndingSignal([&action](int signal_number, bool) {
    sigaddset(&action.sa_mask, signal_number);
  });
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  sigaddset(&action.sa_mask, SIGTTOU);
  action.sa_flags = 0;
  return action;
}

bool IsIgnored(int signal_number) {
  struct sigaction current = {};
  return sigaction(signal_number, nullptr, &current) == 0 &&
         current.sa_handler == SIG_IGN;
}

}  // namespace

void SetSignalHooks(const SignalHooks& set) { hooks = set; }

bool InstallInterruptFlag() {
  if (interrupt_flag_installed) return true;
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  if (sigprocmask(SIG_BLOCK, &blocked, &starting_mask) != 0) return false;
  waiting_mask = starting_mask;
  sigdelset(&waiting_mask, SIGINT);
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a key returns EINTR and the flag is seen.
  action.sa_flags = 0;
  if (sigaction(SIGINT, &action, nullptr) != 0) {
    sigprocmask(SIG_SETMASK, &starting_mask, nullptr);
    return false;
  }
  sigaddset(&handled_signals, SIGINT);
  interrupt_flag_installed = true;
  return true;
}

bool TakeInterrupt() {
  if (interrupted == 0) return false;
  interrupted = 0;
  return true;
}

void DiscardPendingInterrupt() { DiscardPending(SIGINT); }

const sigset_t* StartingSignalMask() {
  return interrupt_flag_installed ? &starting_mask : nullptr;
}

const sigset_t* WaitingSignalMask() {
  return interrupt_flag_installed ? &waiting_mask : nullptr;
}

void PrepareTerminalRestore(int screen_fd, int settings_fd,
                            const termios* original) {
  std::string sequences;
  AppendTerminalRestore(&sequences);
  restore_length = sequences.size() < sizeof restore_sequences
                       ? sequences.size()
                       : sizeof restore_sequences;
  memcpy(restore_sequences, sequences.data(), restore_length);
  screen_descriptor = screen_fd;
  settings_descriptor = settings_fd;
  have_original = original != nullptr;
  if (original != nullptr) original_settings = *original;
}

bool InstallFatalSignalHandlers() {
  const struct sigaction action = WithFatalSignalsHeld(OnFatalSignal);
  bool all_installed = true;
  ForEachEndingSignal([&](int signal_number, bool keep_ignored) {
    if (keep_ignored && IsIgnored(signal_number)) return;
    if (sigaction(signal_number, &action, nullptr) != 0) {
      all_installed = false;
    } else {
      sigaddset(&handled_signals, signal_number);
    }
  });
  // A file-size limit makes a write fail (EFBIG) instead of ending the
  // program: the hand-off reports it and the dialogue goes on.
  file_size_signal_found_ignored = IsIgnored(SIGXFSZ);
  sigemptyset(&reset_for_child);
  if (!file_size_signal_found_ignored) {
    sigaddset(&reset_for_child, SIGXFSZ);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGXFSZ, &ignore, nullptr) != 0) all_installed = false;
  }
  return all_installed;
}

const sigset_t* SignalsToResetForChild() { return &reset_for_child; }

void RestoreTerminal() { RestoreFromAnywhere(); }

void EndAsHungUp() {
  // Raised while blocked, the signal is delivered once let through.
  raise(SIGHUP);
  sigset_t hangup;
  sigemptyset(&hangup);
  sigaddset(&hangup, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hangup, nullptr);
}

bool InstallStopHandler() {
  const struct sigaction action = WithFatalSignalsHeld(OnStop);
  if (sigaction(SIGTSTP, &action, nullptr) != 0) return false;
  sigaddset(&handled_signals, SIGTSTP);
  // Like SIGINT, SIGCONT's handler runs only inside a wait for input (it
  // continues the program wherever it stopped all the same).
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  if (sigprocmask(SIG_BLOCK, &cont, nullptr) != 0) return false;
  sigdelset(&waiting_mask, SIGCONT);
  const struct sigaction on_continue = WithFatalSignalsHeld(OnContinue);
  if (sigaction(SIGCONT, &on_continue, nullptr) != 0) return false;
  sigaddset(&handled_signals, SIGCONT);
  return true;
}

void LetPendingContinueIn() {
  sigset_t pending;
  if (sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) {
    return;
  }
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  sigprocmask(SIG_UNBLOCK, &cont, nullptr);
  sigprocmask(SIG_BLOCK, &cont, nullptr);
}

void NoteTerminalSettingsInUse(const termios& settings) {
  settings_in_use = settings;
  have_in_use = true;
}

const sigset_t* HandledSignals() { return &handled_signals; }

bool TakeTerminalContinued() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

namespace {

volatile sig_atomic_t resized = 0;

void OnResize(int) { resized = 1; }

}  // namespace

bool InstallResizeFlag() {
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  if (sigprocmask(SIG_BLOCK, &winch, nullptr) != 0) return false;
  sigdelset(&waiting_mask, SIGWINCH);
  struct sigaction action = {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  // A resize interrupts only the waits that let it through, and those
  // are never restarted; anything else it may reach goes on.
  action.sa_flags = SA_RESTART;
  return sigaction(SIGWINCH, &action, nullptr) == 0;
}

bool TakeTerminalResized() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

}  // namespace morvelin
