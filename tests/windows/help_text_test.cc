/*
 * Checks the texts for the command line: a version of exactly one line, and a help text that
 * mentions the names and rules users depend on.
 */
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "platform/common/options.h"

namespace morvelin {
namespace {

TEST(HelpTextTest, VersionIsOneLineAndHelpNamesTheConsoleRules) {
  const std::string version = VersionLine();
  const char* version_text = version.c_str();
  const char* help = HelpText();
  // The 13 characters include the blank after 2.5, so a version such as 2.51 would not match.
  EXPECT_EQ(std::strncmp(version_text, "morvelin 2.5 ", 13), 0) << version_text;
  const char* first_end = std::strchr(version_text, '\n');
  ASSERT_NE(first_end, nullptr);
  EXPECT_EQ(first_end[1], '\0');
  for (const char* word :
       {"COMSPEC", "READTEMP.BAT", "MORVELIN.TMP", "Exit codes", "--version",
        "ends after one more key"}) {
    EXPECT_NE(std::strstr(help, word), nullptr) << word;
  }
}

}  // namespace
}  // namespace morvelin
