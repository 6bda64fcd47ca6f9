// The DOS error codes of file functions and of EXEC, and the messages the
// program shows for them.

#include "platform/common/error_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "console/failure.h"

namespace morvelin {
namespace {

// One code with the text it leads to in each of two uses: 02h is "File not found" for a file
// function but "Illegal function call" for EXEC. In the table below, only 08h gives EXEC another
// text, "Out of memory".
struct DosError {
  // Also becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores.
  const char* name;
  uint16_t code;
  const char* file_message;  // of a create, write, close or delete
  const char* exec_message;  // of EXEC
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DosError.
void PrintTo(const DosError& error, std::ostream* out) { *out << error.name; }

// Holds no state of its own: the base class hands a table row to the test through GetParam. The
// class name ties TEST_P to INSTANTIATE_TEST_SUITE_P, so a new name has to go into both.
class DosErrorTest : public ::testing::TestWithParam<DosError> {};

TEST_P(DosErrorTest, ShowsItsMessage) {
  const DosError& e = GetParam();
  // Two steps are checked at once, from DOS code to Failure and from Failure to text, so a
  // mismatch can lie in either: 27h has to come out as "Disk full" here. EXPECT_STREQ compares
  // characters, not pointers, and lets the EXEC check run even if this one fails.
  EXPECT_STREQ(FailureMessage(FileFailureOfDosError(e.code)), e.file_message);
  EXPECT_STREQ(FailureMessage(ExecFailureOfDosError(e.code)), e.exec_message);
}

// Error 53h stands for a critical error (INT 24h) that the program failed
// when no code of its own was noted; 13h to 1Fh are those codes.
INSTANTIATE_TEST_SUITE_P(
    DosErrors, DosErrorTest,
    ::testing::Values(
        DosError{"InvalidFunction", 0x01, "Illegal function call",
                 "Illegal function call"},
        DosError{"FileNotFound", 0x02, "File not found",
                 "Illegal function call"},
        DosError{"PathNotFound", 0x03, "Path not found",
                 "Illegal function call"},
        DosError{"NoFreeHandle", 0x04, "Too many files",
                 "Illegal function call"},
        DosError{"AccessDenied", 0x05, "Path/File access error",
                 "Illegal function call"},
        DosError{"InvalidHandle", 0x06, "Bad file name or number",
                 "Illegal function call"},
        DosError{"InsufficientMemory", 0x08, "Out of memory", "Out of memory"},
        DosError{"BadEnvironment", 0x0A, "Device I/O error",
                 "Illegal function call"},
        DosError{"BadFormat", 0x0B, "Device I/O error",
                 "Illegal function call"},
        DosError{"InvalidDrive", 0x0F, "Path not found",
                 "Illegal function call"},
        DosError{"WriteProtected", 0x13, "Permission denied",
                 "Illegal function call"},
        DosError{"UnknownUnit", 0x14, "Device I/O error",
                 "Illegal function call"},
        DosError{"DriveNotReady", 0x15, "Disk not ready",
                 "Illegal function call"},
        DosError{"DataError", 0x17, "Device I/O error",
                 "Illegal function call"},
        DosError{"SeekError", 0x19, "Device I/O error",
                 "Illegal function call"},
        DosError{"UnknownMedia", 0x1A, "Disk-media error",
                 "Illegal function call"},
        DosError{"SectorNotFound", 0x1B, "Device I/O error",
                 "Illegal function call"},
        DosError{"WriteFault", 0x1D, "Device fault", "Illegal function call"},
        DosError{"ReadFault", 0x1E, "Device I/O error",
                 "Illegal function call"},
        DosError{"GeneralFailure", 0x1F, "Device I/O error",
                 "Illegal function call"},
        DosError{"SharingViolation", 0x20, "Path/File access error",
                 "Illegal function call"},
        DosError{"LockViolation", 0x21, "Path/File access error",
                 "Illegal function call"},
        DosError{"DiskFull", 0x27, "Disk full", "Illegal function call"},
        DosError{"FailedOnCriticalError", 0x53, "Device I/O error",
                 "Illegal function call"},
        DosError{"Unknown", 0xFFFF, "Device I/O error",
                 "Illegal function call"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvelin
