#include "platform/dos/files.h"

#include "platform/common/error_codes.h"
#include "platform/dos/interrupts.h"

namespace morvelin {
namespace {

constexpr uint16_t kAccessDenied = 0x05;
constexpr uint16_t kFailedThroughHandler = 0x53;

bool Exists(const char* name) {
  Registers r;
  r.ax = 0x4300;  // get file attributes
  r.dx = NearAddress(name);
  return !CallDos(r).carry;
}

}  // namespace

Failure DosFileSystem::Call(Registers* r) {
  critical_errors_.Reset();
  *r = CallDos(*r);
  if (!r->carry) return Failure::kNone;
  if (r->ax == kFailedThroughHandler) r->ax = critical_errors_.TakeError();
  return FileFailureOfDosError(r->ax);
}

Failure DosFileSystem::Create(const char* name, FileHandle* handle) {
  Registers r;
  r.ax = 0x3C00;
  r.cx = 0;  // normal attributes
  r.dx = NearAddress(name);
  const Failure failure = Call(&r);
  if (failure == Failure::kNone) {
    *handle = static_cast<FileHandle>(r.ax);
    return failure;
  }
  // DOS refuses a create with "access denied" both for a read-only file or
  // a directory of that name and for a directory with no free entry left.
  if (r.ax == kAccessDenied && !Exists(name)) return Failure::kTooManyFiles;
  return failure;
}

Failure DosFileSystem::Write(FileHandle handle, const uint8_t* bytes,
                             uint16_t count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.dx = NearAddress(bytes);
  const Failure failure = Call(&r);
  if (failure != Failure::kNone) return failure;
  // DOS reports a full disk as a write of fewer bytes than asked.
  return r.ax == count ? Failure::kNone : Failure::kDiskFull;
}

Failure DosFileSystem::Close(FileHandle handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  return Call(&r);
}

Failure DosFileSystem::Delete(const char* name) {
  Registers r;
  r.ax = 0x4100;
  r.dx = NearAddress(name);
  return Call(&r);
}

}  // namespace morvelin
