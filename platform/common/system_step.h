#ifndef MORVELIN_PLATFORM_COMMON_SYSTEM_STEP_H_
#define MORVELIN_PLATFORM_COMMON_SYSTEM_STEP_H_

#include <cstdint>

namespace morvelin {

// The system step an error came from, for each backend's mapping of its
// system's errors to failures: some errors mean different things on
// different steps (not found: the path on create, the file on delete, the
// interpreter on spawn).
enum class SystemStep : uint8_t {
  kCreate,
  kWrite,
  kClose,
  kDelete,
  kSpawn,
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_SYSTEM_STEP_H_
