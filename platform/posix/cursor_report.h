#ifndef MORVELIN_PLATFORM_POSIX_CURSOR_REPORT_H_
#define MORVELIN_PLATFORM_POSIX_CURSOR_REPORT_H_

#include <string>

namespace morvelin {

// Finds the terminal's answer to a cursor query, ESC [ row ; column R, in
// bytes read from the terminal, and cuts it out, leaving every other byte
// (keys typed meanwhile) in order. False, and nothing changed, when the
// bytes hold no complete answer.
bool ExtractCursorReport(std::string* bytes, unsigned* row, unsigned* column);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_CURSOR_REPORT_H_
