#include "dialogue/speak_text.h"

namespace morvelin {

void SpeakText(Session& session, const Text& text) {
  OutputFile& file = session.speech_file;
  // What is to be spoken is on the screen before the hand-off begins.
  session.console.Flush();
  // Armed, a failing step prints the notice and the next one runs.
  session.notice.Arm();
  session.Check(file.Open(kSpeechFileName), FailureSite::kOpenSpeechFile);
  session.Check(file.Write(text, true), FailureSite::kWriteSpeechFile);
  session.Check(file.Close(), FailureSite::kCloseSpeechFile);
  session.Check(
      session.console.RunChild(session.interpreter, kReaderScriptName),
      FailureSite::kRunReader);
  session.Check(session.files.Delete(kSpeechFileName),
                FailureSite::kDeleteSpeechFile);
  session.notice.Disarm();
}

}  // namespace morvelin
