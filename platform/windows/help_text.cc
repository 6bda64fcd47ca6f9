// What --help says in the Windows console.

#include "platform/common/options.h"

namespace morvelin {

// Returns one literal in static storage, so the caller has nothing to free. The compiler joins the
// adjacent pieces, and only a \n breaks a line in the output: "Tab " and "types\n" print side by
// side, which is why such pieces need their trailing blank. The text holds percent signs
// (%COMSPEC%), so it must be printed as plain text, not as a printf format.
const char* HelpText() {
  return "Usage: morvelin [--help | --version]\n"
         "\n"
         "Type a word or phrase at the \":-) \" prompt: MORVELIN prints it\n"
         "backwards and has it read aloud. \"I QUIT\" ends the program.\n"
         "\n"
         "Keys: Left, Right, Home, End, Backspace and Del edit the line; Ins\n"
         "switches between overwrite and insert; Esc erases the line; Tab "
         "types\n"
         "blanks to the next multiple of 8; Ctrl-C or Ctrl-Break is Break: "
         "the\n"
         "program ends after one more key.\n"
         "\n"
         "Each text to be spoken is written with CR LF to MORVELIN.TMP in the\n"
         "current folder; then \"%COMSPEC% /C READTEMP.BAT\" runs (cmd.exe "
         "from\n"
         "the system folder when COMSPEC is not set), and MORVELIN.TMP is\n"
         "deleted. READTEMP.BAT is looked for as cmd.exe looks for it: the\n"
         "current folder, PATH, and last the folder of morvelin.exe.\n"
         "\n"
         "Exit codes: 0 the dialogue ended (quit phrase, Ctrl-C, end of "
         "input);\n"
         "1 the program could not start (console smaller than 80x25, ...);\n"
         "2 a wrong argument.\n";
}

}  // namespace morvelin
