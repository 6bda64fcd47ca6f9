/*
 * Builds a code point from UTF-8 bytes while tracking the range the next byte may fall in. Start()
 * narrows that range for lead bytes with a restricted second byte, and Continue() widens it again
 * once that byte has passed.
 */
#include "platform/posix/utf8_assembler.h"

namespace morvelin {

bool Utf8Assembler::Start(uint8_t lead) {
  count_ = 0;
  held_ = 0;
  next_low_ = 0x80;
  next_high_ = 0xBF;
  // C0 and C1 could begin only overlong forms, so they are refused.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed_ = 2;
    code_point_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed_ = 3;
    code_point_ = lead & 0x0F;
    if (lead == 0xE0) next_low_ = 0xA0;   // overlong below U+0800
    if (lead == 0xED) next_high_ = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed_ = 4;
    code_point_ = lead & 0x07;
    if (lead == 0xF0) next_low_ = 0x90;   // overlong below U+10000
    if (lead == 0xF4) next_high_ = 0x8F;  // past U+10FFFF
  } else {
    return false;
  }
  bytes_[count_++] = lead;
  held_ = 1;
  return true;
}

Utf8Assembler::Step Utf8Assembler::Continue(uint8_t byte) {
  if (byte < next_low_ || byte > next_high_) {
    held_ = 0;
    return Step::kRejected;
  }
  next_low_ = 0x80;
  next_high_ = 0xBF;
  bytes_[count_++] = byte;
  // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (count_ < needed_) return Step::kMore;
  held_ = 0;
  return Step::kComplete;
}

}  // namespace morvelin
