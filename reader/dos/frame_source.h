#ifndef MORVELIN_READER_DOS_FRAME_SOURCE_H_
#define MORVELIN_READER_DOS_FRAME_SOURCE_H_

#include <cstdint>

namespace morvelin {
namespace speak {

// Where the players take their sound from, one frame at a time: speech
// synthesised ahead into memory, or the engine as it synthesises.
class FrameSource {
 public:
  // FramesMade when NextFrame has no end of frames made ahead: all are
  // made, or it synthesises each as it is asked.
  static constexpr uint16_t kAll = 0xFFFF;

  // Writes up to a frame of unsigned 8-bit samples and returns their
  // number, 0 at the end.
  virtual uint16_t NextFrame(uint8_t* out) = 0;
  // How many frames NextFrame gives without synthesising, or kAll.
  virtual uint16_t FramesMade() = 0;
  // Synthesises one frame ahead; false when there is nothing left to make
  // or no room to keep it.
  virtual bool MakeAhead() = 0;
  // Whether the output can start now and, at the speed synthesis has shown
  // so far, not run dry before the end.
  virtual bool CanStart() = 0;

 protected:
  ~FrameSource() = default;
};

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_FRAME_SOURCE_H_
