#ifndef MORVELIN_TESTS_POSIX_KEY_NAMES_H_
#define MORVELIN_TESTS_POSIX_KEY_NAMES_H_

#include <cstdio>
#include <string>

#include "console/keyboard.h"

namespace morvelin {

// A key written the way the tests' tables spell it: printable ASCII as
// itself, other CP437 bytes as <hex>, other keys as {Name}.
inline std::string KeyName(Key key) {
  static const char* const kNames[] = {
      "",        "{Enter}", "{BS}",      "{Del}",   "{Ins}", "{Left}",
      "{Right}", "{Up}",    "{Down}",    "{Home}",  "{End}", "{Esc}",
      "{Tab}",   "{Break}", "{Refused}", "{Other}", "{EOF}"};
  if (key.code != KeyCode::kCharacter) {
    return kNames[static_cast<int>(key.code)];
  }
  if (key.byte >= 0x20 && key.byte <= 0x7E) return std::string(1, key.byte);
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02X>", key.byte);
  return hex;
}

}  // namespace morvelin

#endif  // MORVELIN_TESTS_POSIX_KEY_NAMES_H_
