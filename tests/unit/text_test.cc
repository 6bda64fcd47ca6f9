/*
 * Checks Text, a byte string that holds at most 255 bytes, through its editing, copying and
 * comparing. Edits that would exceed the limit return false and leave the content as it was.
 */
#include "console/text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvelin {
namespace {

std::string Str(const Text& text) {
  return std::string(reinterpret_cast<const char*>(text.Bytes()),
                     text.Length());
}

TEST(TextTest, HoldsAtMost255Bytes) {
  const std::string long_string(300, 'x');
  Text text = Text::FromString(long_string.c_str());
  // FromString cuts the 300 characters down to 255 instead of failing.
  EXPECT_EQ(text.Length(), 255);
  EXPECT_TRUE(text.IsFull());
  EXPECT_FALSE(text.Append('y'));
  EXPECT_FALSE(text.Insert(0, 'y'));
  EXPECT_EQ(Str(text), std::string(255, 'x'));
}

TEST(TextTest, InsertEraseAndKeepEditInPlace) {
  Text text = Text::FromString("ACE");
  ASSERT_TRUE(text.Insert(1, 'B'));
  ASSERT_TRUE(text.Insert(3, 'D'));
  ASSERT_TRUE(text.Insert(5, 'F'));
  EXPECT_EQ(Str(text), "ABCDEF");
  text.Erase(0);
  // Positions refer to the text as it now stands: after the first Erase it is "BCDEF", so 4 is the
  // F. Keep then takes a start and a count.
  text.Erase(4);
  EXPECT_EQ(Str(text), "BCDE");
  text.Keep(1, 2);
  EXPECT_EQ(Str(text), "CD");
}

TEST(TextTest, CopiesAreIndependentAndCompareByteForByte) {
  const Text original = Text::FromString("I QUIT");
  Text copy = original;
  copy.Set(0, 'i');
  EXPECT_NE(copy, original);
  EXPECT_EQ(Str(original), "I QUIT");
  EXPECT_NE(Text::FromString("I QUIT"), Text::FromString("I QUIT "));
  EXPECT_EQ(Text(), Text::FromString(""));
}

TEST(TextTest, AppendingATextThatDoesNotFitChangesNothing) {
  Text text = Text::FromString(std::string(250, 'a').c_str());
  // 250 + 6 is one byte too many and nothing is copied; 250 + 5 fits exactly.
  EXPECT_FALSE(text.Append(Text::FromString("bcdefg")));
  EXPECT_EQ(text.Length(), 250);
  EXPECT_TRUE(text.Append(Text::FromString("bcdef")));
  EXPECT_EQ(text.Length(), 255);
}

}  // namespace
}  // namespace morvelin
