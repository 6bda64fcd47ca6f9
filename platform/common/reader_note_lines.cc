#include "platform/common/reader_note_lines.h"

namespace morvelin {

size_t NextReaderNoteLine(const char* bytes, size_t length, size_t* at,
                          char* line, size_t capacity) {
  if (capacity == 0) return 0;
  while (*at < length) {
    const size_t start = *at;
    size_t end = start;
    while (end < length && bytes[end] != '\n') ++end;
    *at = end < length ? end + 1 : end;
    if (end > start && bytes[end - 1] == '\r') --end;
    if (end == start) continue;
    size_t written = 0;
    for (size_t i = start; i < end && written + 1 < capacity; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      line[written++] = c < 0x20 || c > 0x7e ? '?' : static_cast<char>(c);
    }
    line[written] = '\0';
    return written;
  }
  line[0] = '\0';
  return 0;
}

}  // namespace morvelin
