#ifndef MORVELIN_PLATFORM_COMMON_KEY_DECODING_H_
#define MORVELIN_PLATFORM_COMMON_KEY_DECODING_H_

#include <cstdint>

#include "console/keyboard.h"
#include "platform/common/charset.h"

namespace morvelin {

// Bytes to keys, with no system call: the terminal's raw-mode bytes
// (TerminalKeyDecoder) and redirected input (StreamKeyDecoder), and the
// pieces both are made of. The keyboards (keyboard.h) read the bytes.

// Ctrl-L, the redraw: to the editor a key that does nothing (kOther), and
// one to end the wait after a break with, marked so that the terminal
// keyboard can tell it from other keys and repaint the screen instead.
constexpr Key kRedrawKey = {KeyCode::kOther, 0x0C};
constexpr bool IsRedrawKey(Key key) {
  return key.code == KeyCode::kOther && key.byte == kRedrawKey.byte;
}

// The keys a decoder has made and the keyboard has not taken yet, oldest
// first. One byte never makes more than a few keys, so a short ring is
// enough; a key pushed onto a full ring is dropped.
class KeyQueue {
 public:
  void Push(Key key) {
    if (count_ == kCapacity) return;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
  }
  // Each byte as the CP437 character it is.
  void PushBytes(const uint8_t* bytes, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) Push(CharacterKey(bytes[i]));
  }
  bool Pop(Key* key) {
    if (count_ == 0) return false;
    *key = keys_[head_];
    head_ = static_cast<uint8_t>((head_ + 1) % kCapacity);
    --count_;
    return true;
  }
  void Clear() {
    head_ = 0;
    count_ = 0;
  }
  bool Empty() const { return count_ == 0; }

 private:
  static constexpr uint8_t kCapacity = 8;

  Key keys_[kCapacity] = {};
  uint8_t head_ = 0;
  uint8_t count_ = 0;
};

// Collects the bytes of one multi-byte UTF-8 character as they arrive.
// Overlong forms, surrogates and code points past U+10FFFF are rejected, so
// a completed character is always a valid one.
class Utf8Assembler {
 public:
  enum class Step : uint8_t {
    kMore,      // the byte belongs to the character; more are needed
    kComplete,  // the character is complete: see CodePoint()
    kRejected,  // the byte does not continue the character; it is not held
  };

  bool Active() const { return held_ != 0; }

  // Starts a character with a byte of 0x80 or above; false (nothing held)
  // if that byte cannot begin a character.
  bool Start(uint8_t lead);
  // Only while Active(). After kComplete or kRejected the assembler is idle
  // again; on kRejected the bytes held before are still readable through
  // Held() until the next Start().
  Step Continue(uint8_t byte);

  uint32_t CodePoint() const { return code_point_; }
  const uint8_t* Held() const { return bytes_; }
  uint8_t HeldCount() const { return count_; }
  void Reset() {
    held_ = 0;
    count_ = 0;
  }

 private:
  uint8_t bytes_[4] = {};
  uint8_t count_ = 0;   // bytes in bytes_
  uint8_t held_ = 0;    // nonzero while a character is incomplete
  uint8_t needed_ = 0;  // total length of the character being assembled
  uint8_t next_low_ = 0x80;
  uint8_t next_high_ = 0xBF;
  uint32_t code_point_ = 0;
};

// Feeds a byte to the UTF-8 character in progress. True when the byte is
// used up: it continues the character, or completes it and the character's
// key (kRefused without a CP437 form) is queued. False when the byte is the
// caller's to decode: no character was in progress, or the byte broke it
// off, and then the bytes held are queued as the CP437 bytes they are.
bool ContinueTypedCharacter(Utf8Assembler& utf8, KeyQueue& queue, uint8_t byte);

// Gives up the character in progress: the bytes held so far are queued as
// the CP437 bytes they are.
void DropHeldUtf8AsBytes(Utf8Assembler& utf8, KeyQueue& queue);

