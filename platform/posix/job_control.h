#ifndef MORVELIN_PLATFORM_POSIX_JOB_CONTROL_H_
#define MORVELIN_PLATFORM_POSIX_JOB_CONTROL_H_

#include <sys/types.h>

#include "platform/posix/terminal_mode.h"

namespace morvelin {

// The reader as a job of the terminal: it runs in a process group of its
// own, which is the terminal's foreground group while it runs, so that
// Ctrl-C and Ctrl-Z typed then reach it and whatever it starts. When its
// group stops, the program stops too, and when continued it continues the
// group. Signals the program gets meanwhile are passed on to the group.

// The terminal whose foreground the child gets while it runs, or -1. Only
// a program in the foreground hands it over: one started in the background
// leaves it to whoever has it.
int TerminalToHandOver(const TerminalMode* mode);

// Makes `group` the terminal's foreground group, with SIGTTOU held.
// Async-signal-safe.
void HandTerminalTo(int terminal, pid_t group);

// The child just started, for the signal handlers: call with them held.
void NoteReaderStarted(pid_t child, int terminal);
// Hands `terminal` (-1: none) to the child and waits until it ends,
// following its stops; then the terminal is the program's again and the
// child is forgotten.
void FollowReader(pid_t child, int terminal);

// For the signal handlers while a child runs; all async-signal-safe.
// SIGINT: passed on to the child's group. True if a child runs.
bool PassInterruptToReader();
// SIGTSTP: the child's group is stopped; the program's wait sees it and
// stops the program with it. True if a running child was stopped.
bool StopReaderForProgram();
// A signal that ends the program: passed on to the child's group (which is
// continued, should it be stopped), then a short bounded wait for the group
// to end, SIGKILL for what is left, and the terminal back to the program.
// Nothing when no child runs.
void EndReaderBeforeExit(int signal_number);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_JOB_CONTROL_H_
