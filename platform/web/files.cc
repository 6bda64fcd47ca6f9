/*
 * Keeps named byte buffers in one vector and hands out handles, each a slot in open_ holding its
 * file's index. Create fills a slot, Write appends through it, Close frees it, and Delete frees
 * the slots of the removed file and renumbers the later ones. Each of these four also consults
 * TakeRequestedFailure, whose answer, unless kNone, replaces its own result.
 */
#include "platform/web/files.h"

#include "platform/web/failure.h"

namespace morvelin {

WebFileSystem::File* WebFileSystem::Find(const char* name) {
  for (File& file : files_) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

const WebFileSystem::File* WebFileSystem::Find(const char* name) const {
  for (const File& file : files_) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

size_t WebFileSystem::BytesUsed() const {
  size_t used = 0;
  for (const File& file : files_) used += file.contents.size();
  return used;
}

Failure WebFileSystem::Create(const char* name, FileHandle* handle) {
  const Failure requested = TakeRequestedFailure(WebOperation::kCreate);
  if (requested != Failure::kNone) return requested;
  if (name == nullptr || name[0] == '\0') return Failure::kBadFileNameOrNumber;
  int free_handle = -1;
  for (int i = 0; i < kMaxHandles && free_handle < 0; ++i) {
    if (open_[i] < 0) free_handle = i;
  }
  if (free_handle < 0) return Failure::kTooManyFiles;
  File* file = Find(name);
  if (file == nullptr) {
    // Only a new name needs room, so an existing file can be created again when the table is full.
    if (static_cast<int>(files_.size()) >= kMaxFiles) return Failure::kDiskFull;
    files_.push_back(File{name, {}});
    file = &files_.back();
  }
  // Handles already open on this file stay valid and append to the emptied contents.
  file->contents.clear();
  open_[free_handle] = static_cast<int>(file - files_.data());
  *handle = static_cast<FileHandle>(free_handle);
  return Failure::kNone;
}

Failure WebFileSystem::Write(FileHandle handle, const uint8_t* bytes,
                             uint16_t count) {
  const Failure requested = TakeRequestedFailure(WebOperation::kWrite);
  if (requested != Failure::kNone) return requested;
  if (handle < 0 || handle >= kMaxHandles || open_[handle] < 0) {
    return Failure::kBadFileNameOrNumber;
  }
  // All or nothing: with 65,000 bytes used, 536 more fit exactly and 537 store none.
  if (BytesUsed() + count > kCapacity) return Failure::kDiskFull;
  std::vector<uint8_t>& contents = files_[open_[handle]].contents;
  contents.insert(contents.end(), bytes, bytes + count);
  return Failure::kNone;
}

Failure WebFileSystem::Close(FileHandle handle) {
  const bool open = handle >= 0 && handle < kMaxHandles && open_[handle] >= 0;
  // Freed before the requested failure is looked at, so the handle is closed even when that
  // failure is returned.
  if (open) open_[handle] = -1;
  const Failure requested = TakeRequestedFailure(WebOperation::kClose);
  if (requested != Failure::kNone) return requested;
  return open ? Failure::kNone : Failure::kBadFileNameOrNumber;
}

Failure WebFileSystem::Delete(const char* name) {
  const Failure requested = TakeRequestedFailure(WebOperation::kDelete);
  if (requested != Failure::kNone) return requested;
  const File* file = Find(name);
  if (file == nullptr) return Failure::kFileNotFound;
  const int index = static_cast<int>(file - files_.data());
  // Erasing moves later files down one place: deleting index 1 turns slots 0, 1, 2 into 0, -1, 1.
  for (int& open : open_) {
    if (open == index) {
      open = -1;
    } else if (open > index) {
      --open;
    }
  }
  files_.erase(files_.begin() + index);
  return Failure::kNone;
}

bool WebFileSystem::Read(const char* name,
                         std::vector<uint8_t>* contents) const {
  const File* file = Find(name);
  if (file == nullptr) return false;
  *contents = file->contents;
  return true;
}

}  // namespace morvelin
