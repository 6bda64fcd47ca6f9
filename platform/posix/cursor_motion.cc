#include "platform/posix/cursor_motion.h"

#include "platform/posix/vt.h"

namespace morvelin {

std::string ShortestMove(const MoveRules& rules, bool known, unsigned from_row,
                         unsigned from_column, unsigned row, unsigned column) {
  std::string best;
  AppendCursorPosition(&best, row, column);
  if (!known) return best;
  if (from_row == row && from_column == column) return "";
  const auto consider = [&best](const std::string& bytes) {
    if (bytes.size() < best.size()) best = bytes;
  };
  // Within the target row, from column `at`.
  const auto along = [&rules, column](unsigned at, std::string bytes) {
    if (at == column) return bytes;
    if (column == 1 && rules.line_moves_exact) return bytes + "\r";
    std::string forward = bytes;
    std::string back = bytes;
    if (column > at) {
      AppendCursorForward(&forward, column - at);
      return forward;
    }
    AppendCursorBackward(&back, at - column);
    if (rules.line_moves_exact) {
      forward += "\r";
      AppendCursorForward(&forward, column - 1);
      if (forward.size() < back.size()) return forward;
    }
    return back;
  };
  if (row == from_row) {
    consider(along(from_column, ""));
    return best;
  }
  // Relative moves up and down stop at a margin they meet, and a line feed
  // on the bottom margin scrolls; the terminal's own margins are at row 25
  // or below. Unknown margins allow neither.
  const bool whole = rules.margins == Margins::kWhole;
  const bool region = rules.margins == Margins::kRegion;
  if (row > from_row) {
    const unsigned rows = row - from_row;
    const bool meets_bottom =
        region && from_row <= rules.region_bottom && row > rules.region_bottom;
    if ((whole || region) && !meets_bottom) {
      std::string down;
      AppendCursorDown(&down, rows);
      consider(along(from_column, down));
      // Nor does a line feed meet the bottom margin. From column 1 it ends
      // in column 1 whatever the terminal's output processing adds to it (a
      // CR, with ONLCR).
      if (from_column == 1 || rules.line_moves_exact) {
        std::string feeds = from_column == 1 ? "" : "\r";
        feeds.append(rows, '\n');
        consider(along(1, feeds));
      }
    }
  } else {
    const bool meets_top =
        region && from_row >= rules.region_top && row < rules.region_top;
    if ((whole || region) && !meets_top) {
      std::string up;
      AppendCursorUp(&up, from_row - row);
      consider(along(from_column, up));
    }
  }
  return best;
}

}  // namespace morvelin
