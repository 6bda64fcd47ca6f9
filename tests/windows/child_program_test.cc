/*
 * Checks how the reader script is started: finding COMSPEC in an environment block, building the
 * command line and extending PATH with the program's folder. The first tests call these helpers on
 * plain strings. The ChildRunTest cases then start the real interpreter in a scratch folder and
 * judge RunScript by its result and by the files that the script leaves there.
 */
#include "platform/windows/child_program.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/windows/scratch_folder.h"

namespace morvelin {
namespace {

// An environment block from "NAME=value" entries.
std::wstring Block(std::initializer_list<const wchar_t*> entries) {
  // Each entry ends with a NUL and one more NUL closes the block, the layout Windows uses for
  // environments.
  std::wstring block;
  for (const wchar_t* entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

TEST(ChildProgramTest, ComspecIsFoundWhateverItsCase) {
  struct Case {
    std::wstring block;
    const wchar_t* found;
  };
  // The first match wins, so "comspec=x" hides the later COMSPEC. An empty value is found as an
  // empty string, not as null, and names that are longer, shorter or prefixed do not match.
  const Case cases[] = {
      {Block({L"PATH=C:\\bin", L"ComSpec=C:\\windows\\system32\\cmd.exe"}),
       L"C:\\windows\\system32\\cmd.exe"},
      {Block({L"COMSPEC=D:\\4dos.com"}), L"D:\\4dos.com"},
      {Block({L"comspec=x", L"COMSPEC=y"}), L"x"},
      {Block({L"=C:=C:\\", L"COMSPEC="}), L""},
      {Block({L"COMSPECS=no", L"COMSPE=no", L"XCOMSPEC=no"}), nullptr},
      {Block({}), nullptr},
  };
  for (const Case& c : cases) {
    const wchar_t* found = FindComspec(c.block.c_str());
    if (c.found == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found, c.found);
    }
  }
  EXPECT_EQ(FindComspec(nullptr), nullptr);
}

TEST(ChildProgramTest, TheCommandLineQuotesTheInterpreter) {
  wchar_t line[64];
  ASSERT_TRUE(BuildCommandLine(L"C:\\Program Files\\cmd.exe", "READTEMP.BAT",
                               line, 64));
  EXPECT_STREQ(line, L"\"C:\\Program Files\\cmd.exe\" /C READTEMP.BAT");
  // A path that itself holds a quote cannot be quoted and is refused. In the next call the line
  // needs 28 units plus the NUL, more than the 20 offered.
  EXPECT_FALSE(BuildCommandLine(L"C:\\a\"b.exe", "READTEMP.BAT", line, 64));
  EXPECT_FALSE(BuildCommandLine(L"C:\\cmd.exe", "READTEMP.BAT", line, 20));
}

TEST(ChildProgramTest, TheProgramsFolderComesLastOnPath) {
  wchar_t path[64];
  ASSERT_TRUE(PathWithFolder(L"C:\\bin;D:\\tools", L"E:\\mv", path, 64));
  EXPECT_STREQ(path, L"C:\\bin;D:\\tools;E:\\mv");
  // A semicolon is added only after a non-empty path that does not already end in one, so no empty
  // entry arises.
  ASSERT_TRUE(PathWithFolder(L"C:\\bin;", L"E:\\mv", path, 64));
  EXPECT_STREQ(path, L"C:\\bin;E:\\mv");
  ASSERT_TRUE(PathWithFolder(L"", L"E:\\mv", path, 64));
  EXPECT_STREQ(path, L"E:\\mv");
  ASSERT_TRUE(PathWithFolder(nullptr, L"E:\\mv", path, 64));
  EXPECT_STREQ(path, L"E:\\mv");
  EXPECT_FALSE(PathWithFolder(L"C:\\bin", L"E:\\mv", path, 8));

  wchar_t folder[64];
  // The last separator is dropped with the file name, except at a drive's root, where "C:" alone
  // would mean the current folder of that drive. Forward slashes count too, and a bare file name
  // has no folder to give.
  ASSERT_TRUE(FolderOf(L"C:\\Program Files\\mv\\morvelin.exe", folder, 64));
  EXPECT_STREQ(folder, L"C:\\Program Files\\mv");
  ASSERT_TRUE(FolderOf(L"C:\\morvelin.exe", folder, 64));
  EXPECT_STREQ(folder, L"C:\\");
  ASSERT_TRUE(FolderOf(L"Z:/tmp/b/morvelin.exe", folder, 64));
  EXPECT_STREQ(folder, L"Z:/tmp/b");
  EXPECT_FALSE(FolderOf(L"morvelin.exe", folder, 64));
}

// A real child through the real interpreter, in a folder of its own.
class ChildRunTest : public ScratchFolderTest {
 protected:
  ChildRunTest() : ScratchFolderTest(L"mvlc") {}

  void SetUp() override {
    ScratchFolderTest::SetUp();
    // The environment belongs to the whole process, so the value is kept here and put back in
    // TearDown for the tests that follow.
    saved_comspec_length_ =
        GetEnvironmentVariableW(L"COMSPEC", saved_comspec_, MAX_PATH);
  }
  void TearDown() override {
    if (saved_comspec_length_ > 0) {
      SetEnvironmentVariableW(L"COMSPEC", saved_comspec_);
    }
    ScratchFolderTest::TearDown();
  }
  static void Put(const wchar_t* name, const char* text) {
    WriteWholeFile(name, text);
  }
  static std::string Contents(const wchar_t* name) {
    return ReadWholeFile(name);
  }

  wchar_t saved_comspec_[MAX_PATH] = {};
  DWORD saved_comspec_length_ = 0;
};

TEST_F(ChildRunTest, TheScriptRunsInTheCurrentFolderAndIsWaitedFor) {
  // The ping takes about a second, so ran.txt would not be there yet if RunScript returned without
  // waiting.
  Put(L"READTEMP.BAT",
      "@echo off\r\n"
      "ping -n 2 127.0.0.1 >nul 2>&1\r\n"
      "echo ran> ran.txt\r\n"
      "echo %PATH%> path.txt\r\n");
  ChildProgram child(nullptr);
  ASSERT_EQ(child.RunScript("READTEMP.BAT"), Failure::kNone);
  // Written at the script's very end: it has finished when RunScript returns.
  EXPECT_EQ(Contents(L"ran.txt"), "ran\r\n");

  wchar_t program[MAX_PATH];
  wchar_t folder[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  ASSERT_TRUE(FolderOf(program, folder, MAX_PATH));
  std::string narrow_folder;
  // Keeps one byte per unit, which matches the script's output as long as the folder's name is
  // plain ASCII.
  for (const wchar_t* unit = folder; *unit != L'\0'; ++unit) {
    narrow_folder += static_cast<char>(*unit);
  }
  const std::string path = Contents(L"path.txt");
  const std::string tail = narrow_folder + "\r\n";
  ASSERT_GE(path.size(), tail.size()) << path;
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << path;
}

TEST_F(ChildRunTest, AMissingScriptIsTheInterpretersBusiness) {
  ChildProgram child(nullptr);
  // The interpreter itself started, and that is what the result reports; the script's own failure
  // is not passed on.
  EXPECT_EQ(child.RunScript("READTEMP.BAT"), Failure::kNone);
}

TEST_F(ChildRunTest, AnInterpreterThatCannotStartIsIllegal) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"COMSPEC", L"C:\\no\\such\\cmd.exe"));
  ChildProgram child(nullptr);
  EXPECT_EQ(child.RunScript("READTEMP.BAT"), Failure::kIllegalFunctionCall);
  // Windows keeps the name as ComSpec; any case names the same variable.
  ASSERT_TRUE(SetEnvironmentVariableW(L"ComSpec", saved_comspec_));
  // The same object succeeds now, so COMSPEC is looked up at each run and not once at
  // construction.
  EXPECT_EQ(child.RunScript("READTEMP.BAT"), Failure::kNone);
}

}  // namespace
}  // namespace morvelin
