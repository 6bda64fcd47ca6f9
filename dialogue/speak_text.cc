/*
 * Hands text to the reader script through a temporary file, in steps that each pass through
 * Session::Check().
 */
#include "dialogue/speak_text.h"

namespace morvelin {

Flow SpeakText(Session& session, const Text& text) {
  OutputFile& file = session.speech_file;
  // What is to be spoken is on the screen before the hand-off begins.
  session.console.Flush();
  // While armed, Check() answers kContinue even for a failure, so a failed Open() still leads on
  // to the later steps.
  session.notice.Arm();
  Flow flow =
      session.Check(file.Open(kSpeechFileName), FailureSite::kOpenSpeechFile);
  if (flow == Flow::kContinue) {
    flow = session.Check(file.Write(text, true), FailureSite::kWriteSpeechFile);
  }
  if (flow == Flow::kContinue) {
    // Must precede the child: a short text sits in the buffer until Close() writes it.
    flow = session.Check(file.Close(), FailureSite::kCloseSpeechFile);
  }
  if (flow == Flow::kContinue) {
    flow = session.Check(
        session.console.RunChild(session.interpreter, kReaderScriptName),
        FailureSite::kRunReader);
  }
  if (flow == Flow::kContinue) {
    flow = session.Check(session.files.Delete(kSpeechFileName),
                         FailureSite::kDeleteSpeechFile);
  }
  session.notice.Disarm();
  return flow;
}

}  // namespace morvelin
