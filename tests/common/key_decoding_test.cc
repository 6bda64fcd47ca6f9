#include "platform/common/key_decoding.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/posix/key_names.h"

namespace morvelin {
namespace {

using namespace std::string_literals;

// Feeds the bytes one by one and then, if asked, the pause that follows when
// nothing more comes.
std::string Decode(const std::string& bytes, bool pause_at_end) {
  TerminalKeyDecoder decoder;
  std::string keys;
  Key key{};
  for (unsigned char byte : bytes) {
    decoder.Feed(byte);
    while (decoder.TakeKey(&key)) keys += KeyName(key);
  }
  if (pause_at_end) decoder.Pause();
  while (decoder.TakeKey(&key)) keys += KeyName(key);
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  const char* keys;
};

void Check(const Case* cases, size_t count, bool pause_at_end) {
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(Decode(cases[i].bytes, pause_at_end), cases[i].keys)
        << cases[i].name;
  }
}

TEST(KeyDecoderTest, CharactersAndControlBytes) {
  const Case cases[] = {
      {"printable ASCII", " az~AZ09", " az~AZ09"},
      {"e acute", "\xC3\xA9", "<82>"},
      {"box drawing", "\xE2\x94\x82", "<B3>"},
      {"smiley", "\xE2\x98\xBA", "<01>"},
      {"house", "\xE2\x8C\x82", "<7F>"},
      {"no-break space", "\xC2\xA0", "<FF>"},
      {"euro has no CP437 form", "\xE2\x82\xAC", "{Refused}"},
      {"emoji has no CP437 form", "\xF0\x9F\x98\x80", "{Refused}"},
      {"lone continuation byte", "\x82", "<82>"},
      {"broken sequence keeps the next byte",
       "\xC3"
       "a",
       "<C3>a"},
      {"overlong form", "\xC0\xAF", "<C0><AF>"},
      {"surrogate", "\xED\xA0\x80", "<ED><A0><80>"},
      {"backspace forms", "\x7F\x08", "{BS}{BS}"},
      {"tab", "\t", "{Tab}"},
      {"CR", "\r", "{Enter}"},
      {"LF", "\n", "{Enter}"},
      {"CR LF is one Enter", "\r\n", "{Enter}"},
      {"LF CR is two", "\n\r", "{Enter}{Enter}"},
      {"two CRs", "\r\r", "{Enter}{Enter}"},
      {"CR LF LF", "\r\n\n", "{Enter}{Enter}"},
      {"Ctrl-C", "\x03", "{Break}"},
      {"emacs keys", "\x01\x05\x02\x06\x04\x15",
       "{Home}{End}{Left}{Right}{Del}{Esc}"},
      {"other control bytes are other keys",
       "\x00\x07\x0B\x0C\x0E\x1A\x1C\x1F"s,
       "{Other}{Other}{Other}{Other}{Other}{Other}{Other}{Other}"},
  };
  Check(cases, sizeof cases / sizeof cases[0], false);
}

TEST(KeyDecoderTest, CtrlLAloneIsTheRedraw) {
  for (int byte = 0; byte < 0x20; ++byte) {
    if (byte == 0x1B || byte == '\r') continue;
    TerminalKeyDecoder decoder;
    decoder.Feed(static_cast<uint8_t>(byte));
    Key key{};
    ASSERT_TRUE(decoder.TakeKey(&key)) << byte;
    EXPECT_EQ(IsRedrawKey(key), byte == 0x0C) << byte;
  }
}

// Bytes of 0x80 and above in a single-byte character set, one by one.
TEST(KeyDecoderTest, SingleByteSetsTypeTheirOwnCharacters) {
  struct SetCase {
    CharacterSet set;
    std::string bytes;
    const char* keys;
  };
  const SetCase cases[] = {
      {CharacterSet::kLatin1, "caf\xE9", "caf<82>"},
      {CharacterSet::kLatin1, "\xBD\xA0\xFC", "<AB><FF><81>"},
      {CharacterSet::kLatin9, "\xBD", "{Refused}"},  // œ
      {CharacterSet::kLatin9, "\xA4", "{Refused}"},  // €
      // A C1 control edits nothing and does not begin a sequence.
      {CharacterSet::kLatin1,
       "\x9B"
       "A",
       "{Other}A"},
      // Alt and a character: one key, swallowed.
      {CharacterSet::kLatin1, "\x1b\xE9x", "{Other}x"},
      {CharacterSet::kAscii, "\xE9\xC3\xA9", "{Refused}{Refused}{Refused}"},
      // What would be é in UTF-8 is Ã and © here, neither of them in CP437.
      {CharacterSet::kLatin1, "\xC3\xA9", "{Refused}{Refused}"},
  };
  for (const SetCase& c : cases) {
    TerminalKeyDecoder decoder(c.set);
    std::string keys;
    Key key{};
    for (unsigned char byte : c.bytes) {
      decoder.Feed(byte);
      while (decoder.TakeKey(&key)) keys += KeyName(key);
    }
    EXPECT_FALSE(decoder.Pending()) << c.bytes;
    EXPECT_EQ(keys, c.keys) << int(c.set) << " " << c.bytes;
  }
}

TEST(KeyDecoderTest, EscapeSequences) {
  const Case cases[] = {
      {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "{Up}{Down}{Right}{Left}"},
      {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", "{Up}{Down}{Right}{Left}"},
      {"Home forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", "{Home}{Home}{Home}{Home}"},
      {"End forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", "{End}{End}{End}{End}"},
      {"Ins and Del", "\x1b[2~\x1b[3~", "{Ins}{Del}"},
      // Every other sequence is swallowed whole as one other key.
      {"modified arrow", "\x1b[1;5Ca", "{Other}a"},
      {"function keys", "\x1b[15~\x1bOP\x1b[[A\x1b[24~x",
       "{Other}{Other}{Other}{Other}x"},
      {"unknown tilde key", "\x1b[5~\x1b[11~", "{Other}{Other}"},
      {"shift-Tab", "\x1b[Z", "{Other}"},
      {"SS3 with parameters", "\x1bO2Px", "{Other}x"},
      {"private CSI", "\x1b[?1;2cx", "{Other}x"},
      {"overlong CSI", "\x1b[1;2;3;4;5;6A", "{Other}"},
      {"Alt and a letter", "\x1bxy", "{Other}y"},
      {"Alt and Backspace", "\x1b\x7fy", "{Other}y"},
      {"Alt and a UTF-8 character", "\x1b\xC3\xA9y", "{Other}y"},
      {"Alt and a byte that starts nothing", "\x1b\x82y", "{Other}y"},
      {"Alt and broken UTF-8", "\x1b\xC3y", "{Other}y"},
      {"Esc Esc: the first is a key", "\x1b\x1b[A", "{Esc}{Up}"},
      {"Esc and Enter", "\x1b\r", "{Esc}{Enter}"},
      {"Ctrl-C breaks off a sequence", "\x1b[1\x03", "{Other}{Break}"},
      {"Ctrl-C breaks off SS3", "\x1bO\x03", "{Other}{Break}"},
      {"sequence then text", "\x1b[Cab", "{Right}ab"},
  };
  Check(cases, sizeof cases / sizeof cases[0], false);
}

TEST(KeyDecoderTest, PauseEndsALoneEscAndDropsUnfinishedSequences) {
  const Case cases[] = {
      {"lone Esc", "\x1b", "{Esc}"},
      {"Esc after text", "ab\x1b", "ab{Esc}"},
      {"unfinished CSI (Alt and [)", "\x1b[", "{Other}"},
      {"unfinished CSI with parameters", "\x1b[1;", "{Other}"},
      {"unfinished SS3 (Alt and O)", "\x1bO", "{Other}"},
      {"unfinished Linux console key", "\x1b[[", "{Other}"},
      {"Alt and unfinished UTF-8", "\x1b\xE2\x94", "{Other}"},
      {"unfinished UTF-8 taken as bytes", "\xE2\x94", "<E2><94>"},
      {"nothing pending", "a", "a"},
  };
  Check(cases, sizeof cases / sizeof cases[0], true);
}

TEST(KeyDecoderTest, CrLfIsOneEnterOnlyWhenItArrivesTogether) {
  const struct {
    const char* name;
    const char* bursts[3];
    const char* keys;
  } cases[] = {
      {"CR LF in one burst", {"\r\n"}, "{Enter}"},
      {"CR, then LF later", {"\r", "\n"}, "{Enter}{Enter}"},
      {"text and CR, then LF later", {"ab\r", "\nc"}, "ab{Enter}{Enter}c"},
      {"CR LF, then LF later", {"\r\n", "\n"}, "{Enter}{Enter}"},
      {"LF, then LF", {"\n", "\n"}, "{Enter}{Enter}"},
  };
  for (const auto& c : cases) {
    TerminalKeyDecoder decoder;
    std::string keys;
    Key key{};
    for (const char* burst : c.bursts) {
      if (burst == nullptr) break;
      for (const char* byte = burst; *byte != '\0'; ++byte) {
        decoder.Feed(static_cast<uint8_t>(*byte));
      }
      decoder.Drained();
      while (decoder.TakeKey(&key)) keys += KeyName(key);
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(KeyDecoderTest, WaitsOnlyInsideASequence) {
  TerminalKeyDecoder decoder;
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed(0x1B);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('[');
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('A');
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed(0xC3);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(0xA9);
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed('\r');
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, ResetForgetsHalfASequence) {
  TerminalKeyDecoder decoder;
  decoder.Feed(0x1B);
  decoder.Feed('[');
  decoder.Reset();
  decoder.Feed('A');
  Key key{};
  ASSERT_TRUE(decoder.TakeKey(&key));
  EXPECT_EQ(KeyName(key), "A");
}

}  // namespace
}  // namespace morvelin
