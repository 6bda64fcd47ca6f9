#ifndef MORVELIN_PLATFORM_POSIX_KEY_DECODER_H_
#define MORVELIN_PLATFORM_POSIX_KEY_DECODER_H_

#include <cstdint>

#include "console/keyboard.h"
#include "platform/posix/key_queue.h"
#include "platform/posix/utf8_assembler.h"

namespace morvelin {

// Turns the bytes a terminal sends in raw mode into the editor's keys. Pure:
// the caller feeds bytes as they arrive and calls Pause() when no byte
// followed within a short wait while Pending(), which is how a lone Esc is
// told apart from the start of an escape sequence.
//
// UTF-8 characters become their CP437 byte (kRefused when there is none;
// a byte that is not valid UTF-8 is taken as the CP437 byte it is). The
// cursor and editing keys come in their common VT and xterm forms; any
// other escape sequence is swallowed whole and, like a control byte that
// means nothing to the editor, becomes one kOther. Enter is CR, LF, or a
// CR LF that arrives together.
class KeyDecoder {
 public:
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
  void FinishCsi(uint8_t final_byte);
  void DropHeldUtf8AsBytes();
  void Emit(Key key) { queue_.Push(key); }

  State state_ = State::kGround;
  Utf8Assembler utf8_;
  bool after_cr_ = false;
  // Parameter and intermediate bytes of the sequence in progress.
  uint8_t parameters_[kMaxParameters] = {};
  uint8_t parameter_count_ = 0;
  bool parameters_overflowed_ = false;
  KeyQueue queue_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_KEY_DECODER_H_
