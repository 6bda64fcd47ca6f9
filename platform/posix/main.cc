// The program on a POSIX terminal: picks the screen and keyboard that fit
// where standard input and output go, runs the dialogue, and puts the
// terminal back however the program ends.

#include <errno.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "console/console.h"
#include "dialogue/driver.h"
#include "platform/posix/interrupt_flag.h"
#include "platform/posix/posix_command_interpreter.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/stream_keyboard.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_keyboard.h"
#include "platform/posix/terminal_mode.h"
#include "platform/posix/terminal_restore.h"
#include "platform/posix/terminal_screen.h"
#include "platform/posix/transcript_screen.h"

namespace {

constexpr unsigned kNeededColumns = 80;
constexpr unsigned kNeededRows = 25;

// False, after saying so on stderr, for a terminal too small for the
// screen. A terminal that does not tell its size is given the benefit of
// the doubt.
bool TerminalIsLargeEnough(int fd) {
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return true;
  if (size.ws_col == 0 || size.ws_row == 0) return true;
  if (size.ws_col >= kNeededColumns && size.ws_row >= kNeededRows) return true;
  std::fprintf(stderr,
               "morvelin: the terminal is %ux%u; it needs at least %ux%u "
               "(columns x rows)\n",
               static_cast<unsigned>(size.ws_col),
               static_cast<unsigned>(size.ws_row), kNeededColumns, kNeededRows);
  return false;
}

// Without its signal handlers the program could not put the terminal back
// when it is ended from outside, so it does not start.
int RefuseWithoutSignals() {
  std::fprintf(stderr, "morvelin: cannot set up signal handling: %s\n",
               strerror(errno));
  return 1;
}

int RunOnTerminal(bool keyboard_on_terminal) {
  morvelin::TerminalMode mode(STDIN_FILENO);
  morvelin::TerminalInput input(STDIN_FILENO);
  morvelin::TerminalMode* settings = nullptr;
  if (keyboard_on_terminal && mode.EnterRaw()) settings = &mode;
  morvelin::PrepareTerminalRestore(
      STDOUT_FILENO, STDIN_FILENO,
      settings != nullptr ? &mode.Original() : nullptr);
  if (!morvelin::InstallFatalSignalHandlers() ||
      !morvelin::InstallStopHandler()) {
    const int error = errno;
    morvelin::RestoreTerminal();
    errno = error;
    return RefuseWithoutSignals();
  }

  morvelin::TerminalScreen screen(STDOUT_FILENO,
                                  settings != nullptr ? &input : nullptr);
  morvelin::TerminalKeyboard terminal_keyboard(input, &screen);
  morvelin::StreamKeyboard stream_keyboard(STDIN_FILENO);
  morvelin::Keyboard& keyboard =
      settings != nullptr ? static_cast<morvelin::Keyboard&>(terminal_keyboard)
                          : static_cast<morvelin::Keyboard&>(stream_keyboard);
  morvelin::PosixFileSystem files;
  morvelin::PosixCommandInterpreter interpreter(settings, &screen);
  morvelin::Console console(screen, keyboard);

  const int exit_code = morvelin::RunDialogue(console, files, interpreter);
  screen.Flush();
  morvelin::RestoreTerminal();
  return exit_code;
}

int RunOnTranscript() {
  morvelin::PrepareTerminalRestore(-1, -1, nullptr);
  if (!morvelin::InstallFatalSignalHandlers()) return RefuseWithoutSignals();

  morvelin::TranscriptScreen screen(STDOUT_FILENO);
  morvelin::StreamKeyboard keyboard(STDIN_FILENO);
  morvelin::PosixFileSystem files;
  morvelin::PosixCommandInterpreter interpreter(nullptr, nullptr);
  morvelin::Console console(screen, keyboard);

  const int exit_code = morvelin::RunDialogue(console, files, interpreter);
  screen.Finish();
  morvelin::RestoreTerminal();
  return exit_code;
}

}  // namespace

int main() {
  const bool output_on_terminal = isatty(STDOUT_FILENO) == 1;
  const bool input_on_terminal = isatty(STDIN_FILENO) == 1;
  if (output_on_terminal && !TerminalIsLargeEnough(STDOUT_FILENO)) return 1;
  if (!morvelin::InstallInterruptFlag()) return RefuseWithoutSignals();
  return output_on_terminal ? RunOnTerminal(input_on_terminal)
                            : RunOnTranscript();
}
