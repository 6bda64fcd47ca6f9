/*
 * Compares keys and turns a list of them into text.
 */
#include "tests/fuzz/key_names.h"

#include <cstdio>

namespace morvelin::fuzzing {

bool SameKey(Key a, Key b) {
  // byte counts for kCharacter alone: two keys that share another code are the same key even when
  // their bytes differ.
  return a.code == b.code &&
         (a.code != KeyCode::kCharacter || a.byte == b.byte);
}

std::string KeysText(const std::vector<Key>& keys) {
  std::string text;
  char name[16];
  for (const Key& key : keys) {
    if (key.code == KeyCode::kCharacter) {
      std::snprintf(name, sizeof name, "<%02X>", key.byte);
    } else {
      std::snprintf(name, sizeof name, "{%d}", static_cast<int>(key.code));
    }
    text += name;
  }
  return text;
}

}  // namespace morvelin::fuzzing
