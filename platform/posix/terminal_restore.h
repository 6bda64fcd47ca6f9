#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_RESTORE_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_RESTORE_H_

#include <termios.h>

namespace morvelin {

// Puts the terminal back however the program ends: its original settings,
// no scroll region, default colours, autowrap on, the cursor shown in its
// normal shape, and the leftover speech file deleted (leftover_file.h).

// What to restore: `screen_fd` receives the control sequences (-1: the
// output is no terminal), `settings_fd` gets `original` back (null: the
// settings were not changed). Call before changing anything.
void PrepareTerminalRestore(int screen_fd, int settings_fd,
                            const termios* original);
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the crash signals restore, then
// end the program by the same signal.
bool InstallFatalSignalHandlers();
// The normal way out; the screen and the cursor position stay as they are.
void RestoreTerminal();

// SIGTSTP from outside (kill -TSTP; in raw mode Ctrl-Z is only a key): the
// terminal is put back as for an end (the speech file stays), the program
// stops, and when it is continued the terminal gets the settings it had at
// the stop again and the screen is told (TakeTerminalContinued) that the
// terminal may now show anything. Install after PrepareTerminalRestore.
bool InstallStopHandler();
// True once after each continue since the last call.
bool TakeTerminalContinued();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_RESTORE_H_
