/*
 * Feeds bytes to a StreamKeyboard through a regular file or a pipe and compares the keys it
 * returns, spelled as text by KeyName. KeysFromFile runs a whole file through a fresh keyboard up
 * to the end of input, and the table and block-boundary tests compare the string it builds. The
 * pipe tests mix writes with single ReadKey calls instead, so they also pin down when a key
 * becomes available.
 */
#include "platform/posix/stream_keyboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "tests/posix/key_names.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

using namespace std::string_literals;

// The keys a StreamKeyboard reads from a file holding `bytes`, up to and
// including the first kEndOfInput; also checks that the end stays.
std::string KeysFromFile(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir.Path("input"), bytes);
  const int fd = open(dir.Path("input").c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  StreamKeyboard keyboard(fd);
  EXPECT_FALSE(keyboard.IsConsole());
  std::string keys;
  // The bound makes a keyboard that returns keys without end fail the comparison instead of
  // looping forever. The longest input here yields 514 keys, well below it.
  for (int guard = 0; guard < 10000; ++guard) {
    const Key key = keyboard.ReadKey();
    keys += KeyName(key);
    if (key.code == KeyCode::kEndOfInput) break;
  }
  EXPECT_EQ(keyboard.ReadKey().code, KeyCode::kEndOfInput);
  EXPECT_EQ(keyboard.ReadKey().code, KeyCode::kEndOfInput);
  close(fd);
  return keys;
}

TEST(StreamKeyboardTest, LinesAndBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  // A last line without a line end gets an Enter of its own before the end: "a\nb" gives two,
  // while "\n\n" gives just its two. Bytes holding a NUL need the s suffix, since a plain literal
  // would be cut off at the NUL.
  const Case cases[] = {
      {"empty input", "", "{EOF}"},
      {"one line", "Hi\n", "Hi{Enter}{EOF}"},
      {"CR LF", "Hi\r\nyo\r\n", "Hi{Enter}yo{Enter}{EOF}"},
      {"last line without a line end", "a\nb", "a{Enter}b{Enter}{EOF}"},
      {"empty lines", "\n\n", "{Enter}{Enter}{EOF}"},
      {"lone CR is a character", "a\rb\n", "a<0D>b{Enter}{EOF}"},
      {"CR at the very end", "a\r", "a<0D>{Enter}{EOF}"},
      {"CR CR LF", "\r\r\n", "<0D>{Enter}{EOF}"},
      {"control bytes are typed literally", "\t\x1b[A\x03\x7f\x00\n"s,
       "<09><1B>[A<03><7F><00>{Enter}{EOF}"},
      {"UTF-8 to CP437", "\xC3\xA9\xE2\x94\x82\xE2\x98\xBA\n",
       "<82><B3><01>{Enter}{EOF}"},
      {"no CP437 form",
       "a\xE2\x82\xAC"
       "b\n",
       "a{Refused}b{Enter}{EOF}"},
      {"invalid UTF-8 is CP437", "\x82\xE9\xFF\n", "<82><E9><FF>{Enter}{EOF}"},
      {"broken UTF-8 before a line end", "\xE2\x94\n", "<E2><94>{Enter}{EOF}"},
      {"broken UTF-8 at the end", "x\xC3", "x<C3>{Enter}{EOF}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysFromFile(c.bytes), c.keys) << c.name;
  }
}

TEST(StreamKeyboardTest, LineEndAcrossTheReadBlocks) {
  // The CR is the last byte of the first 512-byte read, the LF the first of
  // the next; likewise a UTF-8 character split across the boundary.
  const std::string first(511, 'x');
  EXPECT_EQ(KeysFromFile(first + "\r\n"), first + "{Enter}{EOF}");
  EXPECT_EQ(KeysFromFile(first + "\xC3\xA9\n"), first + "<82>{Enter}{EOF}");
}

TEST(StreamKeyboardTest, ReadsAPipeAsItComes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StreamKeyboard keyboard(fds[0]);
  ASSERT_EQ(write(fds[1], "ab\n", 3), 3);
  // The write end is still open, so these keys must come from the three bytes alone, without
  // waiting for a full block or the end.
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "a");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "b");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Enter}");
  ASSERT_EQ(write(fds[1], "c", 1), 1);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "c");
  // Closing ends the unfinished line "c", which is what produces the Enter below.
  close(fds[1]);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Enter}");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{EOF}");
  close(fds[0]);
}

TEST(StreamKeyboardTest, NonBlockingInputIsWaitedFor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // On an empty pipe read() now fails with EAGAIN instead of blocking, and the keyboard must not
  // take that for the end of input.
  ASSERT_EQ(fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
  StreamKeyboard keyboard(fds[0]);
  std::thread writer([&] {
    usleep(20 * 1000);
    EXPECT_EQ(write(fds[1], "q\n", 2), 2);
    close(fds[1]);
  });
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "q");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Enter}");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{EOF}");
  writer.join();
  close(fds[0]);
}

}  // namespace
}  // namespace morvelin
