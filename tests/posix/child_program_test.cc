#include "platform/posix/child_program.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/posix/end_of_run_notes.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_mode.h"
#include "platform/posix/terminal_screen.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

// A command interpreter that records the signals it starts with blocked.
// Not a shell: the shell clears its signal mask when it starts.
const char kMaskRecorder[] =
    "#!/usr/bin/env python3\n"
    "import os, signal\n"
    "blocked = signal.pthread_sigmask(signal.SIG_BLOCK, [])\n"
    "open('blocked.txt', 'w').write(str(int(signal.SIGINT in blocked)))\n"
    "if os.environ.get('MORVELIN_TEST_INTERRUPT'):\n"
    "    os.kill(os.getppid(), signal.SIGINT)\n";

// A command interpreter standing in for the real one: it records its
// arguments, the speech file as it finds it, one environment variable and
// which signals it starts with ignored.
const char kRecorder[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > args.txt\n"
    "cat MORVELIN.TMP > seen.txt 2>/dev/null || echo missing > seen.txt\n"
    "printf '%s' \"$MORVELIN_TEST_MARK\" > mark.txt\n"
    "grep SigIgn /proc/$$/status > ignored.txt 2>/dev/null || true\n";

class ChildProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* comspec = getenv("COMSPEC");
    if (comspec != nullptr) saved_comspec_ = comspec;
    had_comspec_ = comspec != nullptr;
    const char* path = getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    WriteFile(dir_.Path("recorder"), kRecorder, 0755);
  }
  void TearDown() override {
    if (had_comspec_) {
      setenv("COMSPEC", saved_comspec_.c_str(), 1);
    } else {
      unsetenv("COMSPEC");
    }
    setenv("PATH", saved_path_.c_str(), 1);
    unsetenv("MORVELIN_TEST_MARK");
  }

  TempDir dir_;
  ChildProgram interpreter_{nullptr};
  std::string saved_comspec_;
  // Tells an unset COMSPEC from an empty one: saved_comspec_ is empty for both, yet TearDown must
  // unset the first and set the second.
  bool had_comspec_ = false;
  std::string saved_path_;
};

TEST_F(ChildProgramTest, ComspecGetsSlashCAndTheScript) {
  ASSERT_EQ(setenv("COMSPEC", dir_.Path("recorder").c_str(), 1), 0);
  ASSERT_EQ(setenv("MORVELIN_TEST_MARK", "inherited", 1), 0);
  WriteFile("MORVELIN.TMP", "EREHT OLLEH\r\n");
  EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"), Failure::kNone);
  EXPECT_EQ(ReadFile("args.txt"), "/C\nREADTEMP.BAT\n");
  EXPECT_EQ(ReadFile("seen.txt"), "EREHT OLLEH\r\n");
  EXPECT_EQ(ReadFile("mark.txt"), "inherited");
}

