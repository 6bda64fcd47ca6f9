/*
 * Two fixed tables behind the fatal report: one turns a Failure into its message, the other a
 * FailureSite into the segment and offset printed after it. Both are plain switches without state,
 * and each has a fallback after the switch for a value that matches no case.
 */
#include "console/failure.h"

namespace morvelin {

const char* FailureMessage(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "";
    case Failure::kPermissionDenied:
      return "Permission denied";
    case Failure::kPathFileAccessError:
      return "Path/File access error";
    case Failure::kTooManyFiles:
      return "Too many files";
    case Failure::kPathNotFound:
      return "Path not found";
    case Failure::kDiskNotReady:
      return "Disk not ready";
    case Failure::kDiskMediaError:
      return "Disk-media error";
    case Failure::kDeviceFault:
      return "Device fault";
    case Failure::kDeviceIoError:
      return "Device I/O error";
    case Failure::kBadFileNameOrNumber:
      return "Bad file name or number";
    case Failure::kDiskFull:
      return "Disk full";
    case Failure::kOutOfMemory:
      return "Out of memory";
    case Failure::kIllegalFunctionCall:
      return "Illegal function call";
    case Failure::kFileNotFound:
      return "File not found";
    case Failure::kInputPastEndOfFile:
      return "Input past end of file";
  }
  // Reached only by a value outside the enum. As the switch has no default label, compilers can
  // warn when a new Failure lacks a case.
  return "";
}

SiteAddress AddressOf(FailureSite site) {
  // One code segment; the offsets only have to be fixed and distinct so that
  // a report tells the steps apart.
  constexpr uint16_t kCodeSegment = 0x0D4E;
  // For kReadLine the report shows 0D4E:0312. Offsets need not follow the enum's order:
  // kSetTextWindow comes last and has the lowest.
  switch (site) {
    case FailureSite::kReadLine:
      return {kCodeSegment, 0x0312};
    case FailureSite::kOpenSpeechFile:
      return {kCodeSegment, 0x0498};
    case FailureSite::kWriteSpeechFile:
      return {kCodeSegment, 0x04C6};
    case FailureSite::kCloseSpeechFile:
      return {kCodeSegment, 0x04E1};
    case FailureSite::kRunReader:
      return {kCodeSegment, 0x0517};
    case FailureSite::kDeleteSpeechFile:
      return {kCodeSegment, 0x0550};
    case FailureSite::kSetTextWindow:
      return {kCodeSegment, 0x0126};
  }
  // No site above has offset 0, so the fallback cannot be mistaken for one.
  return {kCodeSegment, 0x0000};
}

}  // namespace morvelin
