#ifndef MORVELIN_PLATFORM_COMMON_OPTIONS_H_
#define MORVELIN_PLATFORM_COMMON_OPTIONS_H_

#include <cstdint>
#include <string>

namespace morvelin {

// The command line. The program itself takes no arguments; as a command it
// answers --help (-h) and --version, and refuses anything else.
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
CommandLine ParseCommandLine(int argc, const char* const* argv);

// Exit statuses.
constexpr int kExitOk = 0;  // the dialogue ended, in any way it can
// The screen is too small, the program cannot set itself up, or the output
// (--help, --version, a transcript) cannot be written.
constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;  // an argument it does not know

// The usage text for --help, ending in a line end. Each backend has its own.
const char* HelpText();
// "morvelin", the version and the build's identity on one line, with its line
// end.
std::string VersionLine();
// The one line for stderr that names an unknown argument and points at
// --help, with its line end.
std::string UsageErrorLine(const char* argument);

// Answers --help, --version or an unknown argument on stdout or stderr and
// returns the exit status; a help or version text that does not get out
// is said on stderr. Nothing for kRunDialogue.
int AnswerCommandLine(const CommandLine& line);

// The size the screen needs.
constexpr unsigned kNeededColumns = 80;
constexpr unsigned kNeededRows = 25;
// The line for stderr that refuses a terminal of `columns` x `rows`, with
// its line end.
std::string TooSmallLine(unsigned columns, unsigned rows);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_OPTIONS_H_
