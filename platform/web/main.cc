// MORVELIN in a web page: the page's script calls morvelin_run() once the
// user has pressed a key or clicked, and again for each run after that. The
// run gives control back to the browser whenever it waits for a key or for
// speech (Asyncify), and its promise settles when the dialogue has ended.

#include <emscripten.h>

#include "console/console.h"
#include "dialogue/driver.h"
#include "platform/web/child_program.h"
#include "platform/web/files.h"
#include "platform/web/keyboard.h"
#include "platform/web/screen.h"

extern "C" EMSCRIPTEN_KEEPALIVE int morvelin_run() {
  // Each run starts with an empty directory, as a fresh program would find.
  morvelin::WebScreen screen;
  morvelin::WebKeyboard keyboard;
  morvelin::WebFileSystem files;
  morvelin::WebCommandInterpreter interpreter(files);
  morvelin::Console console(screen, keyboard);
  return morvelin::RunDialogue(console, files, interpreter);
}
