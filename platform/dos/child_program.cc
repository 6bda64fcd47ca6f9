#include "platform/dos/child_program.h"

#include <cstdint>

#include "platform/common/error_codes.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/program_segment_prefix.h"

extern "C" uint16_t exec_child(const char* program, const void* parameters);

namespace morvelin {
namespace {

// DOS keeps an environment within 32 KiB.
constexpr uint16_t kEnvironmentLimit = 0x8000;
constexpr uint8_t kPathCapacity = 128;
constexpr char kDefaultInterpreter[] = "\\COMMAND.COM";
constexpr char kComspecEntry[] = "COMSPEC=";

// An environment starts at a paragraph: no entries, then (from DOS 3) a
// count of 0 further strings.
constexpr uint16_t kParagraph = 16;
alignas(kParagraph) constexpr uint8_t kEmptyEnvironment[kParagraph] = {};

struct [[gnu::packed]] ExecParameters {
  uint16_t environment_segment;
  uint16_t tail_offset;
  uint16_t tail_segment;
  uint16_t first_fcb_offset;
  uint16_t first_fcb_segment;
  uint16_t second_fcb_offset;
  uint16_t second_fcb_segment;
};

// An unopened file control block with a blank name, for the child's PSP.
struct BlankFcb {
  uint8_t drive = 0;
  char name[11] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  uint8_t rest[25] = {};
};

// A command tail: its length, the text and a carriage return.
struct CommandTail {
  uint8_t length = 0;
  char text[127] = {};
};

enum class Comspec : uint8_t { kFound, kAbsent, kTooLong };

// Copies the value of the environment's COMSPEC entry into `path`.
Comspec FindComspec(uint16_t environment, char (&path)[kPathCapacity]) {
  uint16_t offset = 0;
  while (offset < kEnvironmentLimit &&
         FarReadByte(environment, offset) != '\0') {
    uint16_t matched = 0;
    while (kComspecEntry[matched] != '\0' &&
           FarReadByte(environment, offset + matched) ==
               static_cast<uint8_t>(kComspecEntry[matched])) {
      ++matched;
    }
    uint16_t end = offset;
    while (end < kEnvironmentLimit && FarReadByte(environment, end) != '\0') {
      ++end;
    }
    if (kComspecEntry[matched] == '\0') {
      const uint16_t value = offset + matched;
      if (end - value >= kPathCapacity) return Comspec::kTooLong;
      uint8_t length = 0;
      for (uint16_t at = value; at < end; ++at) {
        path[length++] = static_cast<char>(FarReadByte(environment, at));
      }
      path[length] = '\0';
      return Comspec::kFound;
    }
    offset = end + 1;
  }
  return Comspec::kAbsent;
}

}  // namespace

Failure ChildProgram::RunScript(const char* script_name) {
  const uint16_t segment = DataSegment();
  uint16_t environment = ReadPspWord(PspField::kEnvironmentSegment);

  char program[kPathCapacity];
  // Segment 0 is no environment at all (a parent may have freed it). The
  // child gets an empty one then: for EXEC, 0 would mean a copy of the
  // program's, which DOS would take from the interrupt vectors.
  const Comspec comspec =
      environment == 0 ? Comspec::kAbsent : FindComspec(environment, program);
  if (environment == 0) {
    environment = static_cast<uint16_t>(
        segment + NearAddress(kEmptyEnvironment) / kParagraph);
  }
  switch (comspec) {
    case Comspec::kFound:
      break;
    case Comspec::kAbsent:
      for (uint8_t i = 0; i < sizeof kDefaultInterpreter; ++i) {
        program[i] = kDefaultInterpreter[i];
      }
      break;
    case Comspec::kTooLong:  // no program DOS could start
      return Failure::kIllegalFunctionCall;
  }

  CommandTail tail;
  const char kSwitch[] = "/C ";
  for (const char* c = kSwitch; *c != '\0'; ++c) tail.text[tail.length++] = *c;
  for (const char* c = script_name; *c != '\0'; ++c) {
    if (tail.length == sizeof tail.text - 1) {
      return Failure::kIllegalFunctionCall;
    }
    tail.text[tail.length++] = *c;
  }
  tail.text[tail.length] = '\r';

  BlankFcb first_fcb;
  BlankFcb second_fcb;
  ExecParameters parameters = {
      environment, NearAddress(&tail),       segment, NearAddress(&first_fcb),
      segment,     NearAddress(&second_fcb), segment};

  break_hook_.Suspend();
  const uint16_t error = exec_child(program, &parameters);
  break_hook_.Resume();
  return error == 0 ? Failure::kNone : ExecFailureOfDosError(error);
}

}  // namespace morvelin
