#ifndef MORVELIN_CONSOLE_KEYBOARD_H_
#define MORVELIN_CONSOLE_KEYBOARD_H_

#include <cstdint>

namespace morvelin {

enum class KeyCode : uint8_t {
  kCharacter,  // Key::byte holds the CP437 byte typed
  kEnter,
  kBackspace,
  kDelete,
  kInsert,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kEscape,
  kTab,
  kBreak,       // Ctrl-C or Ctrl-Break
  kRefused,     // a character that has no CP437 form
  kOther,       // any other key (a function key, an unused control): the
                // editor ignores it, but it is a key for "Hit any key"
  kEndOfInput,  // the input has ended; nothing more will come
};

struct Key {
  KeyCode code;
  uint8_t byte;  // only for kCharacter
};

constexpr Key CharacterKey(uint8_t byte) {
  return Key{KeyCode::kCharacter, byte};
}
constexpr Key PlainKey(KeyCode code) { return Key{code, 0}; }

// Where the typed lines come from. On the console it yields editing keys; on
// redirected input it yields each byte as kCharacter, kEnter at each line end
// and kEndOfInput after the last byte.
class Keyboard {
 public:
  // True when the input is an interactive keyboard and the screen is the
  // console that the user looks at.
  virtual bool IsConsole() = 0;
  // Waits for the next key; never returns anything but kEndOfInput once the
  // input has ended.
  virtual Key ReadKey() = 0;
  // Drops keys typed ahead and not yet read.
  virtual void DropTypeAhead() = 0;

 protected:
  ~Keyboard() = default;
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_KEYBOARD_H_
