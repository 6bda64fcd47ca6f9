// Both byte-to-key decoders, the terminal's in each character set, driven
// as their keyboards drive them: a byte at
// a time with every key taken before the next byte, a drain at the end of
// each burst that arrived together, and, for the terminal, a pause where no
// byte followed in time. Plain text and UTF-8 (well-formed, and every way a
// sequence can be ill-formed) must decode as an independent reference says;
// arbitrary bytes, escape sequences included, must never fill the key queue
// and must leave the terminal decoder able to decode plain text again after
// a pause.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/charset.h"
#include "platform/common/cp437.h"
#include "platform/common/key_decoding.h"
#include "tests/fuzz/charset_reference.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/invariant.h"
#include "tests/fuzz/key_names.h"
#include "tests/fuzz/utf8_reference.h"

namespace morvelin::fuzzing {
namespace {

// The decoders' key queue holds this many keys; a step that makes as many
// may already have lost one.
constexpr size_t kQueueCapacity = 8;

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;

// Bytes that arrived in one read; the terminal pauses after it when asked
// and a character or sequence is still open.
struct Burst {
  std::string bytes;
  bool pause_after;
};

uint32_t CharacterAboveAscii(FuzzInput& in) {
  uint32_t code_point =
      (static_cast<uint32_t>(in.Byte()) << 16 | in.Byte() << 8 | in.Byte()) %
      0x110000;
  if (code_point < 0x80) code_point += 0x80;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) code_point += 0x800;
  return code_point;
}

// One piece of text: ASCII, a line end, a well-formed character, or one of
// the ill-formed kinds.
std::string Token(FuzzInput& in) {
  switch (in.Below(12)) {
    case 0:
    case 1:
    case 2:
      return std::string(1, static_cast<char>(0x20 + in.Below(95)));
    case 3:
      return "\r";
    case 4:
      return "\n";
    case 5:  // a character the PC screen has
      return EncodeUtf8(Cp437ToUnicode(in.Byte()));
    case 6:
      return EncodeUtf8(CharacterAboveAscii(in));
    case 7:  // a continuation byte with no lead
      return std::string(1, static_cast<char>(0x80 + in.Below(0x40)));
    case 8: {  // a byte that begins no character
      static const uint8_t kNeverLead[] = {0xC0, 0xC1, 0xF5, 0xF6, 0xF7,
                                           0xF8, 0xF9, 0xFA, 0xFB, 0xFC,
                                           0xFD, 0xFE, 0xFF};
      return std::string(
          1, static_cast<char>(kNeverLead[in.Below(sizeof kNeverLead)]));
    }
    case 9: {  // a character cut short
      std::string bytes = EncodeUtf8(CharacterAboveAscii(in));
      bytes.resize(1 + in.Below(static_cast<unsigned>(bytes.size() - 1)));
      return bytes;
    }
    case 10: {  // overlong, surrogate or past U+10FFFF: a bad second byte
      struct BadSecond {
        uint8_t lead, low, high;
      };
      static const BadSecond kForms[] = {{0xE0, 0x80, 0x9F},
                                         {0xED, 0xA0, 0xBF},
                                         {0xF0, 0x80, 0x8F},
                                         {0xF4, 0x90, 0xBF}};
      const BadSecond& form = kForms[in.Below(4)];
      std::string bytes(1, static_cast<char>(form.lead));
      bytes.push_back(static_cast<char>(
          form.low +
          in.Below(static_cast<unsigned>(form.high - form.low + 1))));
      for (unsigned more = in.Below(3); more > 0; --more) {
        bytes.push_back(static_cast<char>(0x80 + in.Below(0x40)));
      }
      return bytes;
    }
    default: {  // two characters' bytes interleaved: a lead inside another
      std::string first = EncodeUtf8(CharacterAboveAscii(in));
      const std::string second = EncodeUtf8(CharacterAboveAscii(in));
      first.insert(1 + in.Below(static_cast<unsigned>(first.size())), second);
      return first;
    }
  }
}

std::vector<Burst> PlainText(FuzzInput& in, unsigned bursts) {
  std::vector<Burst> text;
  for (; bursts > 0 && !in.Empty(); --bursts) {
    const uint8_t header = in.Byte();
    Burst burst{"", (header & 0x80) != 0};
    for (unsigned tokens = header % 8 + 1; tokens > 0; --tokens) {
      burst.bytes += Token(in);
    }
    text.push_back(burst);
  }
  return text;
}

void AddBytesAsCharacters(const std::string& bytes, const Utf8Piece& piece,
                          std::vector<Key>* keys) {
  for (size_t i = 0; i < piece.length; ++i) {
    keys->push_back(CharacterKey(static_cast<uint8_t>(bytes[piece.start + i])));
  }
}

// The key of a byte of 0x80 or above in a single-byte set: the set's
// character; a C1 control edits nothing; in ASCII it is refused.
Key SingleByteKey(CharacterSet set, uint8_t byte) {
  if (set == CharacterSet::kAscii) return PlainKey(KeyCode::kRefused);
  if (byte <= 0x9F) return PlainKey(KeyCode::kOther);
  return KeyForCharacter(set == CharacterSet::kLatin9 ? Latin9Character(byte)
                                                      : byte);
}

// In a single-byte set every byte is a piece of its own.
std::vector<Utf8Piece> Pieces(CharacterSet set, const std::string& bytes) {
  if (set == CharacterSet::kUtf8) return SplitUtf8(bytes);
  std::vector<Utf8Piece> pieces;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const uint8_t byte = static_cast<uint8_t>(bytes[at]);
    pieces.push_back(
        {byte < 0x80 ? Utf8Piece::Kind::kAscii : Utf8Piece::Kind::kIllFormed,
         at, 1, byte});
  }
  return pieces;
}

