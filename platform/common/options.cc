#include "platform/common/options.h"

#include <errno.h>
#include <string.h>

#include <cstdio>

// Both come from the build: the project's version, and what it was built
// from and with.
#ifndef MORVELIN_VERSION
#define MORVELIN_VERSION "unknown version"
#endif
#ifndef MORVELIN_BUILD_ID
#define MORVELIN_BUILD_ID "unknown build"
#endif

namespace morvelin {
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    Command command = Command::kUsageError;
    if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
      command = Command::kHelp;
    } else if (strcmp(argument, "--version") == 0) {
      command = Command::kVersion;
    }
    if (command == Command::kUsageError) {
      line.command = Command::kUsageError;
      line.unknown = argument;
      return line;
    }
    if (line.command == Command::kRunDialogue) line.command = command;
  }
  return line;
}

std::string VersionLine() {
  return std::string("morvelin " MORVELIN_VERSION " (") + MORVELIN_BUILD_ID +
         ")\n";
}

std::string UsageErrorLine(const char* argument) {
  const bool is_option = argument[0] == '-';
  return std::string("morvelin: ") +
         (is_option ? "unknown option '" : "unexpected argument '") + argument +
         "'; see 'morvelin --help'\n";
}

namespace {

// The answer to --help or --version on stdout. A failed write shows in
// fputs where stdout is unbuffered, in fflush or ferror where it is not.
int PrintAnswer(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0;
  if (written && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
    return kExitOk;
  }
  std::fprintf(stderr, "morvelin: cannot write to standard output: %s\n",
               strerror(errno));
  return kExitCannotRun;
}

}  // namespace

int AnswerCommandLine(const CommandLine& line) {
  switch (line.command) {
    case Command::kHelp:
      return PrintAnswer(HelpText());
    case Command::kVersion:
      return PrintAnswer(VersionLine().c_str());
    case Command::kUsageError:
      std::fputs(UsageErrorLine(line.unknown).c_str(), stderr);
      return kExitUsage;
    case Command::kRunDialogue:
      break;
  }
  return kExitOk;
}

std::string TooSmallLine(unsigned columns, unsigned rows) {
  char line[128];
  std::snprintf(line, sizeof line,
                "morvelin: the terminal is %ux%u; it needs at least %ux%u "
                "(columns x rows)\n",
                columns, rows, kNeededColumns, kNeededRows);
  return line;
}

}  // namespace morvelin
