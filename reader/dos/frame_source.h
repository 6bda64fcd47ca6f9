#ifndef MORVELIN_READER_DOS_FRAME_SOURCE_H_
#define MORVELIN_READER_DOS_FRAME_SOURCE_H_

#include <cstdint>

namespace morvelin {
namespace speak {

// Where the players take their sound from, one frame at a time: the engine
// as it synthesises, or speech made beforehand. NextFrame writes up to a
// frame of unsigned 8-bit samples and returns their number, 0 at the end.
class FrameSource {
 public:
  virtual uint16_t NextFrame(uint8_t* out) = 0;

 protected:
  ~FrameSource() = default;
};

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_FRAME_SOURCE_H_
