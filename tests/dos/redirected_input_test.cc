// How the bytes of redirected input become the keys the line reader gets,
// above all how the input ends.

#include "platform/dos/redirected_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/keyboard.h"

namespace morvelin {
namespace {

struct Input {
  const char* name;
  std::string bytes;
  // Characters as typed, "|" for kEnter, "$" for kEndOfInput.
  std::string keys;
};

void PrintTo(const Input& input, std::ostream* out) { *out << input.name; }

std::string Shown(Key key) {
  switch (key.code) {
    case KeyCode::kCharacter:
      return std::string(1, static_cast<char>(key.byte));
    case KeyCode::kEnter:
      return "|";
    case KeyCode::kEndOfInput:
      return "$";
    default:
      return "?";
  }
}

class RedirectedInputTest : public ::testing::TestWithParam<Input> {};

// Every byte is fed, those after a Ctrl-Z too; then the end is asked for:
// at most one kEnter, then kEndOfInput for good.
TEST_P(RedirectedInputTest, GivesTheKeysOfEachLine) {
  RedirectedInput input;
  std::string keys;
  for (const char byte : GetParam().bytes) {
    Key key;
    if (input.Feed(static_cast<uint8_t>(byte), &key)) keys += Shown(key);
  }
  const Key end = input.AtEnd();
  keys += Shown(end);
  if (end.code != KeyCode::kEndOfInput) keys += Shown(input.AtEnd());
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_EQ(Shown(input.AtEnd()), "$");
  EXPECT_TRUE(input.Ended());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RedirectedInputTest,
    ::testing::Values(
        Input{"Empty", "", "$"},
        Input{"EachLineEnd", "a\r\nb\rc\nd\r\n", "a|b|c|d|$"},
        Input{"TwoCarriageReturnsAreTwoLines", "\r\r\n", "||$"},
        Input{"ControlBytesAreTyped", std::string("a\tb\x1b\0c\r\n", 8),
              std::string("a\tb\x1b\0c|$", 8)},
        Input{"LastLineWithoutLineEnd", "one\r\ntwo", "one|two|$"},
        Input{"LastLineEndsInACarriageReturn", "one\r", "one|$"},
        Input{"CtrlZEndsTheLastLine", "one\r\ntwo\x1aI QUIT\r\n", "one|two|$"},
        Input{"CtrlZAfterALineEnd", "one\r\n\x1aI QUIT\r\n", "one|$"},
        Input{"CtrlZAlone", "\x1a", "$"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedirectedInputEnd, ACtrlZEndsTheInputBeforeTheDataDoes) {
  RedirectedInput input;
  Key key;
  EXPECT_TRUE(input.Feed('a', &key));
  EXPECT_FALSE(input.Ended());
  EXPECT_FALSE(input.Feed(0x1A, &key));
  EXPECT_TRUE(input.Ended());
  EXPECT_FALSE(input.Feed('b', &key));
}

}  // namespace
}  // namespace morvelin
