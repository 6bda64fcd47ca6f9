#ifndef MORVELIN_TESTS_POSIX_TEMP_DIR_H_
#define MORVELIN_TESTS_POSIX_TEMP_DIR_H_

#include <string>

namespace morvelin {

// A fresh directory that is the current directory while the object lives;
// removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string previous_;
};

// Whole-file helpers for tests.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents,
               int mode = 0644);
bool Exists(const std::string& path);

}  // namespace morvelin

#endif  // MORVELIN_TESTS_POSIX_TEMP_DIR_H_
