#ifndef MORVELIN_PLATFORM_POSIX_OPTIONS_H_
#define MORVELIN_PLATFORM_POSIX_OPTIONS_H_

#include <string>

namespace morvelin {

// The command line. The program itself takes no arguments; as a POSIX
// command it answers --help (-h) and --version, and refuses anything else.
enum class Command : uint8_t {
  kRunDialogue,  // no arguments
  kHelp,
  kVersion,
  kUsageError,  // an argument it does not know
};

struct CommandLine {
  Command command = Command::kRunDialogue;
  // The first argument it does not know, for kUsageError.
  const char* unknown = nullptr;
};

// Any unknown argument makes the line an error; otherwise the first
// argument decides.
CommandLine ParseCommandLine(int argc, char* const* argv);

// Exit statuses of the POSIX program.
constexpr int kExitOk = 0;  // the dialogue ended, in any way it can
// The terminal is too small, signals cannot be handled, or the output
// (--help, --version, a transcript) cannot be written.
constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;  // an argument it does not know

// The usage text for --help, ending in a line end.
const char* HelpText();
// "morvelin", the version and the build's identity on one line, with its line
// end.
std::string VersionLine();
// The one line for stderr that names an unknown argument and points at
// --help, with its line end.
std::string UsageErrorLine(const char* argument);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_OPTIONS_H_
