#include "platform/common/key_decoding.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// The terminals whose key forms the decoder knows: adding one is adding its
// terminfo name here. (ncurses names kitty's entry "kitty" and has foot's
// keys in "foot+base".)
constexpr const char* kTerminals[] = {
    "xterm",
    "xterm-256color",
    "screen",
    "tmux-256color",
    "rxvt-unicode-256color",
    "st-256color",
    "linux",
    "vt100",
    "vt220",
    "kitty",
    "alacritty",
    "foot+base",
    "konsole",
    "mlterm",
    "putty",
};

// The terminfo key capabilities of the keys the editor knows.
const std::map<std::string, std::string> kKnownKeyCaps = {
    {"khome", "{Home}"}, {"kend", "{End}"},   {"kich1", "{Ins}"},
    {"kdch1", "{Del}"},  {"kcub1", "{Left}"}, {"kcuf1", "{Right}"},
    {"kcuu1", "{Up}"},   {"kcud1", "{Down}"}, {"kbs", "{BS}"},
    {"kent", "{Enter}"},
};

// Forms that two terminals give to two keys, and the key the decoder makes
// of them: the editing keys of VT220 keyboards (Find, Select) sit where a
// PC keyboard has Home and End, and PuTTY's scroll keys are the arrows.
const std::map<std::pair<std::string, std::string>, std::string> kChoices = {
    {{"\x1b[1~", "kfnd"}, "{Home}"}, {{"\x1b[4~", "kslt"}, "{End}"},
    {{"\x1b[A", "kri"}, "{Up}"},     {{"\x1b[B", "kind"}, "{Down}"},
    {{"\x1b[1~", "ka1"}, "{Home}"},  {{"\x1b[4~", "kc1"}, "{End}"},
};

// Forms no terminfo entry gives: st's with the keypad in its normal mode,
// which terminfo, describing the keypad's application mode, leaves out.
const Case kUnlistedForms[] = {
    {"st's Insert", "\x1b[4h", "{Ins}"},
    {"st's Delete", "\x1b[P", "{Del}"},
};

// A terminfo string as its bytes: \E, ^X, the backslash escapes and octal.
std::string TerminfoBytes(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      const char next = text[++i];
      bytes.push_back(next == '?' ? '\x7f' : static_cast<char>(next & 0x1f));
    } else if (c == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      if (next >= '0' && next <= '7') {
        int value = 0;
        for (int digits = 0;
             digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
             ++digits) {
          value = value * 8 + (text[i++] - '0');
        }
        --i;
        bytes.push_back(value == 0 ? '\x80' : static_cast<char>(value));
        continue;
      }
      static const std::map<char, char> kEscapes = {
          {'E', '\x1b'}, {'e', '\x1b'}, {'n', '\n'}, {'r', '\r'},
          {'t', '\t'},   {'b', '\b'},   {'f', '\f'}, {'s', ' '},
          {'^', '^'},    {'\\', '\\'},  {',', ','},  {':', ':'}};
      const auto found = kEscapes.find(next);
      bytes.push_back(found != kEscapes.end() ? found->second : next);
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

// Every key capability (k...) of a terminal, as infocmp gives it; empty
// when infocmp or the entry is missing.
std::vector<std::pair<std::string, std::string>> KeyCaps(const char* term) {
  std::vector<std::pair<std::string, std::string>> caps;
  const std::string command =
      std::string("infocmp -1 -x -I ") + term + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return caps;
  char line[1024];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ',')) {
      text.pop_back();
    }
    const size_t start = text.find_first_not_of(" \t");
    const size_t equals = text.find('=');
    if (start == std::string::npos || equals == std::string::npos ||
        text[start] != 'k') {
      continue;
    }
    caps.emplace_back(text.substr(start, equals - start),
                      TerminfoBytes(text.substr(equals + 1)));
  }
  pclose(pipe);
  return caps;
}

// One table made from the terminfo entries: every form of a key the editor
// knows is that key, in the cursor keys' application mode as terminfo gives
// it and in their normal mode (ESC O x is ESC [ x there); every other key's
// form is one key the editor ignores, never stray characters (the Linux
// console's Shift-Tab, ESC Tab, is no Esc and Tab).
TEST(KeyDecoderTest, EveryKeyFormOfTheCommonTerminals) {
  std::map<std::string, std::set<std::string>> caps_of_form;
  std::map<std::string, std::string> terminal_of_form;
  for (const char* term : kTerminals) {
    const auto caps = KeyCaps(term);
    if (caps.empty() && KeyCaps("vt100").empty()) {
      GTEST_SKIP() << "no infocmp (ncurses-bin) to read the entries with";
    }
    EXPECT_FALSE(caps.empty()) << "no terminfo entry (ncurses-term): " << term;
    for (const auto& [cap, bytes] : caps) {
      if (bytes.empty()) continue;
      caps_of_form[bytes].insert(cap);
      terminal_of_form.emplace(bytes, term);
      const bool application_form = bytes.size() == 3 && bytes[0] == '\x1b' &&
                                    bytes[1] == 'O' && kKnownKeyCaps.count(cap);
      if (application_form && cap != "kent") {
        caps_of_form["\x1b[" + bytes.substr(2)].insert(cap);
        terminal_of_form.emplace("\x1b[" + bytes.substr(2), term);
      }
    }
  }
  for (const auto& [bytes, caps] : caps_of_form) {
    std::set<std::string> keys;
    for (const std::string& cap : caps) {
      const auto known = kKnownKeyCaps.find(cap);
      if (known != kKnownKeyCaps.end()) keys.insert(known->second);
    }
    const std::string where = terminal_of_form[bytes] + " " + *caps.begin() +
                              " " + ::testing::PrintToString(bytes);
    if (keys.empty()) {
      EXPECT_EQ(Decode(bytes, true), "{Other}")
          << "one key the editor ignores: " << where;
      continue;
    }
    ASSERT_EQ(keys.size(), 1u) << "two keys the editor knows: " << where;
    for (const std::string& cap : caps) {
      if (kKnownKeyCaps.count(cap)) continue;
      const auto stated = kChoices.find({bytes, cap});
      ASSERT_NE(stated, kChoices.end())
          << "no stated choice between " << cap << " and " << *keys.begin()
          << ": " << where;
      EXPECT_EQ(stated->second, *keys.begin()) << where;
    }
    EXPECT_EQ(Decode(bytes, true), *keys.begin()) << where;
  }
  Check(kUnlistedForms, sizeof kUnlistedForms / sizeof kUnlistedForms[0], true);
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
