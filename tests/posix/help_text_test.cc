/*
 * Checks that HelpText() mentions the names and keys a terminal user has to know and that its
 * lines fit the screen.
 */
#include <string>

#include "gtest/gtest.h"
#include "platform/common/options.h"

namespace morvelin {
namespace {

TEST(HelpTextTest, NamesWhatTheTerminalUserNeedsIn80Columns) {
  const std::string help = HelpText();
  for (const char* needed :
       {"Usage: morvelin", "COMSPEC", "READTEMP.BAT", "MORVELIN.TMP",
        "MORVELIN_WAV_DIR", "MORVELIN_VOICE", "MORVELIN_READER_LOG", "Ctrl-L",
        "Exit status"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  }
  // Fits a terminal of 80 columns.
  size_t start = 0;
  for (size_t end = help.find('\n'); end != std::string::npos;
       start = end + 1, end = help.find('\n', start)) {
    // The length is in bytes without the newline, so 79 leaves the last column free.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace morvelin
