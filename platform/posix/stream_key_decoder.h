#ifndef MORVELIN_PLATFORM_POSIX_STREAM_KEY_DECODER_H_
#define MORVELIN_PLATFORM_POSIX_STREAM_KEY_DECODER_H_

#include <cstdint>

#include "console/keyboard.h"
#include "platform/posix/key_queue.h"
#include "platform/posix/utf8_assembler.h"

namespace morvelin {

// Turns redirected input into keys: LF or CR LF is kEnter, every other byte
// is a character typed literally (control bytes included). UTF-8 characters
// become their CP437 byte, or kRefused when they have none; a byte that is
// not part of valid UTF-8 is taken as the CP437 byte it is. At the end a
// last line without a line end still gets its kEnter, then kEndOfInput
// follows forever. Pure: the caller feeds bytes and calls Finish() at EOF.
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
  void DropHeldUtf8AsBytes();
  void Emit(Key key) { queue_.Push(key); }

  Utf8Assembler utf8_;
  bool pending_cr_ = false;
  bool line_open_ = false;  // bytes seen since the last line end
  bool finished_ = false;
  KeyQueue queue_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_STREAM_KEY_DECODER_H_
