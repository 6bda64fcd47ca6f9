// The program on a POSIX terminal: picks the screen and keyboard that fit
// where standard input and output go, runs the dialogue, and puts the
// terminal back however the program ends.

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "dialogue/driver.h"
#include "platform/common/charset.h"
#include "platform/common/options.h"
#include "platform/common/transcript_screen.h"
#include "platform/posix/child_program.h"
#include "platform/posix/echoed_lines_keyboard.h"
#include "platform/posix/end_of_run_notes.h"
#include "platform/posix/files.h"
#include "platform/posix/job_control.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/reader_lookup.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_mode.h"
#include "platform/posix/terminal_screen.h"
#include "platform/posix/terminal_size.h"

namespace {

// False, after saying so on stderr, for a terminal too small for the
// screen.
bool TerminalIsLargeEnough(int fd) {
  morvelin::TerminalSize size;
  if (morvelin::LargeEnough(fd, &size)) return true;
  std::fputs(morvelin::TooSmallLine(size.columns, size.rows).c_str(), stderr);
  return false;
}

// The set of the locale the environment names for LC_CTYPE: sets that
// locale for the whole program (setlocale(LC_CTYPE, "")), which stays in it.
morvelin::CharacterSet CharacterSetOfLocale() {
  if (setlocale(LC_CTYPE, "") == nullptr) return morvelin::CharacterSet::kAscii;
  return morvelin::CharacterSetNamed(nl_langinfo(CODESET));
}

// Whether a transcript goes to the terminal that the typed lines come from,
// which shows them as they are typed.
bool TranscriptMeetsItsOwnEcho(bool output_on_terminal) {
  if (output_on_terminal || isatty(STDOUT_FILENO) != 1) return false;
  termios settings = {};
  return tcgetattr(STDIN_FILENO, &settings) == 0 &&
         (settings.c_lflag & ECHO) != 0;
}

// Without its signal handlers the program could not put the terminal back
// when it is ended from outside, so it does not start.
int RefuseWithoutSignals() {
  std::fprintf(stderr, "morvelin: cannot set up signal handling: %s\n",
               strerror(errno));
  return 1;
}

}  // namespace

extern char** environ;

int main(int argc, char** argv) {
  const time_t started = time(nullptr);
  morvelin::RememberProgramDirectory(argv[0]);
  const morvelin::CommandLine command_line =
      morvelin::ParseCommandLine(argc, argv);
  if (command_line.command != morvelin::Command::kRunDialogue) {
    return morvelin::AnswerCommandLine(command_line);
  }
  // A terminal that says it is dumb (TERM=dumb) has no cursor moves and no
  // colours: it gets the dialogue as output that is no terminal does. An
  // unset or unknown TERM gets the screen all the same.
  const char* term = std::getenv("TERM");
  const bool output_on_terminal =
      isatty(STDOUT_FILENO) == 1 &&
      (term == nullptr || strcmp(term, "dumb") != 0);
  // The terminal's character set is the locale's; colours are exact where
  // the terminal says it can show them. A transcript is UTF-8 whatever the
  // locale, so it does not load one.
  morvelin::TerminalLook look;
  if (output_on_terminal) {
    look.characters = CharacterSetOfLocale();
    look.true_colour = morvelin::PromisesTrueColour(std::getenv("COLORTERM"));
    look.background_erase = morvelin::ErasesInColour(term);
  }

  const bool input_on_terminal = isatty(STDIN_FILENO) == 1;
  if (output_on_terminal && !TerminalIsLargeEnough(STDOUT_FILENO)) return 1;
  // The handlers reach a running reader and the speech file through these.
  morvelin::SetSignalHooks(
      {morvelin::PassInterruptToReader, morvelin::StopReaderForProgram,
       morvelin::EndReaderBeforeExit, morvelin::RemoveLeftoverFile});
  if (!morvelin::InstallInterruptFlag()) return RefuseWithoutSignals();

  // Keys come from the terminal in raw mode only when the screen is the
  // terminal too; otherwise input is read as a stream, whatever it is.
  morvelin::TerminalMode mode(STDIN_FILENO);
  morvelin::TerminalMode* settings =
      output_on_terminal && input_on_terminal && mode.EnterRaw() ? &mode
                                                                 : nullptr;
  morvelin::PrepareTerminalRestore(
      output_on_terminal ? STDOUT_FILENO : -1, STDIN_FILENO,
      settings != nullptr ? &mode.Original() : nullptr);
  // A transcript has no look to put back after a stop, but a reader that
  // runs then stops with the program.
  if (!morvelin::InstallFatalSignalHandlers() ||
      !morvelin::InstallStopHandler() ||
      (output_on_terminal && !morvelin::InstallResizeFlag())) {
    const int error = errno;
    morvelin::RestoreTerminal();
    errno = error;
    return RefuseWithoutSignals();
  }

  // Both screens and both keyboards are built, which costs nothing; the
  // ones that fit are wired to the console.
  morvelin::TerminalInput input(STDIN_FILENO);
  morvelin::TerminalScreen terminal_screen(
      STDOUT_FILENO, settings != nullptr ? &input : nullptr, look);
  morvelin::TranscriptScreen transcript_screen(STDOUT_FILENO);
  morvelin::TerminalKeyboard terminal_keyboard(input, &terminal_screen,
                                               look.characters);
  morvelin::RedirectedKeyboard redirected_keyboard(STDIN_FILENO);
  morvelin::Screen& screen =
      output_on_terminal ? static_cast<morvelin::Screen&>(terminal_screen)
                         : static_cast<morvelin::Screen&>(transcript_screen);
  // A dumb terminal shows the lines typed on it itself: the transcript it
  // gets leaves them out.
  morvelin::EchoedLinesKeyboard echoed_lines(redirected_keyboard,
                                             transcript_screen);
  morvelin::Keyboard& keyboard =
      settings != nullptr ? static_cast<morvelin::Keyboard&>(terminal_keyboard)
      : TranscriptMeetsItsOwnEcho(output_on_terminal)
          ? static_cast<morvelin::Keyboard&>(echoed_lines)
          : static_cast<morvelin::Keyboard&>(redirected_keyboard);
  // A reader named by COMSPEC is not ours: its notes are not either.
  const bool own_reader = morvelin::FindComspec(environ) == nullptr;
  if (own_reader) {
    morvelin::StartRunNoteFile();
  } else {
    morvelin::ForgoRunNoteFile();
  }
  morvelin::PosixFileSystem files(settings);
  morvelin::ChildProgram interpreter(settings, &files);
  morvelin::Console console(screen, keyboard);

  int exit_code = morvelin::RunDialogue(console, files, interpreter);
  if (output_on_terminal) {
    terminal_screen.Finish();
  } else {
    transcript_screen.Finish();
    // A transcript cut short is a failed run, not a dialogue that ended.
    if (transcript_screen.WriteError() != 0) {
      const std::string note =
          std::string("the transcript could not be written: ") +
          strerror(transcript_screen.WriteError());
      morvelin::AddEndOfRunNote(note.c_str());
      exit_code = morvelin::kExitCannotRun;
    }
  }
  morvelin::RestoreTerminal();
  if (own_reader) morvelin::AddReaderNotes(started);
  morvelin::PrintEndOfRunNotes(STDERR_FILENO);
  return exit_code;
}
