#ifndef MORVELIN_PLATFORM_POSIX_SIGNALS_H_
#define MORVELIN_PLATFORM_POSIX_SIGNALS_H_

#include <signal.h>
#include <termios.h>

namespace morvelin {

// The program's signal handlers and the state they share with the main
// flow. A handler only sets a flag, or puts the terminal back with bytes and
// settings prepared before it was installed. Besides what is here a handler
// runs WriteAll (write_all.h) and RemoveLeftoverFile (files.h, which keeps
// the record of the program's own file beside the rule for deleting it),
// both async-signal-safe.

// Break from outside: a SIGINT (kill -INT; in raw mode Ctrl-C is only a
// key) counts as Break, except while a reader runs: then it is passed on
// to the reader, as a Ctrl-C typed then reaches it. The handler only sets a
// flag. Once installed, SIGINT is blocked except inside a wait for input
// (WaitForInput, keyboard.h), which lets it through atomically with the wait:
// a SIGINT that comes after the keyboard looked at the flag, but before it
// started waiting, ends that wait instead of being noticed only after the next
// key.
bool InstallInterruptFlag();
// True once per SIGINT received since the last call.
bool TakeInterrupt();
// Forgets an interrupt not yet taken.
void ClearInterrupt();
// Drops a SIGINT that is still pending (blocked), without a Break.
void DiscardPendingInterrupt();
// The signal mask the program started with, for a child program; null
// before InstallInterruptFlag.
const sigset_t* StartingSignalMask();
// The mask inside a wait for input: the starting one with SIGINT let
// through; null before InstallInterruptFlag.
const sigset_t* WaitingSignalMask();

// The way out: however the program ends, the terminal gets its original
// settings back, no scroll region, default colours, autowrap on, the cursor
// shown in its normal shape, and the leftover speech file is deleted.
//
// What to restore: `screen_fd` receives the control sequences (-1: the
// output is no terminal), `settings_fd` gets `original` back (null: the
// settings were not changed). Call before changing anything.
void PrepareTerminalRestore(int screen_fd, int settings_fd,
                            const termios* original);
// Every signal whose default action ends the program (SIGINT aside, which
// is Break) restores, then ends the program by the same signal; a reader
// still running gets the signal first (child_program.h). Signals other than
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the crash signals that the program
// was started with ignored stay ignored. SIGXFSZ is ignored, so that a
// file-size limit is a failed write.
bool InstallFatalSignalHandlers();
// The signals the program ignores itself that a child program gets with
// their default action (SIGXFSZ, unless the program found it ignored).
// Empty before InstallFatalSignalHandlers.
const sigset_t* SignalsToResetForChild();
// Every signal that a handler installed here catches. A child started
// without exec in between (vfork) must give each its default action before
// it lets signals in: these handlers act on the program's terminal and
// files. Keep every handler of the program listed here.
const sigset_t* HandledSignals();
// The normal way out; the screen and the cursor position stay as they are.
void RestoreTerminal();
// The way out when the terminal has hung up: the program ends as a SIGHUP
// ends it, put back and then killed by the signal, whatever its mask.
// Returns only where SIGHUP is ignored without a handler of the program's.
void EndAsHungUp();

// Stop and continue: SIGTSTP from outside (kill -TSTP; in raw mode Ctrl-Z
// is only a key) puts the terminal back as for an end (the speech file
// stays), the program stops, and when it is continued the terminal gets the
// settings it had at the stop again and the screen is told
// (TakeTerminalContinued) that the terminal may now show anything. While a
// reader runs, it is stopped instead, and the program stops with it
// (child_program.h). Install after PrepareTerminalRestore.
// A continue after a stop that came without SIGTSTP (SIGSTOP) gives the
// terminal the settings the program last set (NoteTerminalSettingsInUse)
// and tells the screen too.
bool InstallStopHandler();
// True once after each continue since the last call.
bool TakeTerminalContinued();
// Runs the handler of a continue that came while SIGCONT was blocked
// (while a child ran), so the screen knows of it before it goes on.
void LetPendingContinueIn();
// The settings the program has just given the terminal.
void NoteTerminalSettingsInUse(const termios& settings);

// A resized terminal: SIGWINCH sets a flag for the screen, which looks at
// the new size. Like SIGINT it is blocked except inside a wait for input
// (WaitingSignalMask), so a resize can never slip in between the look at
// the flag and the wait. Install after InstallInterruptFlag.
bool InstallResizeFlag();
// True once after each resize since the last call.
bool TakeTerminalResized();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_SIGNALS_H_
