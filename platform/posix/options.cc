/*
 * Turns the program's arguments into a single command and builds the texts that answer it.
 * ParseCommandLine only decides: it prints nothing and does not exit. The other functions only
 * return text, so writing it and choosing the exit status are left to whoever calls them. The
 * argument recorded with a usage error is what UsageErrorLine quotes. Nothing here keeps state
 * between calls.
 */
#include "platform/posix/options.h"

#include <string.h>

// Both come from the build (the project's version and what it was built
// from and with).
#ifndef MORVELIN_VERSION
#define MORVELIN_VERSION "unknown version"
#endif
#ifndef MORVELIN_BUILD_ID
#define MORVELIN_BUILD_ID "unknown build"
#endif

namespace morvelin {
namespace {

// The key list, settings and exit statuses are written out by hand, so a change to any of them,
// such as the kExit constants, has to be made here too.
constexpr char kHelp[] =
    "Usage: morvelin [--help | --version]\n"
    "\n"
    "MORVELIN prints each word or phrase you type backwards and has it read\n"
    "aloud. It draws an 80x25 colour screen in the top-left corner of the\n"
    "terminal (which needs 80 columns and 25 rows at least) and waits at the\n"
    "prompt \":-) \". Type \"I Quit\" to end it.\n"
    "\n"
    "Keys at the prompt:\n"
    "  Enter                  print the phrase backwards, read it aloud\n"
    "  Ins                    insert or overwrite (block or underline "
    "cursor)\n"
    "  Left Right Home End    move (also Ctrl-B Ctrl-F Ctrl-A Ctrl-E)\n"
    "  Up Down                move a row within a long line\n"
    "  Backspace, Del         delete (Del also Ctrl-D)\n"
    "  Esc                    erase the line (also Ctrl-U)\n"
    "  Tab                    blanks up to the next multiple of 8\n"
    "  Ctrl-L                 draw the screen again\n"
    "  Ctrl-C                 Break: the program ends after one more key\n"
    "\n"
    "Reading aloud: each text goes to MORVELIN.TMP in the current directory,\n"
    "the reader script READTEMP.BAT runs, and the file is deleted. With\n"
    "COMSPEC set, the program runs \"$COMSPEC /C READTEMP.BAT\"; without it,\n"
    "READTEMP.BAT is looked for on PATH, then beside the program, then in\n"
    "../libexec/morvelin from the program's directory (where the Debian\n"
    "package keeps it).\n"
    "\n"
    "The reader script that comes with the program reads these settings:\n"
    "  MORVELIN_WAV_DIR       write numbered WAV files there, do not play\n"
    "  MORVELIN_VOICE         the espeak-ng voice, e.g. en-gb\n"
    "  MORVELIN_READER_LOG    a file for the reader's diagnostics\n"
    "\n"
    "Exit status: 0 when the dialogue ends (after \"I Quit\", a Break, or an\n"
    "error shown on the screen); 1 when it cannot run (the terminal is too\n"
    "small) or its output cannot be written; 2 for an unknown argument;\n"
    "128+N when ended by signal N.\n";

}  // namespace

CommandLine ParseCommandLine(int argc, char* const* argv) {
  CommandLine line;
  // Starts at 1 because argv[0] is the program's name; with no arguments the command stays
  // kRunDialogue.
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // Stays a usage error unless one of the exact, case-sensitive comparisons below matches.
    Command command = Command::kUsageError;
    if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
      command = Command::kHelp;
    } else if (strcmp(argument, "--version") == 0) {
      command = Command::kVersion;
    }
    if (command == Command::kUsageError) {
      // Overrides a command already found: "--help foo" ends here with unknown "foo".
      line.command = Command::kUsageError;
      // Points into argv, not at a copy, so it is valid only as long as argv is.
      line.unknown = argument;
      return line;
    }
    // kRunDialogue here means nothing chosen yet, so "--version --help" stays kVersion.
    if (line.command == Command::kRunDialogue) line.command = command;
  }
  return line;
}

const char* HelpText() { return kHelp; }

std::string VersionLine() {
  // The version is joined to its neighbours as adjacent literals, so the build must define it as a
  // quoted string.
  return std::string("morvelin " MORVELIN_VERSION " (") + MORVELIN_BUILD_ID +
         ")\n";
}

std::string UsageErrorLine(const char* argument) {
  // Reads the first character, so the argument must not be null; an empty one counts as
  // unexpected, a lone "-" as an option.
  const bool is_option = argument[0] == '-';
  return std::string("morvelin: ") +
         (is_option ? "unknown option '" : "unexpected argument '") + argument +
         "'; see 'morvelin --help'\n";
}

}  // namespace morvelin
