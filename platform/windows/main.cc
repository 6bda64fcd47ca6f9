// The program in the Windows console: picks the screen and keyboard that
// fit where standard input and output go, runs the dialogue, and puts the
// console back however the dialogue ends.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "dialogue/driver.h"
#include "platform/common/options.h"
#include "platform/common/transcript_screen.h"
#include "platform/windows/child_program.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/ctrl_handler.h"
#include "platform/windows/files.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/reader_note.h"

namespace {

constexpr int kStandardOutput = 1;

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}

int Refuse(const char* what) {
  std::fprintf(stderr, "morvelin: %s (error %lu)\n", what,
               static_cast<unsigned long>(GetLastError()));
  return morvelin::kExitCannotRun;
}

int RunOnConsole(HANDLE output, HANDLE input, bool keyboard_on_console) {
  morvelin::ConsoleScreen screen(output);
  if (!screen.Start()) return Refuse("cannot read the console");
  if (screen.WindowColumns() < morvelin::kNeededColumns ||
      screen.WindowRows() < morvelin::kNeededRows) {
    std::fputs(
        morvelin::TooSmallLine(screen.WindowColumns(), screen.WindowRows())
            .c_str(),
        stderr);
    return morvelin::kExitCannotRun;
  }
  morvelin::ConsoleKeyboard console_keyboard(input);
  morvelin::RedirectedKeyboard redirected_keyboard(input);
  const bool on_console = keyboard_on_console && console_keyboard.Start();
  morvelin::Keyboard& keyboard =
      on_console ? static_cast<morvelin::Keyboard&>(console_keyboard)
                 : static_cast<morvelin::Keyboard&>(redirected_keyboard);
  morvelin::WindowsFileSystem files;
  morvelin::ChildProgram interpreter(on_console ? &console_keyboard : nullptr,
                                     &files);
  morvelin::Console console(screen, keyboard);

  const int exit_code = morvelin::RunDialogue(console, files, interpreter);
  screen.Flush();
  console_keyboard.Finish();
  screen.Finish();
  return exit_code;
}

int RunOnTranscript(HANDLE input) {
  morvelin::TranscriptScreen screen(kStandardOutput);
  morvelin::RedirectedKeyboard keyboard(input);
  morvelin::WindowsFileSystem files;
  morvelin::ChildProgram interpreter(nullptr, &files);
  morvelin::Console console(screen, keyboard);

  const int exit_code = morvelin::RunDialogue(console, files, interpreter);
  screen.Finish();
  // A transcript cut short (a full disk, say) is a failed run, not a
  // dialogue that ended.
  if (screen.WriteError() != 0) {
    std::fprintf(stderr, "morvelin: the transcript could not be written: %s\n",
                 std::strerror(screen.WriteError()));
    return morvelin::kExitCannotRun;
  }
  return exit_code;
}

// This run's note file, when one could be made.
wchar_t run_note[MAX_PATH];

// What the reader script noted during the run, on stderr below the screen:
// from this run's own note file, else from the reader's note of the run.
void PrintReaderNote(const FILETIME& started) {
  static char note[morvelin::kMaxPrintedNote + 1];
  size_t length = 0;
  if (run_note[0] != L'\0') {
    length = morvelin::TakeRunNote(run_note, note, sizeof note);
  } else {
    wchar_t path[MAX_PATH];
    if (!morvelin::ReaderNotePath(path, MAX_PATH)) return;
    length = morvelin::ReadReaderNote(path, started, note, sizeof note);
  }
  if (length == 0) return;
  std::fputs(note, stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  const morvelin::CommandLine command_line =
      morvelin::ParseCommandLine(argc, argv);
  if (command_line.command != morvelin::Command::kRunDialogue) {
    return morvelin::AnswerCommandLine(command_line);
  }
  const FILETIME started = morvelin::NoteTimeOfStart();
  if (!morvelin::StartRunNoteFile(run_note, MAX_PATH)) run_note[0] = L'\0';
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!morvelin::InstallCtrlHandler()) {
    return Refuse("cannot set up Ctrl-C handling");
  }
  morvelin::SetCloseAction(&morvelin::RemoveLeftoverFile);
  const bool output_on_console = IsConsoleHandle(output);
  const int exit_code =
      output_on_console ? RunOnConsole(output, input, IsConsoleHandle(input))
                        : RunOnTranscript(input);
  // Only the console refuses to start; after any other end a dialogue ran,
  // and its reader may have noted something.
  if (!output_on_console || exit_code != morvelin::kExitCannotRun) {
    PrintReaderNote(started);
  } else if (run_note[0] != L'\0') {
    DeleteFileW(run_note);
  }
  return exit_code;
}
