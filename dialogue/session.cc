/*
 * Turns a step's outcome into a Flow, with the notice's armed state deciding whether the program
 * survives a failure.
 */
#include "dialogue/session.h"

namespace morvelin {

Flow Session::Fail(Failure failure, FailureSite site) {
  if (notice.IsArmed()) {
    notice.Print(console);
    return Flow::kContinue;
  }
  console.FatalEnd(failure, site);
  return Flow::kEndProgram;
}

Flow Session::Check(Failure outcome, FailureSite site) {
  return outcome == Failure::kNone ? Flow::kContinue : Fail(outcome, site);
}

}  // namespace morvelin
