#ifndef MORVELIN_DIALOGUE_REVERSE_AND_ECHO_H_
#define MORVELIN_DIALOGUE_REVERSE_AND_ECHO_H_

#include "console/text.h"
#include "dialogue/session.h"

namespace morvelin {

constexpr char kEchoPrefix[] = "(-: ";

// The phrase with its bytes in the opposite order.
Text Reversed(const Text& phrase);

// Prints the echo prefix and the reversed phrase, then has it spoken.
void ReverseAndEcho(Session& session, const Text& phrase);

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_REVERSE_AND_ECHO_H_
