#ifndef MORVELIN_TESTS_FUZZ_KEY_NAMES_H_
#define MORVELIN_TESTS_FUZZ_KEY_NAMES_H_

#include <string>
#include <vector>

#include "console/keyboard.h"

namespace morvelin::fuzzing {

bool SameKey(Key a, Key b);
// Keys as text for a report: <hh> for a character, {code} for the others.
std::string KeysText(const std::vector<Key>& keys);

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_KEY_NAMES_H_
