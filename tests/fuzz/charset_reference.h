#ifndef MORVELIN_TESTS_FUZZ_CHARSET_REFERENCE_H_
#define MORVELIN_TESTS_FUZZ_CHARSET_REFERENCE_H_

#include <cstdint>

namespace morvelin::fuzzing {

// The character of a byte of 0xA0 or above in ISO 8859-15: the byte itself,
// as in ISO 8859-1, but for the eight that differ.
uint32_t Latin9Character(uint8_t byte);

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_CHARSET_REFERENCE_H_
