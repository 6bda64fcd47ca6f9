#ifndef MORVELIN_PLATFORM_COMMON_WRITE_ALL_H_
#define MORVELIN_PLATFORM_COMMON_WRITE_ALL_H_

#include <cstddef>

namespace morvelin {

// Writes every byte, retrying interrupted and short writes. Returns 0, or
// the errno of the write that failed. Async-signal-safe.
int WriteAll(int fd, const void* bytes, size_t count);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_WRITE_ALL_H_
