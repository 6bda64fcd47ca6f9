#ifndef MORVELIN_READER_DOS_DOUBLE_BUFFER_H_
#define MORVELIN_READER_DOS_DOUBLE_BUFFER_H_

#include <cstdint>

#include "reader/dos/frame_source.h"

namespace morvelin {
namespace speak {

// Two halves of one buffer that lies inside one 64 KiB page of physical
// memory (so that the DMA controller can play either): the output plays one
// half while the main loop fills the other.
struct DoubleBuffer {
  static constexpr uint16_t kFramesPerHalf = 16;  // 160 ms of sound

  uint8_t* half[2];
  uint32_t physical[2];         // physical addresses of the halves
  volatile uint16_t length[2];  // samples waiting in each half, 0 if free
  volatile uint8_t playing;     // the half the output plays or played last
  volatile bool running;        // the output is playing
};

extern DoubleBuffer buffer;

// Places the halves and marks them empty.
void SetUpDoubleBuffer();

// Plays the whole source: once the source can start, fills each free half
// with frames made ahead, and whenever the output is idle with a half
// ready (and ready, if given, says the output is) calls start (interrupts
// disabled) for the half next in order; in between it has the source
// synthesise ahead. The output's interrupt frees each half it has played
// (length 0) and goes on with the other if it is ready, else stops
// (running false). Returns true when everything has been played, false
// when the output has gone half a second without finishing a half (its
// interrupt never comes): then the output may still be running.
bool PlayThrough(FrameSource& source, void (*start)(uint8_t half),
                 bool (*ready)());

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_DOUBLE_BUFFER_H_
