#ifndef MORVELIN_PLATFORM_POSIX_TYPED_CHARACTER_H_
#define MORVELIN_PLATFORM_POSIX_TYPED_CHARACTER_H_

#include <cstdint>

#include "platform/posix/key_queue.h"
#include "platform/posix/utf8_assembler.h"

namespace morvelin {

// Feeds a byte to the UTF-8 character in progress. True when the byte is
// used up: it continues the character, or completes it and the character's
// key (kRefused without a CP437 form) is queued. False when the byte is the
// caller's to decode: no character was in progress, or the byte broke it
// off, and then the bytes held are queued as the CP437 bytes they are.
bool ContinueTypedCharacter(Utf8Assembler& utf8, KeyQueue& queue, uint8_t byte);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TYPED_CHARACTER_H_
