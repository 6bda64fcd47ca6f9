/*
 * Cuts a byte string into UTF-8 pieces by matching it against a table of byte ranges. SplitUtf8
 * finds the form for a lead byte, counts the following bytes that fit it, and decodes a code point
 * once the whole form has matched; the pieces cover the input in order, without gaps or overlaps.
 * IsWellFormedUtf8 judges a string by that split, while EncodeUtf8 works by shifts alone and never
 * consults the table.
 */
#include "tests/fuzz/utf8_reference.h"

namespace morvelin::fuzzing {
namespace {

// The well-formed byte sequences of more than one byte: the lead byte's
// range, the second byte's range and the length; every later byte is
// 0x80..0xBF.
struct SequenceForm {
  uint8_t lead_low;
  uint8_t lead_high;
  uint8_t second_low;
  uint8_t second_high;
  uint8_t length;
};

// The lead ranges do not overlap, so the first match is the sole one. The narrowed second bytes
// shut out overlong forms (after E0 and F0), surrogates (after ED) and values above U+10FFFF
// (after F4).
constexpr SequenceForm kForms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2},  // U+0080..U+07FF
    {0xE0, 0xE0, 0xA0, 0xBF, 3},  // U+0800..U+0FFF
    {0xE1, 0xEC, 0x80, 0xBF, 3},  // U+1000..U+CFFF
    {0xED, 0xED, 0x80, 0x9F, 3},  // U+D000..U+D7FF
    {0xEE, 0xEF, 0x80, 0xBF, 3},  // U+E000..U+FFFF
    {0xF0, 0xF0, 0x90, 0xBF, 4},  // U+10000..U+3FFFF
    {0xF1, 0xF3, 0x80, 0xBF, 4},  // U+40000..U+FFFFF
    {0xF4, 0xF4, 0x80, 0x8F, 4},  // U+100000..U+10FFFF
};

const SequenceForm* FormFor(uint8_t lead) {
  for (const SequenceForm& form : kForms) {
    if (lead >= form.lead_low && lead <= form.lead_high) return &form;
  }
  return nullptr;
}

uint32_t CodePointOf(const std::string& bytes, size_t start, uint8_t length) {
  // Indexed by length; no form is shorter than 2, so the first two entries only fill places. E2 82
  // AC: E2 & 0F gives 2, then 82 makes it 0x82, then AC makes it 0x20AC.
  static const uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  uint32_t code_point = static_cast<uint8_t>(bytes[start]) & kLeadMask[length];
  for (uint8_t i = 1; i < length; ++i) {
    code_point =
        (code_point << 6) | (static_cast<uint8_t>(bytes[start + i]) & 0x3Fu);
  }
  return code_point;
}

}  // namespace

std::vector<Utf8Piece> SplitUtf8(const std::string& bytes) {
  std::vector<Utf8Piece> pieces;
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t lead = static_cast<uint8_t>(bytes[at]);
    if (lead < 0x80) {
      pieces.push_back({Utf8Piece::Kind::kAscii, at, 1, lead});
      ++at;
      continue;
    }
    const SequenceForm* form = FormFor(lead);
    if (form == nullptr) {
      pieces.push_back({Utf8Piece::Kind::kIllFormed, at, 1, 0});
      ++at;
      continue;
    }
    // The lead counts as matched, so the position moves on by at least one byte. In E2 82 41 the
    // count stops at 2: E2 82 becomes one ill-formed piece and 41 is read afresh as ASCII.
    size_t matched = 1;
    while (matched < form->length && at + matched < bytes.size()) {
      const uint8_t byte = static_cast<uint8_t>(bytes[at + matched]);
      const uint8_t low = matched == 1 ? form->second_low : 0x80;
      const uint8_t high = matched == 1 ? form->second_high : 0xBF;
      if (byte < low || byte > high) break;
      ++matched;
    }
    Utf8Piece piece{Utf8Piece::Kind::kIllFormed, at, matched, 0};
    // The full match is tested first, since a complete character at the very end of the bytes also
    // meets the condition for kIncomplete.
    if (matched == form->length) {
      piece.kind = Utf8Piece::Kind::kCharacter;
      piece.code_point = CodePointOf(bytes, at, form->length);
    } else if (at + matched == bytes.size()) {
      piece.kind = Utf8Piece::Kind::kIncomplete;
    }
    pieces.push_back(piece);
    at += matched;
  }
  return pieces;
}

std::string EncodeUtf8(uint32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return out;
}

bool IsWellFormedUtf8(const std::string& bytes) {
  for (const Utf8Piece& piece : SplitUtf8(bytes)) {
    if (piece.kind == Utf8Piece::Kind::kIllFormed ||
        piece.kind == Utf8Piece::Kind::kIncomplete) {
      return false;
    }
  }
  return true;
}

}  // namespace morvelin::fuzzing