// The keys of one run of text between pauses, for the terminal: CR is
// Enter, LF is Enter unless it follows a CR of the same burst.
void ReferenceTerminalSegment(CharacterSet set, const std::string& bytes,
                              const std::vector<size_t>& burst_of,
                              std::vector<Key>* keys) {
  for (const Utf8Piece& piece : Pieces(set, bytes)) {
    switch (piece.kind) {
      case Utf8Piece::Kind::kAscii: {
        const uint8_t byte = static_cast<uint8_t>(bytes[piece.start]);
        const size_t at = piece.start;
        if (byte == kCr) {
          keys->push_back(PlainKey(KeyCode::kEnter));
        } else if (byte == kLf) {
          const bool after_cr = at > 0 && bytes[at - 1] == kCr &&
                                burst_of[at - 1] == burst_of[at];
          if (!after_cr) keys->push_back(PlainKey(KeyCode::kEnter));
        } else {
          keys->push_back(CharacterKey(byte));
        }
        break;
      }
      case Utf8Piece::Kind::kCharacter:
        keys->push_back(KeyForCharacter(piece.code_point));
        break;
      case Utf8Piece::Kind::kIllFormed:
      case Utf8Piece::Kind::kIncomplete:
        if (set != CharacterSet::kUtf8) {
          keys->push_back(
              SingleByteKey(set, static_cast<uint8_t>(bytes[piece.start])));
        } else {
          AddBytesAsCharacters(bytes, piece, keys);
        }
        break;
    }
  }
}

bool EndsInsideCharacter(CharacterSet set, const std::string& bytes) {
  const std::vector<Utf8Piece> pieces = Pieces(set, bytes);
  return !pieces.empty() && pieces.back().kind == Utf8Piece::Kind::kIncomplete;
}

// The keyboard's side of the terminal decoder.
class TerminalDriver {
 public:
  explicit TerminalDriver(CharacterSet set) : set_(set), decoder_(set) {}
  CharacterSet set() const { return set_; }

  std::vector<Key> TakeKeys() {
    std::vector<Key> keys;
    keys.swap(keys_);
    return keys;
  }

  void FeedBurst(const std::string& bytes) {
    for (const char byte : bytes) {
      decoder_.Feed(static_cast<uint8_t>(byte));
      Collect("a byte");
    }
    decoder_.Drained();
  }

  // What the keyboard does when no byte came within the escape wait.
  void PauseIfPending() {
    if (!decoder_.Pending()) return;
    decoder_.Pause();
    Collect("a pause");
    Require(!decoder_.Pending(), "the terminal decoder is idle after a pause");
  }

  // The input ended: the keyboard pauses the decoder, open or not.
  void End() {
    decoder_.Pause();
    Collect("the end");
    Require(!decoder_.Pending(), "the terminal decoder is idle at the end");
  }

  void Reset() {
    decoder_.Reset();
    Key key{};
    Require(!decoder_.TakeKey(&key), "no key is left after a reset");
    Require(!decoder_.Pending(), "nothing is open after a reset");
  }

  bool Pending() const { return decoder_.Pending(); }

 private:
  void Collect(const char* step) {
    size_t made = 0;
    Key key{};
    while (decoder_.TakeKey(&key)) {
      keys_.push_back(key);
      ++made;
    }
    if (made >= kQueueCapacity) {
      InvariantBroken(std::string("the terminal key queue filled up after ") +
                      step);
    }
  }

  CharacterSet set_;
  TerminalKeyDecoder decoder_;
  std::vector<Key> keys_;
};

