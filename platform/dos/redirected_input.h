#ifndef MORVELIN_PLATFORM_DOS_REDIRECTED_INPUT_H_
#define MORVELIN_PLATFORM_DOS_REDIRECTED_INPUT_H_

#include <cstdint>

#include "console/keyboard.h"

namespace morvelin {

// Turns the bytes of redirected standard input into keys: CR LF, CR or LF is
// kEnter, every other byte a character typed literally. The end of the data
// or a Ctrl-Z, the end-of-file mark of DOS text files, ends the input; a last
// line without a line end is still a line, so a file gives the same dialogue
// however its last line ends. Pure: the keyboard feeds it what DOS reads.
class RedirectedInput {
 public:
  // Takes the next byte; true with the key it makes in `key`. The LF of a
  // CR LF makes none, nor do a Ctrl-Z and every byte after it.
  bool Feed(uint8_t byte, Key* key);
  // Whether a Ctrl-Z has ended the input: nothing more need be read.
  bool Ended() const { return ended_; }
  // The key once no byte comes any more: kEnter for a last line that has no
  // line end, then kEndOfInput for good.
  Key AtEnd();

 private:
  bool after_carriage_return_ = false;
  bool line_open_ = false;  // bytes have come since the last line end
  bool ended_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_REDIRECTED_INPUT_H_
