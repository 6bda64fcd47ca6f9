/*
 * Ends the process at the first broken invariant, message first.
 */
#include "tests/fuzz/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace morvelin::fuzzing {

void InvariantBroken(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  // abort() need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace morvelin::fuzzing
