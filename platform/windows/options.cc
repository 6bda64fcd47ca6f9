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
    "blanks to the next multiple of 8; Ctrl-C or Ctrl-Break ends at once.\n"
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

const char kVersionText[] = "morvelin 2.5 (" MORVELIN_BUILD_ID ")\n";

Options ParseOptions(int argc, const char* const* argv) {
  if (argc <= 1) return {OptionAction::kRunDialogue, nullptr};
  const char* first = argv[1];
  if (argc == 2) {
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
      return {OptionAction::kShowHelp, nullptr};
    }
    if (std::strcmp(first, "--version") == 0) {
      return {OptionAction::kShowVersion, nullptr};
    }
    return {OptionAction::kRefuse, first};
  }
  // A second argument is refused even after a valid first one.
  for (int i = 1; i < argc; ++i) {
    const bool known = std::strcmp(argv[i], "--help") == 0 ||
                       std::strcmp(argv[i], "-h") == 0 ||
                       std::strcmp(argv[i], "--version") == 0;
    if (!known) return {OptionAction::kRefuse, argv[i]};
  }
  return {OptionAction::kRefuse, argv[2]};
}

}  // namespace morvelin
