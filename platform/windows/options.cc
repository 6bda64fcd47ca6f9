/*
 * Holds the usage and version texts and sorts the command line into one action for the caller to
 * carry out; nothing is printed here.
 */
#include "platform/windows/options.h"

#include <cstring>

namespace morvelin {

const char kUsageText[] =
    "Usage: morvelin [--help | --version]\n"
    "\n"
    "Type a word or phrase at the \":-) \" prompt: MORVELIN prints it\n"
    "backwards and has it read aloud. \"I QUIT\" ends the program.\n"
    "\n"
    "Keys: Left, Right, Home, End, Backspace and Del edit the line; Ins\n"
    "switches between overwrite and insert; Esc erases the line; Tab types\n"
    "blanks to the next multiple of 8; Ctrl-C or Ctrl-Break is Break: the\n"
    "program ends after one more key.\n"
    "\n"
    "Each text to be spoken is written with CR LF to MORVELIN.TMP in the\n"
    "current folder; then \"%COMSPEC% /C READTEMP.BAT\" runs (cmd.exe from\n"
    "the system folder when COMSPEC is not set), and MORVELIN.TMP is\n"
    "deleted. READTEMP.BAT is looked for as cmd.exe looks for it: the\n"
    "current folder, PATH, and last the folder of morvelin.exe.\n"
    "\n"
    "Exit codes: 0 the dialogue ended (quit phrase, Ctrl-C, end of input);\n"
    "1 the program could not start (console smaller than 80x25, ...);\n"
    "2 a wrong argument.\n";

// Both macros must expand to string literals, since the line is built by joining adjacent literals
// at compile time.
const char kVersionText[] =
    "morvelin " MORVELIN_VERSION " (" MORVELIN_BUILD_ID ")\n";

Options ParseOptions(int argc, const char* const* argv) {
  // As in the terminal build: every argument must be known, and the first
  // one decides what is shown.
  Options options = {OptionAction::kRunDialogue, nullptr};
  for (int i = 1; i < argc; ++i) {
    OptionAction action = OptionAction::kRefuse;
    if (std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "-h") == 0) {
      action = OptionAction::kShowHelp;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      action = OptionAction::kShowVersion;
    }
    // A refusal returns at once, even after a good argument: "--help --bogus" gives kRefuse, with
    // offending pointing at argv[2] itself, not at a copy.
    if (action == OptionAction::kRefuse) {
      return {OptionAction::kRefuse, argv[i]};
    }
    // Set by the first argument alone, while later ones are still checked: "--version --help"
    // shows the version.
    if (options.action == OptionAction::kRunDialogue) options.action = action;
  }
  return options;
}

}  // namespace morvelin
