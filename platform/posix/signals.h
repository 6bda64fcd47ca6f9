#ifndef MORVELIN_PLATFORM_POSIX_SIGNALS_H_
#define MORVELIN_PLATFORM_POSIX_SIGNALS_H_

#include <signal.h>
#include <termios.h>

namespace morvelin {

// The program's signal handlers and the state they share with the main
// flow. A handler sets a flag, or puts the terminal back with bytes and
// settings prepared before it was installed, or runs a hook below; all of
// it async-signal-safe.

// What the handlers ask of the rest of the program; each may be null. Set
// before the handlers are installed.
struct SignalHooks {
  // SIGINT: true if a reader runs and the signal went to it instead.
  bool (*pass_interrupt)();
  // SIGTSTP: true if a running reader was stopped instead (the program
  // stops when its wait sees the reader stop).
  bool (*stop_reader)();
  // A signal that ends the program, before the terminal is put back.
  void (*end_reader)(int signal_number);
  // Every way out, after the terminal is put back.
  void (*remove_leftover_file)();
};
void SetSignalHooks(const SignalHooks& hooks);

// Break from outside: a SIGINT (in raw mode Ctrl-C is only a key) sets a
// flag. Once installed, SIGINT is blocked except inside a wait for input,
// which lets it through atomically with the wait (WaitingSignalMask), so
// that one cannot slip in between the look at the flag and the wait.
bool InstallInterruptFlag();
// True once per SIGINT received since the last call.
bool TakeInterrupt();
// Drops a SIGINT that is still pending (blocked), without a Break.
void DiscardPendingInterrupt();
// The mask the program started with, for a child; and the mask inside a
// wait for input. Both null before InstallInterruptFlag.
const sigset_t* StartingSignalMask();
const sigset_t* WaitingSignalMask();

// The way out: however the program ends, the terminal gets its original
// settings back, no scroll region, default colours, autowrap on, the cursor
// shown in its normal shape. `screen_fd` receives the sequences (-1: no
// terminal), `settings_fd` gets `original` back (null: not changed). Call
// before changing anything.
void PrepareTerminalRestore(int screen_fd, int settings_fd,
                            const termios* original);
// Every signal whose default action ends the program (SIGINT aside)
// restores, then ends the program by the same signal. Ones found ignored
// stay ignored, except SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the crash
// signals. SIGXFSZ is ignored, so that a file-size limit is a failed write.
bool InstallFatalSignalHandlers();
// What a child gets back with its default action: SIGXFSZ, unless found
// ignored. Empty before InstallFatalSignalHandlers.
const sigset_t* SignalsToResetForChild();
// Every signal a handler here catches: a child started with vfork must
// give each its default action before it lets signals in.
const sigset_t* HandledSignals();
// The normal way out; the screen and the cursor position stay as they are.
void RestoreTerminal();
// A hung-up terminal: the program ends as a SIGHUP ends it. Returns only
// where SIGHUP is ignored without a handler of the program's.
void EndAsHungUp();

// Stop and continue: a SIGTSTP puts the terminal back as for an end (the
// speech file stays) and stops; continued, the terminal gets the settings
// it had at the stop and TakeTerminalContinued tells the screen. A continue
// after SIGSTOP gives the terminal the settings last noted in use. Install
// after PrepareTerminalRestore.
bool InstallStopHandler();
// True once after each continue since the last call.
bool TakeTerminalContinued();
// Runs the handler of a continue that came while SIGCONT was blocked
// (while a child ran), so the screen knows of it before it goes on.
void LetPendingContinueIn();
// The settings the program has just given the terminal.
void NoteTerminalSettingsInUse(const termios& settings);

// A resized terminal: SIGWINCH sets a flag, let through only inside a
// wait for input, as SIGINT is. Install after InstallInterruptFlag.
bool InstallResizeFlag();
// True once after each resize since the last call.
bool TakeTerminalResized();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_SIGNALS_H_
