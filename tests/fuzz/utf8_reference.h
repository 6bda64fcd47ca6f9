#ifndef MORVELIN_TESTS_FUZZ_UTF8_REFERENCE_H_
#define MORVELIN_TESTS_FUZZ_UTF8_REFERENCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvelin::fuzzing {

// An independent reading of UTF-8 for checking the decoders: the table of
// well-formed byte sequences written out as ranges, applied to a whole
// string at once rather than byte by byte as the decoders do.
struct Utf8Piece {
  enum class Kind : uint8_t {
    kAscii,       // one byte below 0x80
    kCharacter,   // a well-formed multi-byte character: code_point
    kIllFormed,   // a maximal subpart broken off by a byte that cannot follow
    kIncomplete,  // a well-formed beginning cut off by the end of the bytes
  };
  Kind kind;
  size_t start;
  size_t length;
  uint32_t code_point;
};

// Splits the bytes into pieces: each ASCII byte, each well-formed character
// and each maximal subpart of an ill-formed sequence (a byte that can begin
// no character is a subpart of one byte).
std::vector<Utf8Piece> SplitUtf8(const std::string& bytes);

// The UTF-8 form of a code point below 0x110000 (surrogates included, for
// building ill-formed input).
std::string EncodeUtf8(uint32_t code_point);

// True when the bytes are well-formed UTF-8 throughout.
bool IsWellFormedUtf8(const std::string& bytes);

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_UTF8_REFERENCE_H_
