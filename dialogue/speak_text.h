#ifndef MORVELIN_DIALOGUE_SPEAK_TEXT_H_
#define MORVELIN_DIALOGUE_SPEAK_TEXT_H_

#include "console/text.h"
#include "dialogue/session.h"

namespace morvelin {

constexpr char kSpeechFileName[] = "MORVELIN.TMP";
constexpr char kReaderScriptName[] = "READTEMP.BAT";

// Has the text read aloud: writes it with CR LF into the speech file, runs
// the reader script through the command interpreter, waits, and deletes the
// speech file. A failing step shows the disk-error notice and the hand-off
// goes on with the next step; every step is tried exactly once, and the
// hand-off never ends the program.
void SpeakText(Session& session, const Text& text);

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_SPEAK_TEXT_H_
