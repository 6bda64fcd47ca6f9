/*
 * Passes one input byte to the UTF-8 assembler, queues what comes of it, and tells the caller
 * whether the byte still needs decoding.
 */
#include "platform/posix/typed_character.h"

#include "platform/posix/cp437.h"

namespace morvelin {

bool ContinueTypedCharacter(Utf8Assembler& utf8, KeyQueue& queue,
                            uint8_t byte) {
  if (!utf8.Active()) return false;
  switch (utf8.Continue(byte)) {
    case Utf8Assembler::Step::kMore:
      return true;
    case Utf8Assembler::Step::kComplete:
      queue.Push(KeyForCharacter(utf8.CodePoint()));
      return true;
    case Utf8Assembler::Step::kRejected:
      // Must come before Reset(), which sets HeldCount() to 0.
      queue.PushBytes(utf8.Held(), utf8.HeldCount());
      utf8.Reset();
      return false;
  }
  return false;
}

}  // namespace morvelin
