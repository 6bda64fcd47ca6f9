/*
 * Runs the dialogue in stages that share one Session: Start draws the screen and speaks the
 * banner, Converse loops over typed lines, and Finish says farewell and ends the console. Start
 * and Converse return a Flow, and kEndProgram from either skips everything after it, because the
 * console has been ended by then. The quit phrase is the one way out of the loop that leads to
 * Finish.
 */
#include "dialogue/driver.h"

#include "console/text.h"
#include "dialogue/reverse_and_echo.h"
#include "dialogue/session.h"
#include "dialogue/speak_text.h"
#include "dialogue/title_box.h"

namespace morvelin {

namespace {

constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWindowTop = 5;

constexpr char kSpokenBanner[] = "morvelin two point five, keldorway";
constexpr char kFarewell[] = "good bie";
constexpr char kPrompt[] = ":-) ";
constexpr char kQuitPhrase[] = "I QUIT";

constexpr const char* kWelcome[] = {
    "Welcome to MORVELIN * KELDORWAY.  Please enter a word or phrase that",
    "you would like to see, & hear if you have a Sound Blaster, backwards. "
    "That word",
    "will then be printed backwards on your screen and read aloud through "
    "your Sound",
    "Blaster card if you have one.  Some interesting things to try are "
    "peoples names",
    "and very long nonsense words.  When you are completely bored, type "
    "\"I Quit.\"",
};

// Upper-cases a to z (nothing else), then drops blanks at the end and at
// the front.
Text Normalised(const Text& line) {
  Text phrase = line;
  for (uint8_t i = 0; i < phrase.Length(); ++i) {
    const uint8_t byte = phrase.At(i);
    if (byte >= 'a' && byte <= 'z') phrase.Set(i, byte - 'a' + 'A');
  }
  // Both scans work on indexes, so the text is cut just once. Two blanks, "i quit" and one blank
  // make 9 bytes: end stops at 8, begin at 2, and Keep(2, 6) leaves "I QUIT". For a line of blanks
  // end reaches 0, which also stops the second scan, and the phrase is empty.
  uint8_t end = phrase.Length();
  while (end > 0 && phrase.At(end - 1) == ' ') --end;
  uint8_t begin = 0;
  while (begin < end && phrase.At(begin) == ' ') ++begin;
  phrase.Keep(begin, static_cast<uint8_t>(end - begin));
  return phrase;
}

void Speak(Session& session, const char* words) {
  SpeakText(session, Text::FromString(words));
}

Flow Start(Session& session) {
  Console& console = session.console;
  console.SetScreenSize(Console::kColumns, Console::kRows);
  console.SetColours(kLightGrey, kBlue);
  console.Clear();
  PrintTitleBox(console);
  Speak(session, kSpokenBanner);
  // Speak has disarmed the notice again by now, so a failure here takes the fatal end instead of
  // printing the notice and going on.
  if (session.Check(console.SetTextWindow(kWindowTop, Console::kRows),
                    FailureSite::kSetTextWindow) == Flow::kEndProgram) {
    return Flow::kEndProgram;
  }
  for (const char* line : kWelcome) console.Print(line, true);
  return Flow::kContinue;
}

// Reads and echoes phrases until the quit phrase.
Flow Converse(Session& session) {
  Console& console = session.console;
  const Text quit_phrase = Text::FromString(kQuitPhrase);
  for (;;) {
    console.Print("", true);
    Text line;
    switch (console.ReadLine(kPrompt, &line)) {
      case LineResult::kLine:
        break;
      case LineResult::kBreak:
        // The console is ended here, so kEndProgram must follow to keep Finish from drawing and
        // ending it a second time.
        console.End(EndKind::kAfterReport);
        return Flow::kEndProgram;
      case LineResult::kInputEnded:
        return session.Fail(Failure::kInputPastEndOfFile,
                            FailureSite::kReadLine);
    }
    const Text phrase = Normalised(line);
    if (phrase == quit_phrase) return Flow::kContinue;
    // An empty phrase is not filtered out; it is echoed and handed to speech like any other.
    ReverseAndEcho(session, phrase);
  }
}

void Finish(Session& session) {
  Console& console = session.console;
  Speak(session, kFarewell);
  console.SetTextWindow(1, Console::kRows);
  console.SetScreenSize(Console::kColumns, Console::kRows);
  console.SetColours(kLightGrey, kBlack);
  console.Clear();
  PrintTitleBox(console);
  console.Print("", true);
  console.End(EndKind::kNormal);
}

}  // namespace

int RunDialogue(Console& console, FileSystem& files,
                CommandInterpreter& interpreter) {
  Session session(console, files, interpreter);
  if (Start(session) == Flow::kContinue &&
      Converse(session) == Flow::kContinue) {
    Finish(session);
  }
  return 0;
}

}  // namespace morvelin
