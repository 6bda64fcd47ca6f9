#include "platform/posix/terminal_restore.h"

#include <errno.h>
#include <signal.h>
#include <string.h>

#include <string>

#include "platform/posix/leftover_file.h"
#include "platform/posix/vt_sequences.h"
#include "platform/posix/write_all.h"

namespace morvelin {
namespace {

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

// Built before any handler is installed, so a handler only copies bytes out.
char restore_sequences[64];
size_t restore_length = 0;
int screen_descriptor = -1;
int settings_descriptor = -1;
bool have_original = false;
termios original_settings;

void RestoreFromAnywhere() {
  if (screen_descriptor >= 0) {
    WriteAll(screen_descriptor, restore_sequences, restore_length);
  }
  if (have_original) {
    tcsetattr(settings_descriptor, TCSANOW, &original_settings);
  }
  RemoveLeftoverFile();
}

void OnFatalSignal(int signal_number) {
  const int saved_errno = errno;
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

}  // namespace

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
  struct sigaction action = {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  // Other fatal signals wait until this one has put the terminal back.
  for (int signal_number : kFatalSignals) {
    sigaddset(&action.sa_mask, signal_number);
  }
  action.sa_flags = 0;
  bool all_installed = true;
  for (int signal_number : kFatalSignals) {
    if (sigaction(signal_number, &action, nullptr) != 0) all_installed = false;
  }
  return all_installed;
}

void RestoreTerminal() { RestoreFromAnywhere(); }

}  // namespace morvelin
