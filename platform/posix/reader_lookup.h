#ifndef MORVELIN_PLATFORM_POSIX_READER_LOOKUP_H_
#define MORVELIN_PLATFORM_POSIX_READER_LOOKUP_H_

#include <string>

namespace morvelin {

// Where the script `name` is run from without COMSPEC: the first
// executable regular file of that name in a directory of `path_variable`
// (a PATH value; null or empty: none), else in `program_directory` (null or
// empty: none), else in ../libexec/morvelin from it, where an installed
// package keeps it. Empty and relative PATH entries are skipped: the
// current directory is never searched. False if there is none.
bool FindReaderScript(const char* name, const char* path_variable,
                      const char* program_directory, std::string* found);

// A regular file that this process may execute.
bool IsExecutableFile(const std::string& path);

// The directory of the running program, from /proc/self/exe where there is
// one, else from `argv0` when it holds a '/'. Call once at the start,
// before the current directory changes; empty when it cannot be told.
void RememberProgramDirectory(const char* argv0);
const std::string& ProgramDirectory();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_READER_LOOKUP_H_
