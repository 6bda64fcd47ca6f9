#ifndef MORVELIN_TESTS_FUZZ_INVARIANT_H_
#define MORVELIN_TESTS_FUZZ_INVARIANT_H_

#include <string>

namespace morvelin::fuzzing {

// Prints which invariant an input broke and aborts, which the fuzzer records
// as a finding and the replay test as a failure.
[[noreturn]] void InvariantBroken(const std::string& what);

inline void Require(bool holds, const char* what) {
  if (!holds) InvariantBroken(what);
}

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_INVARIANT_H_
