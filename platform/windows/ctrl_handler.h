#ifndef MORVELIN_PLATFORM_WINDOWS_CTRL_HANDLER_H_
#define MORVELIN_PLATFORM_WINDOWS_CTRL_HANDLER_H_

#include <windows.h>

namespace morvelin {

// Ctrl-C and Ctrl-Break reach a console program as signals, on a thread of
// their own, not as keys. The handler only sets an event, which the key
// waits watch beside the console input. While a child program runs it
// ignores them: the child has the console and gets them itself. Every other
// console signal (the window closed, log-off, shut-down) runs the close
// action, if one is set, and then takes the system's default: the end of
// the program.
bool InstallCtrlHandler();
void SetCloseAction(void (*action)());

// The manual-reset event the handler sets; null before installing.
HANDLE CtrlBreakEvent();
// True once per Ctrl-C or Ctrl-Break since the last call.
bool TakeCtrlBreak();
// Forgets one not yet taken.
void ClearCtrlBreak();

// Around a child program.
void SetChildRunning(bool running);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_CTRL_HANDLER_H_
