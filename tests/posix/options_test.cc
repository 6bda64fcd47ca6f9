/*
 * Checks the command line parser and the fixed texts of the program. `Parse` builds the argument
 * array that main would receive, the table compares the command and the rejected argument, and the
 * last test checks the wording and width of the messages.
 */
#include "platform/posix/options.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

CommandLine Parse(std::vector<const char*> arguments) {
  // The array has the form main gets: program name first, null pointer last. The count leaves out
  // the null, so {"--help"} gives three entries and a count of 2.
  arguments.insert(arguments.begin(), "morvelin");
  arguments.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(arguments.size() - 1),
                          const_cast<char* const*>(arguments.data()));
}

TEST(CommandLineTest, Table) {
  struct Case {
    std::vector<const char*> arguments;
    Command command;
    // Null means that `unknown` is not checked. An empty string is a real expectation: the empty
    // argument itself must be reported.
    const char* unknown;
  };
  // The first option decides, so --version before --help gives the version. A stray word after a
  // valid option is still a usage error, and it is the stray word that is reported.
  const Case cases[] = {
      {{}, Command::kRunDialogue, nullptr},
      {{"--help"}, Command::kHelp, nullptr},
      {{"-h"}, Command::kHelp, nullptr},
      {{"--version"}, Command::kVersion, nullptr},
      {{"--version", "--help"}, Command::kVersion, nullptr},
      {{"-x"}, Command::kUsageError, "-x"},
      {{"--helper"}, Command::kUsageError, "--helper"},
      {{"-help"}, Command::kUsageError, "-help"},
      {{"--"}, Command::kUsageError, "--"},
      {{""}, Command::kUsageError, ""},
      {{"hello"}, Command::kUsageError, "hello"},
      {{"--help", "extra"}, Command::kUsageError, "extra"},
      {{"-V"}, Command::kUsageError, "-V"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.arguments);
    std::string name;
    for (const char* argument : c.arguments)
      name += std::string(argument) + " ";
    EXPECT_EQ(line.command, c.command) << name;
    if (c.unknown != nullptr) {
      ASSERT_NE(line.unknown, nullptr) << name;
      EXPECT_STREQ(line.unknown, c.unknown) << name;
    }
  }
}

TEST(CommandLineTest, Texts) {
  const std::string version = VersionLine();
  EXPECT_EQ(version.rfind("morvelin 2.5 (", 0), 0u) << version;
  // The first newline must also be the last character.
  EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line";
  // A leading dash chooses the wording: "-x" is an unknown option, "hello" an unexpected argument.
  EXPECT_EQ(UsageErrorLine("-x"),
            "morvelin: unknown option '-x'; see 'morvelin --help'\n");
  EXPECT_EQ(UsageErrorLine("hello"),
            "morvelin: unexpected argument 'hello'; see 'morvelin --help'\n");
  const std::string help = HelpText();
  for (const char* needed :
       {"Usage: morvelin", "COMSPEC", "READTEMP.BAT", "MORVELIN.TMP",
        "MORVELIN_WAV_DIR", "MORVELIN_VOICE", "MORVELIN_READER_LOG", "Ctrl-L",
        "Exit status"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  }
  // Fits a terminal of 80 columns.
  size_t start = 0;
  // `end - start` is the length in bytes without the newline.
  for (size_t end = help.find('\n'); end != std::string::npos;
       start = end + 1, end = help.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace morvelin
