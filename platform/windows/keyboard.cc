#include "platform/windows/keyboard.h"

#include "platform/windows/ctrl_handler.h"

namespace morvelin {
namespace {

// ENABLE_EXTENDED_FLAGS with a mode sets quick-edit and insert mode as the
// mode says; the mode read back never has it, so it is added when the found
// mode goes back.
DWORD ModeToRestore(DWORD found) { return found | ENABLE_EXTENDED_FLAGS; }

// How long a read of the console in its line mode that came back empty is
// given for the Ctrl-C signal, which arrives on a thread of its own.
constexpr DWORD kBreakSignalWaitMs = 100;

// How often an empty pipe is looked at again while Ctrl-C is waited for.
constexpr DWORD kPipePollMs = 50;

// A read of an empty pipe ends for nothing but bytes or the pipe's end, not
// for Ctrl-C: so a pipe is first waited on here, until it has bytes or has
// ended (a read then returns at once), or Ctrl-C comes. True for Ctrl-C.
bool BreakBeforePipeHasInput(HANDLE input) {
  if (GetFileType(input) != FILE_TYPE_PIPE) return false;
  HANDLE event = CtrlBreakEvent();
  if (event == nullptr) return false;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) ||
        available > 0) {
      return false;
    }
    if (WaitForSingleObject(event, kPipePollMs) == WAIT_OBJECT_0) return true;
  }
}

}  // namespace

bool ConsoleKeyboard::Start() {
  if (!GetConsoleMode(input_, &found_mode_)) return false;
  if (!SetConsoleMode(input_, ENABLE_PROCESSED_INPUT)) return false;
  started_ = true;
  return true;
}

void ConsoleKeyboard::HandOver() {
  if (started_) SetConsoleMode(input_, ModeToRestore(found_mode_));
}

void ConsoleKeyboard::TakeBack() {
  if (started_) SetConsoleMode(input_, ENABLE_PROCESSED_INPUT);
}

void ConsoleKeyboard::Finish() {
  if (started_) SetConsoleMode(input_, ModeToRestore(found_mode_));
  started_ = false;
}

Key ConsoleKeyboard::ReadKey() {
  for (;;) {
    if (ended_) return PlainKey(KeyCode::kEndOfInput);
    if (repeats_left_ > 0) {
      --repeats_left_;
      return repeated_;
    }
    // The signal overtakes the keys typed just before it; those are read
    // first, so that Break comes after them, as it was typed.
    DWORD pending = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &pending)) pending = 0;
    if (pending == 0 && TakeCtrlBreak()) return PlainKey(KeyCode::kBreak);
    HANDLE waits[2] = {input_, CtrlBreakEvent()};
    const DWORD count = waits[1] != nullptr ? 2 : 1;
    const DWORD woken = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1 && pending == 0) continue;
    if (woken != WAIT_OBJECT_0 && woken != WAIT_OBJECT_0 + 1) {
      ended_ = true;  // the console is gone
      continue;
    }
    INPUT_RECORD record = {};
    DWORD read = 0;
    if (!ReadConsoleInputW(input_, &record, 1, &read)) {
      ended_ = true;
      continue;
    }
    if (read == 0 || record.EventType != KEY_EVENT) continue;
    Key key = {};
    if (!KeyOfRecord(record.Event.KeyEvent, &state_, &key)) continue;
    const WORD repeats = record.Event.KeyEvent.wRepeatCount;
    if (repeats > 1) {
      repeated_ = key;
      repeats_left_ = static_cast<WORD>(repeats - 1);
    }
    return key;
  }
}

void ConsoleKeyboard::DropTypeAhead() {
  FlushConsoleInputBuffer(input_);
  repeats_left_ = 0;
  state_ = KeyRecordState();
}

BlockRead ReadRedirectedBlock(HANDLE input, uint8_t* block, size_t size,
                              size_t* count) {
  if (TakeCtrlBreak()) return BlockRead::kBreak;
  if (BreakBeforePipeHasInput(input)) return BlockRead::kAgain;
  DWORD read = 0;
  if (ReadFile(input, block, static_cast<DWORD>(size), &read, nullptr) &&
      read > 0) {
    *count = read;
    return BlockRead::kData;
  }
  // The console in line mode ends a read that Ctrl-C broke off with no
  // bytes, as if the input had ended; the signal says which it was.
  DWORD mode = 0;
  HANDLE event = CtrlBreakEvent();
  if (event != nullptr && GetConsoleMode(input, &mode) &&
      WaitForSingleObject(event, kBreakSignalWaitMs) == WAIT_OBJECT_0) {
    return BlockRead::kAgain;
  }
  return BlockRead::kEnded;
}

}  // namespace morvelin
