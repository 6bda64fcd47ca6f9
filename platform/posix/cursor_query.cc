/*
 * Brackets a cursor query on the terminal's input: waiting bytes are set aside first, then
 * arriving bytes run through a filter until it has the answer or the time is up, and what is left
 * goes back as type-ahead.
 */
#include "platform/posix/cursor_query.h"

#include <time.h>

#include <string>

#include "platform/posix/vt.h"

namespace morvelin {
namespace {

// Monotonic, so setting the wall clock can't stretch or cut a wait.
long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void KeepTypeAhead(TerminalInput& input) {
  std::string typed;
  // The bound ends the loop even when input keeps arriving as fast as it is read.
  for (int reads = 0; reads < 64; ++reads) {
    if (input.ReadMore(0, &typed) != TerminalInput::Status::kData) break;
  }
  input.Keep(typed);
}

bool AwaitCursorReport(TerminalInput& input, int wait_ms, unsigned* row,
                       unsigned* column) {
  CursorReportFilter filter;
  std::string after;
  const long deadline = MillisecondsNow() + wait_ms;
  while (!filter.Answered()) {
    // Worked out anew for each read, so that keys or interruptions don't extend the wait.
    const long left = deadline - MillisecondsNow();
    if (left <= 0) break;
    std::string arrived;
    const TerminalInput::Status status =
        input.ReadMore(static_cast<int>(left), &arrived);
    if (status == TerminalInput::Status::kData) {
      for (size_t i = 0; i < arrived.size(); ++i) {
        if (filter.Answered()) {
          after.push_back(arrived[i]);
        } else {
          filter.Feed(static_cast<uint8_t>(arrived[i]));
        }
      }
    } else if (status != TerminalInput::Status::kInterrupted) {
      break;
    }
  }
  filter.Finish();
  // These bytes came before those in `after`; the other order would swap keys.
  input.Keep(filter.Typed());
  input.Keep(after);
  if (!filter.Answered()) return false;
  *row = filter.Row();
  *column = filter.Column();
  return true;
}

}  // namespace morvelin
