// What --help says on a POSIX terminal.

#include "platform/common/options.h"

namespace morvelin {

// Returns a string literal, which lives as long as the program, so the caller neither frees nor
// changes it. The text is fixed: no key, setting or exit status in it is taken from the code that
// implements it, so a change to one of those has to be made here by hand as well.
const char* HelpText() {
  // Adjacent literals are joined into one string, and only \n ends a printed line: "has it " and
  // "read\n" print as "has it read", and lose the gap between the words if the trailing blank
  // goes. Each printed line stays under 80 columns, the narrowest terminal the text allows. As an
  // example of 128+N, SIGTERM is 15 and gives 143.
  return "Usage: morvelin [--help | --version]\n"
         "\n"
         "MORVELIN prints each word or phrase you type backwards and has it "
         "read\n"
         "aloud. It draws an 80x25 colour screen in the top-left corner of "
         "the\n"
         "terminal (which needs 80 columns and 25 rows at least) and waits at "
         "the\n"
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
         "Reading aloud: each text goes to MORVELIN.TMP in the current "
         "directory,\n"
         "the reader script READTEMP.BAT runs, and the file is deleted. With\n"
         "COMSPEC set, the program runs \"$COMSPEC /C READTEMP.BAT\"; without "
         "it,\n"
         "READTEMP.BAT is looked for on PATH, then beside the program.\n"
         "\n"
         "The reader script that comes with the program reads these settings:\n"
         "  MORVELIN_WAV_DIR       write numbered WAV files there, do not "
         "play\n"
         "  MORVELIN_VOICE         the espeak-ng voice, e.g. en-gb\n"
         "  MORVELIN_READER_LOG    a file for the reader's diagnostics\n"
         "\n"
         "Exit status: 0 when the dialogue ends (after \"I Quit\", a Break, or "
         "an\n"
         "error shown on the screen); 1 when it cannot run (the terminal is "
         "too\n"
         "small) or its output cannot be written; 2 for an unknown argument;\n"
         "128+N when ended by signal N.\n";
}

}  // namespace morvelin
