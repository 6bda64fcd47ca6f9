// A folder of each test's own for the tests that work on real files, and
// whole-file reads and writes for setting them up and checking them.

#ifndef MORVELIN_TESTS_WINDOWS_SCRATCH_FOLDER_H_
#define MORVELIN_TESTS_WINDOWS_SCRATCH_FOLDER_H_

#include <windows.h>

#include <string>

#include "gtest/gtest.h"

namespace morvelin {

// Writes `bytes` as the whole of the file at `path`, replacing it.
inline void WriteWholeFile(const wchar_t* path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
  CloseHandle(file);
}

// The whole file at `path`, or "<none>" where there is no such file.
inline std::string ReadWholeFile(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  std::string contents;
  char bytes[4096];
  DWORD read = 0;
  while (ReadFile(file, bytes, sizeof bytes, &read, nullptr) && read > 0) {
    contents.append(bytes, read);
  }
  CloseHandle(file);
  return contents;
}

// Removes `folder` with everything in it, read-only files included.
inline void RemoveFolderTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolderTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// Each test runs in a new folder under the temporary folder, named by `tag`
// and the process (every case runs in a process of its own), made the
// current folder; it is removed afterwards and the current folder put back.
class ScratchFolderTest : public ::testing::Test {
 protected:
  explicit ScratchFolderTest(const wchar_t* tag) : tag_(tag) {}

  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    GetCurrentDirectoryW(MAX_PATH, previous_);
    folder_ =
        std::wstring(temp) + tag_ + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryW(previous_);
    RemoveFolderTree(folder_);
  }

  std::wstring folder_;

 private:
  const wchar_t* tag_;
  wchar_t previous_[MAX_PATH] = {};
};

}  // namespace morvelin

#endif  // MORVELIN_TESTS_WINDOWS_SCRATCH_FOLDER_H_
