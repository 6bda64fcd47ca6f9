#ifndef MORVELIN_PLATFORM_POSIX_CURSOR_MOTION_H_
#define MORVELIN_PLATFORM_POSIX_CURSOR_MOTION_H_

#include <cstdint>
#include <string>

namespace morvelin {

// The scrolling margins: unknown after a child, the whole terminal's, or
// a scroll region the screen set.
enum class Margins : uint8_t { kUnknown, kWhole, kRegion };

// What the terminal's relative cursor moves may rely on.
struct MoveRules {
  Margins margins = Margins::kUnknown;
  // The region's rows, for kRegion.
  unsigned region_top = 0;
  unsigned region_bottom = 0;
  // The output processing passes CR on as it is (no OCRNL, no ONOCR), so
  // CR and CR LF move the cursor exactly.
  bool line_moves_exact = false;
};

// The shortest bytes that move the cursor exactly to (row, column) from
// (from_row, from_column), or from where nobody knows (`known` false): an
// absolute move, or relative moves, CR and line feeds where they cannot
// meet a margin.
std::string ShortestMove(const MoveRules& rules, bool known, unsigned from_row,
                         unsigned from_column, unsigned row, unsigned column);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_CURSOR_MOTION_H_
