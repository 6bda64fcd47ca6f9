/*
 * Runs ParseOptions over a table of command lines and checks the action chosen and the argument
 * blamed, then looks at the fixed version and usage texts. One unknown argument refuses the whole
 * line wherever it stands; otherwise the first option decides.
 */
#include "platform/windows/options.h"

#include <cstring>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

TEST(OptionsTest, Arguments) {
  struct Case {
    std::initializer_list<const char*> arguments;
    OptionAction action;
    // Null means no argument is to blame. An empty argument is refused too, and is reported as "",
    // so the two must be told apart.
    const char* offending;
  };
  const Case cases[] = {
      {{}, OptionAction::kRunDialogue, nullptr},
      {{"--help"}, OptionAction::kShowHelp, nullptr},
      {{"-h"}, OptionAction::kShowHelp, nullptr},
      {{"--version"}, OptionAction::kShowVersion, nullptr},
      {{"--verbose"}, OptionAction::kRefuse, "--verbose"},
      {{"/?"}, OptionAction::kRefuse, "/?"},
      {{""}, OptionAction::kRefuse, ""},
      {{"--help", "x"}, OptionAction::kRefuse, "x"},
      {{"--help", "--version"}, OptionAction::kShowHelp, nullptr},
      {{"--version", "-h"}, OptionAction::kShowVersion, nullptr},
      {{"--version", "--version"}, OptionAction::kShowVersion, nullptr},
      {{"--version", "--help", "z"}, OptionAction::kRefuse, "z"},
      {{"y", "--help"}, OptionAction::kRefuse, "y"},
  };
  for (const Case& c : cases) {
    // Room for the program's name, up to three arguments and the closing null that argv[argc] must
    // hold; a longer case needs a larger array.
    const char* argv[5] = {"morvelin"};
    int argc = 1;
    for (const char* argument : c.arguments) argv[argc++] = argument;
    const Options options = ParseOptions(argc, argv);
    EXPECT_EQ(options.action, c.action) << argc << " " << argv[1];
    if (c.offending != nullptr) {
      ASSERT_NE(options.offending, nullptr);
      EXPECT_STREQ(options.offending, c.offending);
    } else {
      EXPECT_EQ(options.offending, nullptr) << argc << " " << argv[1];
    }
  }
}

TEST(OptionsTest, TheVersionIsOneLineNamingTheRelease) {
  EXPECT_EQ(std::strncmp(kVersionText, "morvelin 2.5 ", 13), 0) << kVersionText;
  const char* first_end = std::strchr(kVersionText, '\n');
  ASSERT_NE(first_end, nullptr);
  // The first line end is also the last character, so the text is exactly one line.
  EXPECT_EQ(first_end[1], '\0');
  for (const char* word :
       {"COMSPEC", "READTEMP.BAT", "MORVELIN.TMP", "Exit codes", "--version",
        "ends after one more key"}) {
    EXPECT_NE(std::strstr(kUsageText, word), nullptr) << word;
  }
}

}  // namespace
}  // namespace morvelin
