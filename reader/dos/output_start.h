#ifndef MORVELIN_READER_DOS_OUTPUT_START_H_
#define MORVELIN_READER_DOS_OUTPUT_START_H_

#include <cstdint>

namespace morvelin {
namespace speak {

// The output starts with at least this many frames made: the first half of
// the double buffer.
constexpr uint32_t kFirstFrames = 16;

// Whether the output can start now and, at the synthesis speed measured so
// far, play to the end without running dry. made: frames synthesised in
// all; ahead: of these, the frames not yet played; total: frames of the
// whole speech; ticks: BIOS clock ticks (54.925 ms) the synthesis of the
// made frames took at most; margin_16ths: how much slower synthesis may
// run once the output plays, in 1/16 (16: no slower).
bool OutputCanStart(uint32_t made, uint32_t ahead, uint32_t total,
                    uint32_t ticks, uint16_t margin_16ths);

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_OUTPUT_START_H_
