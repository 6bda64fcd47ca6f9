#include "dialogue/speak_text.h"

namespace morvelin {

Flow SpeakText(Session& session, const Text& text) {
  DiskErrorNotice& notice = session.notice;
  Console& console = session.console;
  notice.Arm();
  Flow flow = notice.Handle(console, session.speech_file.Open(kSpeechFileName),
                            FailureSite::kOpenSpeechFile);
  if (flow == Flow::kContinue) {
    flow = notice.Handle(console, session.speech_file.Write(text, true),
                         FailureSite::kWriteSpeechFile);
  }
  if (flow == Flow::kContinue) {
    flow = notice.Handle(console, session.speech_file.Close(),
                         FailureSite::kCloseSpeechFile);
  }
  if (flow == Flow::kContinue) {
    flow = notice.Handle(
        console, console.RunChild(session.interpreter, kReaderScriptName),
        FailureSite::kRunReader);
  }
  if (flow == Flow::kContinue) {
    flow = notice.Handle(console, session.files.Delete(kSpeechFileName),
                         FailureSite::kDeleteSpeechFile);
  }
  notice.Disarm();
  return flow;
}

}  // namespace morvelin
