#ifndef MORVELIN_PLATFORM_WINDOWS_OPTIONS_H_
#define MORVELIN_PLATFORM_WINDOWS_OPTIONS_H_

namespace morvelin {

enum class OptionAction {
  kRunDialogue,  // no arguments
  kShowHelp,     // --help or -h: the usage text on stdout, exit 0
  kShowVersion,  // --version: one line on stdout, exit 0
  kRefuse,       // anything else: one line on stderr, exit 2
};

struct Options {
  OptionAction action;
  const char* offending;  // the first argument refused, for kRefuse
};

// Pure: looks only at the arguments after the program's name.
Options ParseOptions(int argc, const char* const* argv);

extern const char kUsageText[];
extern const char kVersionText[];

// The exit codes.
constexpr int kExitRefusedToStart = 1;         // the console is too small, ...
constexpr int kExitCannotWriteTranscript = 1;  // a transcript cut short
constexpr int kExitBadArguments = 2;

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_OPTIONS_H_
