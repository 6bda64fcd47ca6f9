/*
 * Checks how command-line arguments become a command, and the exact wording of the version, usage
 * error and small terminal lines. Parse builds an argument array like the one main receives. The
 * table then compares the resulting command and the rejected argument, which is null when nothing
 * was rejected.
 */
#include "platform/common/options.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

CommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "morvelin");
  arguments.push_back(nullptr);
  // For {"--help"} the array is "morvelin", "--help", null, and the count is 2, as the closing
  // null is left out. The array is gone on return, but the tests pass string literals, so a result
  // that points to an argument stays valid.
  return ParseCommandLine(static_cast<int>(arguments.size() - 1),
                          arguments.data());
}

TEST(CommandLineTest, Table) {
  struct Case {
    std::vector<const char*> arguments;
    Command command;
    const char* unknown;
  };
  // A bad argument wins over valid options wherever it stands: "--version --help z" reports "z".
  // Without one the first option decides, so "--help --version" gives kHelp.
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
      {{"--verbose"}, Command::kUsageError, "--verbose"},
      {{"/?"}, Command::kUsageError, "/?"},
      {{"--help", "x"}, Command::kUsageError, "x"},
      {{"--help", "--version"}, Command::kHelp, nullptr},
      {{"--version", "-h"}, Command::kVersion, nullptr},
      {{"--version", "--version"}, Command::kVersion, nullptr},
      {{"--version", "--help", "z"}, Command::kUsageError, "z"},
      {{"y", "--help"}, Command::kUsageError, "y"},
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
    } else {
      EXPECT_EQ(line.unknown, nullptr) << name;
    }
  }
}

TEST(CommandLineTest, Texts) {
  const std::string version = VersionLine();
  // Searching backwards from position 0 can match only at the start, so this is a prefix check
  // that leaves the text after the bracket open.
  EXPECT_EQ(version.rfind("morvelin 2.5 (", 0), 0u) << version;
  EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line";
  EXPECT_EQ(UsageErrorLine("-x"),
            "morvelin: unknown option '-x'; see 'morvelin --help'\n");
  EXPECT_EQ(UsageErrorLine("hello"),
            "morvelin: unexpected argument 'hello'; see 'morvelin --help'\n");
  EXPECT_EQ(TooSmallLine(79, 24),
            "morvelin: the terminal is 79x24; it needs at least 80x25 "
            "(columns x rows)\n");
}

}  // namespace
}  // namespace morvelin
