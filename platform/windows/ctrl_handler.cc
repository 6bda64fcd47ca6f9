/*
 * Console signals arrive on a system thread and are turned into a manual-reset event that the main
 * flow polls or waits on. InstallCtrlHandler must run first, since until then there is no event to
 * set or take.
 */
#include "platform/windows/ctrl_handler.h"

namespace morvelin {
namespace {

HANDLE break_event = nullptr;
volatile LONG child_running = 0;

void (*volatile close_action)() = nullptr;

BOOL WINAPI OnConsoleCtrl(DWORD signal) {
  if (signal != CTRL_C_EVENT && signal != CTRL_BREAK_EVENT) {
    void (*action)() = close_action;
    if (action != nullptr) action();
    return FALSE;
  }
  // Swapping 0 for 0 changes nothing; it is an atomic read of the flag that SetChildRunning writes
  // from another thread.
  if (InterlockedCompareExchange(&child_running, 0, 0) == 0) {
    SetEvent(break_event);
  }
  // Claims the signal even when a child runs, so the default handler does not end this program.
  return TRUE;
}

}  // namespace

bool InstallCtrlHandler() {
  if (break_event == nullptr) {
    break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (break_event == nullptr) return false;
  }
  // A process started with Ctrl-C ignored passes that on to its children;
  // the program wants Ctrl-C itself.
  SetConsoleCtrlHandler(nullptr, FALSE);
  return SetConsoleCtrlHandler(OnConsoleCtrl, TRUE) != 0;
}

void SetCloseAction(void (*action)()) { close_action = action; }

HANDLE CtrlBreakEvent() { return break_event; }

bool TakeCtrlBreak() {
  if (break_event == nullptr) return false;
  // A zero timeout makes this a poll, and a manual-reset event stays set until the line below.
  if (WaitForSingleObject(break_event, 0) != WAIT_OBJECT_0) return false;
  ResetEvent(break_event);
  return true;
}

void ClearCtrlBreak() {
  if (break_event != nullptr) ResetEvent(break_event);
}

void SetChildRunning(bool running) {
  InterlockedExchange(&child_running, running ? 1 : 0);
}

}  // namespace morvelin
