// MORVELIN.COM: the dialogue on the MS-DOS console. The startup code has
// checked the DOS version, set up the stack and given back unused memory;
// its exit passes main's result to DOS. Like the startup code's refusals,
// the one of a monochrome display goes to standard output and ends the
// program before it changes anything.

#include "console/console.h"
#include "dialogue/driver.h"
#include "platform/dos/break_hook.h"
#include "platform/dos/child_program.h"
#include "platform/dos/critical_error_hook.h"
#include "platform/dos/early_end_hook.h"
#include "platform/dos/files.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/screen.h"

namespace {

// DOS function 09h writes a text that ends in '$' to standard output.
constexpr char kRequiresColourScreen[] = "Requires a colour screen\r\n$";

}  // namespace

int main() {
  if (!morvelin::DosScreen::ColourTextAvailable()) {
    morvelin::Registers r;
    r.ax = 0x0900;
    r.dx = morvelin::NearAddress(kRequiresColourScreen);
    morvelin::CallDos(r);
    return 1;
  }
  // Declared first, so it is put back last: the vector must stay hooked for
  // as long as the keyboard may be read.
  morvelin::BreakHook break_hook;
  morvelin::DosScreen screen;
  morvelin::EarlyEndHook early_end_hook(break_hook.OriginalVector(),
                                        screen.ShapeAtEnd());
  morvelin::DosKeyboard keyboard(break_hook);
  morvelin::CriticalErrorHook critical_errors;
  morvelin::DosFileSystem files(critical_errors);
  morvelin::ChildProgram interpreter(break_hook);
  morvelin::Console console(screen, keyboard);
  return morvelin::RunDialogue(console, files, interpreter);
}
