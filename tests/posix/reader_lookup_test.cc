/*
 * Checks where FindReaderScript finds a script and which directory ProgramDirectory reports. The
 * first test builds a tree of directories in a temporary current directory, some holding a
 * runnable script and others a decoy of the same name, then runs a table of PATH and program
 * directory pairs against it. The second compares ProgramDirectory with the target of
 * /proc/self/exe.
 */
#include "platform/posix/reader_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

TEST(FindReaderScriptTest, PathFirstThenTheProgramsDirectoryThenLibexec) {
  TempDir dir;
  // mkdir makes one level at a time, so each parent stands before its children.
  for (const char* folder :
       {"a", "b", "c", "program", "empty", "usr", "usr/bin", "usr/libexec",
        "usr/libexec/morvelin", "both", "both/bin", "both/libexec",
        "both/libexec/morvelin", "bad", "bad/bin", "bad/libexec",
        "bad/libexec/morvelin", "bad/libexec/morvelin/READTEMP.BAT"}) {
    ASSERT_EQ(mkdir(dir.Path(folder).c_str(), 0755), 0) << folder;
  }
  WriteFile(dir.Path("b/READTEMP.BAT"), "#!/bin/sh\n", 0755);
  WriteFile(dir.Path("c/READTEMP.BAT"), "#!/bin/sh\n", 0644);  // not run
  // A directory with mode 0755 has execute bits too, so a search that tested only those would
  // wrongly stop here.
  ASSERT_EQ(mkdir(dir.Path("a/READTEMP.BAT").c_str(), 0755), 0);
  WriteFile(dir.Path("program/READTEMP.BAT"), "#!/bin/sh\n", 0755);
  // As a package installs it: the program in usr/bin, its reader in
  // usr/libexec/morvelin.
  WriteFile(dir.Path("usr/libexec/morvelin/READTEMP.BAT"), "#!/bin/sh\n", 0755);
  WriteFile(dir.Path("both/bin/READTEMP.BAT"), "#!/bin/sh\n", 0755);
  WriteFile(dir.Path("both/libexec/morvelin/READTEMP.BAT"), "#!/bin/sh\n",
            0755);
  // In the current directory, which is never searched.
  WriteFile("READTEMP.BAT", "#!/bin/sh\n", 0755);
  // These strings must outlive the table: its program_directory pointers point into them.
  const std::string a = dir.Path("a"), b = dir.Path("b"), c = dir.Path("c");
  const std::string program = dir.Path("program");
  const std::string empty = dir.Path("empty");
  const std::string usr_bin = dir.Path("usr/bin");
  const std::string libexec_reader =
      dir.Path("usr/libexec/morvelin/READTEMP.BAT");
  const std::string both_bin = dir.Path("both/bin");
  const std::string bad_bin = dir.Path("bad/bin");
  struct Case {
    std::string path;
    const char* program_directory;
    std::string found;  // empty: none
  };
  // In the second row the two empty entries must not find the current directory's script, c's copy
  // is not executable, and so b's is found.
  const Case cases[] = {
      {a + ":" + b, program.c_str(), b + "/READTEMP.BAT"},
      {"::" + c + ":" + b, nullptr, b + "/READTEMP.BAT"},
      {c, program.c_str(), program + "/READTEMP.BAT"},
      {".:relative:" + a, program.c_str(), program + "/READTEMP.BAT"},
      {".:" + a, nullptr, ""},
      {"", empty.c_str(), ""},
      {"", "", ""},
      // ../libexec/morvelin from the program, after PATH and beside it.
      {c, usr_bin.c_str(), libexec_reader},
      {b, usr_bin.c_str(), b + "/READTEMP.BAT"},
      {"", both_bin.c_str(), both_bin + "/READTEMP.BAT"},
      {"", bad_bin.c_str(), ""},  // a directory there is no script
      {"", program.c_str(), program + "/READTEMP.BAT"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE("PATH=" + one.path + " program directory " +
                 (one.program_directory ? one.program_directory : "(null)"));
    std::string found;
    const bool was_found = FindReaderScript("READTEMP.BAT", one.path.c_str(),
                                            one.program_directory, &found);
    // An empty expected path stands for a failed lookup.
    EXPECT_EQ(was_found, !one.found.empty());
    if (was_found) {
      EXPECT_EQ(found, one.found);
    }
  }
  std::string found;
  EXPECT_TRUE(
      FindReaderScript("READTEMP.BAT", nullptr, program.c_str(), &found));
  EXPECT_EQ(found, program + "/READTEMP.BAT");
}

TEST(ProgramDirectoryTest, IsTheDirectoryOfTheRunningProgram) {
  char self[4096];
  // readlink adds no terminating NUL, so one byte is kept free for it.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) GTEST_SKIP() << "no /proc/self/exe";
  self[length] = '\0';
  std::string expected(self);
  // Cuts from the last slash on: "/tmp/t/run" becomes "/tmp/t".
  expected.resize(expected.rfind('/'));
  // A misleading path, to show that the running program's own link decides.
  RememberProgramDirectory("not/the/program");
  EXPECT_EQ(ProgramDirectory(), expected);
}

}  // namespace
}  // namespace morvelin