TEST_F(ChildProgramTest, ChildStartsWithInterruptsNotIgnored) {
  if (access("/proc/self/status", R_OK) != 0) GTEST_SKIP() << "no /proc";
  ASSERT_EQ(setenv("COMSPEC", dir_.Path("recorder").c_str(), 1), 0);
  struct sigaction before = {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
  EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"), Failure::kNone);
  const std::string line = ReadFile("ignored.txt");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGINT - 1)), 0u);
  EXPECT_EQ(mask & (1ull << (SIGQUIT - 1)), 0u);
  // The program's own handling of SIGINT is back once the child is done.
  struct sigaction after = {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The program ignores SIGXFSZ (a file-size limit is a failed write); the
// child gets the default action back, and any other signal as found.
TEST_F(ChildProgramTest, ChildGetsFileSizeSignalBackAsFound) {
  if (access("/proc/self/status", R_OK) != 0) GTEST_SKIP() << "no /proc";
  ASSERT_EQ(setenv("COMSPEC", dir_.Path("recorder").c_str(), 1), 0);
  const pid_t program = fork();
  if (program == 0) {
    signal(SIGUSR2, SIG_IGN);
    if (!InstallInterruptFlag() || !InstallFatalSignalHandlers()) _exit(2);
    ChildProgram interpreter(nullptr);
    _exit(interpreter.RunScript("READTEMP.BAT") == Failure::kNone ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string line = ReadFile("ignored.txt");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u);
  EXPECT_NE(mask & (1ull << (SIGUSR2 - 1)), 0u);
}

TEST_F(ChildProgramTest, InterruptsAreBlockedForTheProgramOnly) {
  if (access("/usr/bin/env", X_OK) != 0 ||
      system("python3 -c '' 2>/dev/null") != 0) {
    GTEST_SKIP() << "no python3";
  }
  ASSERT_TRUE(InstallInterruptFlag());
  TakeInterrupt();  // one left from an earlier test
  WriteFile(dir_.Path("mask_recorder"), kMaskRecorder, 0755);
  ASSERT_EQ(setenv("COMSPEC", dir_.Path("mask_recorder").c_str(), 1), 0);
  ASSERT_EQ(setenv("MORVELIN_TEST_INTERRUPT", "1", 1), 0);
  EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"), Failure::kNone);
  unsetenv("MORVELIN_TEST_INTERRUPT");
  EXPECT_EQ(ReadFile("blocked.txt"), "0");
  // The SIGINT sent while the child ran was ignored, and stays so: it is
  // not left pending to count as Break at the next wait.
  sigset_t pending;
  ASSERT_EQ(sigpending(&pending), 0);
  EXPECT_FALSE(sigismember(&pending, SIGINT));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(WaitForInput(fds[0], 10), 0);
  EXPECT_FALSE(TakeInterrupt());
  close(fds[0]);
  close(fds[1]);
}

TEST_F(ChildProgramTest, ComspecThatCannotRunIsIllegalFunctionCall) {
  WriteFile(dir_.Path("not-executable"), "#!/bin/sh\n", 0644);
  for (const std::string& program :
       {dir_.Path("missing"), dir_.Path("not-executable"), dir_.path(),
        std::string()}) {
    ASSERT_EQ(setenv("COMSPEC", program.c_str(), 1), 0);
    EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"),
              Failure::kIllegalFunctionCall)
        << "COMSPEC=" << program;
  }
}

TEST_F(ChildProgramTest, WithoutComspecTheShellFindsTheScript) {
  ASSERT_EQ(unsetenv("COMSPEC"), 0);
  ASSERT_EQ(mkdir(dir_.Path("bin").c_str(), 0755), 0);
  WriteFile(dir_.Path("bin/READTEMP.BAT"),
            "#!/bin/sh\necho \"$0 $#\" > ran.txt\n", 0755);
  ASSERT_EQ(setenv("PATH", (dir_.Path("bin") + ":" + saved_path_).c_str(), 1),
            0);
  EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"), Failure::kNone);
  EXPECT_EQ(ReadFile("ran.txt"), dir_.Path("bin/READTEMP.BAT") + " 0\n");
}

TEST_F(ChildProgramTest, MissingScriptIsNoFailure) {
  ASSERT_EQ(unsetenv("COMSPEC"), 0);
  ASSERT_EQ(setenv("PATH", dir_.path().c_str(), 1), 0);
  EXPECT_EQ(interpreter_.RunScript("NOSUCH.BAT"), Failure::kNone);
}

TEST_F(ChildProgramTest, RunsWithNoFileDescriptorToSpare) {
  ASSERT_EQ(setenv("COMSPEC", dir_.Path("recorder").c_str(), 1), 0);
  rlimit saved = {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Close-on-exec, so that the child, once running, has room again.
  std::vector<int> taken;
  for (int fd; (fd = fcntl(0, F_DUPFD_CLOEXEC, 0)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  const Failure failure = interpreter_.RunScript("READTEMP.BAT");
  for (int fd : taken) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(failure, Failure::kNone);
  EXPECT_EQ(ReadFile("args.txt"), "/C\nREADTEMP.BAT\n");
}

// The screen is no part of a child's run: the console flushes it before
// the child and asks it for the cursor afterwards, and that is all it takes.
TEST_F(ChildProgramTest, ScreenNeedsNothingButTheConsolesCalls) {
  ASSERT_EQ(setenv("COMSPEC", dir_.Path("recorder").c_str(), 1), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  TerminalScreen screen(fds[1], nullptr);
  screen.SwitchMode(80, 25);
  screen.Flush();
  char buffer[64];
  ASSERT_GT(read(fds[0], buffer, sizeof buffer), 0);
  EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"), Failure::kNone);
  // Nothing is written for the child: the console's flush before it is the
  // one write of that update.
  EXPECT_EQ(read(fds[0], buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(screen.Pending(), "");
  // Asked for the cursor after the child, the screen sets margins and
  // colours again.
  screen.ReadCursor({1, 1});
  ASSERT_GT(read(fds[0], buffer, sizeof buffer), 0);
  const uint8_t glyph = 'A';
  screen.PutGlyphs(1, 1, &glyph, 1, MakeAttribute(7, 1));
  EXPECT_EQ(screen.Pending(), "\x1b[r\x1b[;37;44mA");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(ChildProgramTest, NoReaderAnywhereIsNoFailureAndOneNote) {
  ASSERT_EQ(unsetenv("COMSPEC"), 0);
  ASSERT_EQ(setenv("PATH", dir_.path().c_str(), 1), 0);
  PrintEndOfRunNotes(-1);  // forget what an earlier test left
  EXPECT_EQ(interpreter_.RunScript("NOSUCH.BAT"), Failure::kNone);
  EXPECT_EQ(interpreter_.RunScript("NOSUCH.BAT"), Failure::kNone);
  const std::string printed = dir_.Path("notes");
  const int fd = open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  PrintEndOfRunNotes(fd, 200);  // wide enough for the note on one line
  close(fd);
  EXPECT_EQ(ReadFile(printed),
            "morvelin: no READTEMP.BAT was found on PATH or beside the "
            "program, so nothing was read aloud; put an executable "
            "READTEMP.BAT in one of those places\n");
}

TEST_F(ChildProgramTest, ScriptWithoutHashBangRunsThroughSh) {
  ASSERT_EQ(unsetenv("COMSPEC"), 0);
  ASSERT_EQ(mkdir(dir_.Path("bin").c_str(), 0755), 0);
  WriteFile(dir_.Path("bin/READTEMP.BAT"), "echo \"$#\" > ran.txt\n", 0755);
  ASSERT_EQ(setenv("PATH", dir_.Path("bin").c_str(), 1), 0);
  EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"), Failure::kNone);
  EXPECT_EQ(ReadFile("ran.txt"), "0\n");
}

// The reader and whatever it starts are one process group of their own,
// which the program can signal as a whole.
TEST_F(ChildProgramTest, ChildRunsInAProcessGroupOfItsOwn) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc";
  ASSERT_EQ(unsetenv("COMSPEC"), 0);
  ASSERT_EQ(mkdir(dir_.Path("bin").c_str(), 0755), 0);
  WriteFile(dir_.Path("bin/READTEMP.BAT"),
            "#!/bin/sh\necho $$ > pid.txt\n"
            "cut -d' ' -f5 /proc/$$/stat > group.txt\n",
            0755);
  ASSERT_EQ(setenv("PATH", (dir_.Path("bin") + ":" + saved_path_).c_str(), 1),
            0);
  EXPECT_EQ(interpreter_.RunScript("READTEMP.BAT"), Failure::kNone);
  EXPECT_EQ(ReadFile("group.txt"), ReadFile("pid.txt"));
  EXPECT_NE(std::stoi(ReadFile("group.txt")), getpgrp());
}

// The program on a pseudo-terminal that is its controlling terminal, in
// the foreground and in raw mode, as a shell without job control starts
// it. The program's child leads a session of its own, so a read of the
// terminal from the background fails there instead of stopping it.
int terminal_master = -1;
constexpr int kCannotPrepare = 77;

// Runs `prepare` (kCannotPrepare: the case cannot be made here), then
// `body`, in the program's process; gives its wait status (exit 0: held).
int OnControllingTerminal(int (*prepare)(), int (*body)(TerminalMode& mode)) {
  terminal_master = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal_master < 0 || grantpt(terminal_master) != 0 ||
      unlockpt(terminal_master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << strerror(errno);
    return -1;
  }
  const pid_t program = fork();
  if (program == 0) {
    if (setsid() < 0) _exit(90);
    const int terminal = open(ptsname(terminal_master), O_RDWR);
    if (terminal < 0 || tcgetpgrp(terminal) != getpgrp()) _exit(91);
    if (!InstallInterruptFlag()) _exit(92);
    const int prepared = prepare != nullptr ? prepare() : 0;
    if (prepared != 0) _exit(prepared);
    TerminalMode mode(terminal);
    if (!mode.EnterRaw()) _exit(93);
    _exit(body(mode));
  }
  int status = 0;
  EXPECT_EQ(waitpid(program, &status, 0), program);
  close(terminal_master);
  terminal_master = -1;
  return status;
}

// However the start fails, the terminal is the program's again: its group
// has the foreground, and a key typed then is read as ever.
int StartFailsAndKeysStillCome(TerminalMode& mode) {
  ChildProgram interpreter(&mode);
  if (interpreter.RunScript("READTEMP.BAT") == Failure::kNone) return 10;
  if (tcgetpgrp(mode.fd()) != getpgrp()) return 11;
  if (write(terminal_master, "x", 1) != 1) return 12;
  uint8_t byte = 0;
  size_t count = 0;
  if (ReadInput(mode.fd(), 5000, &byte, 1, &count) != InputStatus::kData) {
    return 13;
  }
  return byte == 'x' ? 0 : 14;
}

TEST_F(ChildProgramTest, FailedStartGivesTheTerminalBack) {
  WriteFile(dir_.Path("not-executable"), "#!/bin/sh\n", 0644);
  ASSERT_EQ(mkdir(dir_.Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir_.Path("bin").c_str(), 0755), 0);
  WriteFile(dir_.Path("bin/READTEMP.BAT"), "echo plain script\n", 0755);
  struct Case {
    const char* name;
    int (*prepare)();
  };
  static const Case cases[] = {
      {"COMSPEC names no file", [] { return setenv("COMSPEC", "missing", 1); }},
      {"COMSPEC without the execute bit",
       [] { return setenv("COMSPEC", "not-executable", 1); }},
      {"COMSPEC names a directory",
       [] { return setenv("COMSPEC", "folder", 1); }},
      {"no process to spare",
       [] {
         // Root is not held to the limit: the program runs as nobody.
         if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
           return kCannotPrepare;
         }
         const rlimit none = {0, 0};
         if (setrlimit(RLIMIT_NPROC, &none) != 0) return kCannotPrepare;
         return setenv("COMSPEC", "recorder", 1);
       }},
      {"a plain script and no /bin/sh to run it",
       [] {
         // /bin/sh made a device, in a mount namespace of the program's own.
         if (unshare(CLONE_NEWNS) != 0 ||
             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount("/dev/null", "/bin/sh", nullptr, MS_BIND, nullptr) != 0) {
           return kCannotPrepare;
         }
         char here[4096];
         if (getcwd(here, sizeof here) == nullptr) return kCannotPrepare;
         unsetenv("COMSPEC");
         return setenv("PATH", (std::string(here) + "/bin").c_str(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int status =
        OnControllingTerminal(c.prepare, StartFailsAndKeysStillCome);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kCannotPrepare) {
      std::fprintf(stderr, "not tried here: %s\n", c.name);
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// A Ctrl-C typed as the reader ends: the terminal is the program's again
// but not yet in raw mode, so it reaches the program as a SIGINT, held
// until the next wait. It was meant for the reader: no Break.
volatile sig_atomic_t ctrl_c_arrived = 0;

void TypeCtrlCAndWaitForIt() {
  if (write(terminal_master, "\x03", 1) != 1) return;
  for (int waited_ms = 0; waited_ms < 5000; ++waited_ms) {
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1) {
      ctrl_c_arrived = 1;
      return;
    }
    usleep(1000);
  }
}

TEST_F(ChildProgramTest, CtrlCAsTheReaderEndsIsNoBreak) {
  ASSERT_EQ(setenv("COMSPEC", dir_.Path("recorder").c_str(), 1), 0);
  const int status = OnControllingTerminal(nullptr, [](TerminalMode& mode) {
    SetAfterChildHook(TypeCtrlCAndWaitForIt);
    ChildProgram interpreter(&mode);
    if (interpreter.RunScript("READTEMP.BAT") != Failure::kNone) return 10;
    if (!ctrl_c_arrived) return 11;
    uint8_t byte = 0;
    size_t count = 0;
    const InputStatus read = ReadInput(mode.fd(), 100, &byte, 1, &count);
    if (read == InputStatus::kInterrupted || TakeInterrupt()) return 12;
    return read == InputStatus::kTimeout ? 0 : 13;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FindComspecTest, FirstEntryBeginningWithComspecEquals) {
  struct Case {
    std::vector<const char*> environment;
    const char* found;
  };
  // The match is case-sensitive, starts at the beginning of the entry and includes the equals
  // sign, so the second case finds nothing. An empty value after COMSPEC= differs from null, which
  // means no entry.
  const Case cases[] = {
      {{"PATH=/bin", "COMSPEC=/first", "COMSPEC=/second"}, "/first"},
      {{"comspec=/lower", "XCOMSPEC=/x", "COMSPEC"}, nullptr},
      {{"COMSPEC="}, ""},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<char*> environment;
    for (const char* entry : c.environment) {
      environment.push_back(const_cast<char*>(entry));
    }
    // Ends the list with a null pointer, as environ does; FindComspec gets no length to stop at.
    environment.push_back(nullptr);
    const char* found = FindComspec(environment.data());
    if (c.found == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found, c.found);
    }
  }
}

}  // namespace
}  // namespace morvelin