// Turns the bytes a terminal sends in raw mode into the editor's keys. The
// caller feeds bytes as they arrive and calls Pause() when no byte followed
// within a short wait while Pending(), which is how a lone Esc is told
// apart from the start of an escape sequence.
//
// UTF-8 characters become their CP437 byte (kRefused when there is none;
// a byte that is not valid UTF-8 is taken as the CP437 byte it is). In a
// single-byte character set (charset.h) each byte of 0x80 or above is the
// set's character (a Latin-1 0xE9 is é, CP437 0x82); a C1 control edits
// nothing, and in kAscii such a byte is refused. The
// cursor and editing keys come in the forms the terminfo entries of common
// terminals give them, in the normal (CSI) and application (SS3) cursor-key
// modes, and as the editing sequences ESC [ 4 h for Insert and ESC [ P for
// Delete that some send with the keypad in its normal mode; the keypad's
// Enter in application mode (ESC O M) is Enter. Any
// other escape sequence is swallowed whole and, like a control byte that
// means nothing to the editor, becomes one kOther. Enter is CR, LF, or a
// CR LF that arrives together.
class TerminalKeyDecoder {
 public:
  explicit TerminalKeyDecoder(CharacterSet set = CharacterSet::kUtf8)
      : set_(set) {}

  void Feed(uint8_t byte);
  void Pause();
  // Every byte that had arrived is fed: an LF that comes later is an Enter
  // of its own, not the second half of a CR LF (in cooked mode, while a
  // child has the terminal, Enter arrives as a lone LF).
  void Drained() { after_cr_ = false; }
  // Inside an escape sequence or a UTF-8 character.
  bool Pending() const { return state_ != State::kGround || utf8_.Active(); }
  // The next decoded key, oldest first.
  bool TakeKey(Key* key);
  // A decoded key waits to be taken.
  bool HasKey() const { return !queue_.Empty(); }
  // Forgets any partial sequence and undelivered keys.
  void Reset();

 private:
  enum class State : uint8_t {
    kGround,
    kEscape,      // after ESC
    kCsi,         // after ESC [
    kCsiBracket,  // after ESC [ [ (the Linux console's function keys)
    kSs3,         // after ESC O
    kMetaUtf8,    // after ESC and the lead byte of a UTF-8 character
  };
  static constexpr uint8_t kMaxParameters = 8;

  void Ground(uint8_t byte);
  void Control(uint8_t byte);
  void Escape(uint8_t byte);
  void Csi(uint8_t byte);
  void Ss3(uint8_t byte);
  void CollectParameter(uint8_t byte);
  void FinishCsi(uint8_t final_byte);
  void Emit(Key key) { queue_.Push(key); }

  CharacterSet set_;
  State state_ = State::kGround;
  Utf8Assembler utf8_;
  bool after_cr_ = false;
  // Parameter and intermediate bytes of the sequence in progress.
  uint8_t parameters_[kMaxParameters] = {};
  uint8_t parameter_count_ = 0;
  bool parameters_overflowed_ = false;
  KeyQueue queue_;
};

// Turns redirected input into keys: LF or CR LF is kEnter, every other byte
// is a character typed literally (control bytes included). UTF-8 characters
// become their CP437 byte, or kRefused when they have none; a byte that is
// not part of valid UTF-8 is taken as the CP437 byte it is. At the end a
// last line without a line end still gets its kEnter, then kEndOfInput
// follows forever. The caller feeds bytes and calls Finish() at EOF.
class StreamKeyDecoder {
 public:
  void Feed(uint8_t byte);
  void Finish();
  // The next decoded key, oldest first; once finished and drained, always
  // kEndOfInput.
  bool TakeKey(Key* key);
  bool Finished() const { return finished_; }

 private:
  void Plain(uint8_t byte);
  void Emit(Key key) { queue_.Push(key); }

  Utf8Assembler utf8_;
  bool pending_cr_ = false;
  bool line_open_ = false;  // bytes seen since the last line end
  bool finished_ = false;
  KeyQueue queue_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_KEY_DECODING_H_
