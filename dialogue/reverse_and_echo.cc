/*
 * Reverses a phrase bytewise, then shows it before the slower spoken hand-off.
 */
#include "dialogue/reverse_and_echo.h"

#include "dialogue/speak_text.h"

namespace morvelin {

Text Reversed(const Text& phrase) {
  Text reversed;
  // Counting from Length() to 1 keeps the unsigned index from wrapping below zero.
  for (uint8_t position = phrase.Length(); position >= 1; --position) {
    reversed.Append(phrase.At(position - 1));
  }
  return reversed;
}

void ReverseAndEcho(Session& session, const Text& phrase) {
  const Text reversed = Reversed(phrase);
  session.console.Print(kEchoPrefix, false);
  session.console.Print(reversed, true);
  SpeakText(session, reversed);
}

}  // namespace morvelin
