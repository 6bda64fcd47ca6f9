/*
 * Gathers text into a buffer and passes it to the file system in blocks of up to 512 bytes.
 * Write() feeds Put(), which flushes once the buffer is full, and Close() flushes the rest before
 * releasing the handle.
 */
#include "console/output_file.h"

namespace morvelin {

Failure OutputFile::Open(const char* name) {
  Close();
  FileHandle handle = -1;
  const Failure failure = files_.Create(name, &handle);
  if (failure != Failure::kNone) return failure;
  handle_ = handle;
  open_ = true;
  buffered_ = 0;
  return Failure::kNone;
}

Failure OutputFile::Put(uint8_t byte) {
  // A full buffer waits for the next byte: byte 513 triggers the write of the first 512.
  if (buffered_ == kBufferSize) {
    const Failure failure = FlushBuffer();
    if (failure != Failure::kNone) return failure;
  }
  buffer_[buffered_++] = byte;
  return Failure::kNone;
}

Failure OutputFile::FlushBuffer() {
  if (buffered_ == 0) return Failure::kNone;
  const uint16_t count = buffered_;
  // Emptied before the write, so a block that fails is dropped, not sent again by Close().
  buffered_ = 0;
  return files_.Write(handle_, buffer_, count);
}

Failure OutputFile::Write(const Text& text, bool line_end) {
  if (!open_) return Failure::kBadFileNameOrNumber;
  for (uint8_t i = 0; i < text.Length(); ++i) {
    const Failure failure = Put(text.At(i));
    if (failure != Failure::kNone) return failure;
  }
  if (!line_end) return Failure::kNone;
  const Failure failure = Put('\r');
  return failure != Failure::kNone ? failure : Put('\n');
}

Failure OutputFile::Close() {
  if (!open_) return Failure::kNone;
  const Failure write_failure = FlushBuffer();
  const Failure close_failure = files_.Close(handle_);
  open_ = false;
  handle_ = -1;
  // The earlier failure wins when both steps fail.
  return write_failure != Failure::kNone ? write_failure : close_failure;
}

}  // namespace morvelin