// Plain text fed to the terminal decoder from an idle state must decode as
// the reference says, pauses and bursts included.
void CheckTerminalText(TerminalDriver& terminal,
                       const std::vector<Burst>& text) {
  terminal.PauseIfPending();
  terminal.TakeKeys();
  std::string segment;
  std::vector<size_t> burst_of;
  std::vector<Key> expected;
  for (size_t i = 0; i < text.size(); ++i) {
    terminal.FeedBurst(text[i].bytes);
    segment += text[i].bytes;
    burst_of.insert(burst_of.end(), text[i].bytes.size(), i);
    if (terminal.Pending() != EndsInsideCharacter(terminal.set(), segment)) {
      InvariantBroken("the terminal decoder's Pending() after bytes " +
                      segment);
    }
    if (text[i].pause_after || i + 1 == text.size()) {
      terminal.PauseIfPending();
      ReferenceTerminalSegment(terminal.set(), segment, burst_of, &expected);
      segment.clear();
      burst_of.clear();
    }
  }
  const std::vector<Key> keys = terminal.TakeKeys();
  if (keys.size() != expected.size() ||
      !std::equal(keys.begin(), keys.end(), expected.begin(), SameKey)) {
    std::string bytes;
    for (const Burst& burst : text) bytes += burst.bytes + "|";
    InvariantBroken("terminal keys " + KeysText(keys) + " instead of " +
                    KeysText(expected) + " for bursts " + bytes);
  }
}

// The keys of redirected input: LF and CR LF are Enter, every other byte is
// a character; a last line without a line end still gets its Enter.
std::vector<Key> ReferenceStreamKeys(const std::string& bytes) {
  std::vector<Key> keys;
  for (const Utf8Piece& piece : SplitUtf8(bytes)) {
    switch (piece.kind) {
      case Utf8Piece::Kind::kAscii: {
        const uint8_t byte = static_cast<uint8_t>(bytes[piece.start]);
        const size_t next = piece.start + 1;
        if (byte == kLf) {
          keys.push_back(PlainKey(KeyCode::kEnter));
        } else if (byte == kCr && next < bytes.size() && bytes[next] == kLf) {
          // The LF that follows is the Enter.
        } else {
          keys.push_back(CharacterKey(byte));
        }
        break;
      }
      case Utf8Piece::Kind::kCharacter:
        keys.push_back(KeyForCharacter(piece.code_point));
        break;
      case Utf8Piece::Kind::kIllFormed:
      case Utf8Piece::Kind::kIncomplete:
        AddBytesAsCharacters(bytes, piece, &keys);
        break;
    }
  }
  if (!bytes.empty() && bytes.back() != kLf) {
    keys.push_back(PlainKey(KeyCode::kEnter));
  }
  return keys;
}

void CheckStream(const std::string& bytes) {
  StreamKeyDecoder decoder;
  std::vector<Key> keys;
  Key key{};
  for (const char byte : bytes) {
    decoder.Feed(static_cast<uint8_t>(byte));
    size_t made = 0;
    while (decoder.TakeKey(&key)) {
      keys.push_back(key);
      ++made;
    }
    Require(made < kQueueCapacity, "the stream key queue filled up");
  }
  decoder.Finish();
  size_t made = 0;
  for (;;) {
    Require(decoder.TakeKey(&key), "a finished stream always has a key");
    if (key.code == KeyCode::kEndOfInput) break;
    keys.push_back(key);
    Require(++made < kQueueCapacity, "the stream key queue filled up at end");
  }
  const std::vector<Key> expected = ReferenceStreamKeys(bytes);
  if (keys.size() != expected.size() ||
      !std::equal(keys.begin(), keys.end(), expected.begin(), SameKey)) {
    InvariantBroken("stream keys " + KeysText(keys) + " instead of " +
                    KeysText(expected));
  }
  // After the end, nothing more: not from more bytes, nor a second end.
  decoder.Feed('x');
  decoder.Finish();
  for (int i = 0; i < 3; ++i) {
    Require(decoder.TakeKey(&key) && key.code == KeyCode::kEndOfInput,
            "only the end of input follows the end of input");
  }
}

}  // namespace
}  // namespace morvelin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvelin;
  using namespace morvelin::fuzzing;
  FuzzInput in(data, size);
  // Mostly UTF-8, as nearly every terminal is.
  static const CharacterSet kSets[8] = {
      CharacterSet::kUtf8,   CharacterSet::kUtf8, CharacterSet::kUtf8,
      CharacterSet::kUtf8,   CharacterSet::kUtf8, CharacterSet::kLatin1,
      CharacterSet::kLatin9, CharacterSet::kAscii};
  TerminalDriver terminal(kSets[in.Below(8)]);
  std::string stream;
  while (!in.Empty()) {
    const uint8_t step = in.Byte();
    if (step < 0x40) {
      // Arbitrary bytes, escape sequences and controls included: only the
      // queue and the return to idle are checked.
      const std::string bytes = in.Bytes(step % 16 + 1);
      terminal.FeedBurst(bytes);
      stream += bytes;
    } else if (step < 0x48) {
      terminal.PauseIfPending();
    } else if (step < 0x4C) {
      terminal.Reset();
    } else {
      const std::vector<Burst> text = PlainText(in, step % 8 + 1);
      CheckTerminalText(terminal, text);
      for (const Burst& burst : text) stream += burst.bytes;
    }
  }
  terminal.End();
  CheckStream(stream);
  return 0;
}
