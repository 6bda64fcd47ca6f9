/*
 * Looks the byte up in a table of exceptions, so 0xA4 gives U+20AC, and returns any other byte
 * unchanged.
 */
#include "tests/fuzz/charset_reference.h"

namespace morvelin::fuzzing {

uint32_t Latin9Character(uint8_t byte) {
  static const uint16_t kDiffering[][2] = {
      {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
      {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
  for (const auto& differing : kDiffering) {
    if (differing[0] == byte) return differing[1];
  }
  return byte;
}

}  // namespace morvelin::fuzzing
