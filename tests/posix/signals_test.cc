#include "platform/posix/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "platform/common/write_all.h"
#include "platform/posix/files.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_mode.h"
#include "platform/posix/terminal_screen.h"
#include "platform/posix/vt.h"
#include "tests/posix/pseudo_terminal.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

// The terminal's two sides, for the end a child process is given.
int child_terminal = -1;
int child_master = -1;

// A pseudo-terminal whose settings the program changes in a child process,
// and a pipe that stands in for the screen.
class TerminalRestoreTest : public PseudoTerminalTest {
 protected:
  void SetUp() override {
    PseudoTerminalTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(pipe(screen_), 0);
  }
  void TearDown() override {
    close(screen_[0]);
    if (screen_[1] >= 0) close(screen_[1]);
  }

  // Runs `end` in a child that has put the terminal into raw mode and
  // created the speech file; returns its wait status. With `hang_up`, the
  // terminal's other side is closed as the child starts, as a terminal
  // window closes.
  int RunChild(void (*end)(), bool hang_up = false) {
    const pid_t child = fork();
    if (child == 0) {
      child_terminal = slave_;
      child_master = terminal_.master();
      rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      TerminalMode mode(slave_);
      if (!mode.EnterRaw()) _exit(90);
      PrepareTerminalRestore(screen_[1], slave_, &mode.Original());
      if (!InstallFatalSignalHandlers()) _exit(91);
      const int fd = open("MORVELIN.TMP", O_WRONLY | O_CREAT | O_TRUNC, 0666);
      struct stat created = {};
      if (fd < 0 || fstat(fd, &created) != 0) _exit(92);
      close(fd);
      RememberLeftoverFile("MORVELIN.TMP", created.st_dev, created.st_ino);
      if (hang_up) {
        terminal_.CloseMaster();
        // Ready: the test closes its side now.
        if (write(slave_, "R", 1) != 1) _exit(93);
      }
      end();
      _exit(0);
    }
    close(screen_[1]);
    screen_[1] = -1;
    if (hang_up) {
      char ready = 0;
      EXPECT_EQ(read(terminal_.master(), &ready, 1), 1);
      terminal_.CloseMaster();
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return status;
  }

  void ExpectRestored() {
    std::string expected;
    AppendTerminalRestore(&expected);
    char buffer[256];
    const ssize_t got = read(screen_[0], buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), expected);
    termios after = {};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, found_.c_lflag);
    EXPECT_EQ(after.c_iflag, found_.c_iflag);
    EXPECT_EQ(after.c_cflag, found_.c_cflag);
    EXPECT_FALSE(Exists("MORVELIN.TMP"));
  }

  TempDir dir_;
  int screen_[2] = {-1, -1};
};

TEST_F(TerminalRestoreTest, NormalEnd) {
  const int status = RunChild([] { RestoreTerminal(); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectRestored();
}

// Guards the other tests: if raw mode changed nothing, their comparison with `before_` would pass
// without any restore.
TEST_F(TerminalRestoreTest, RawModeReallyChangesTheSettings) {
  const int status = RunChild([] { _exit(0); });
  ASSERT_TRUE(WIFEXITED(status));
  termios after = {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(after.c_iflag & (ICRNL | IXON), 0u);
}

// Whatever the pipe holds now (its writer may still be open).
std::string ReadAvailable(int fd) {
  std::string bytes;
  char buffer[256];
  pollfd ready = {fd, POLLIN, 0};
  // The timeout of 0 makes this return when the pipe is empty; a plain read would block as long as
  // the stopped child holds the write end.
  while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

TEST_F(TerminalRestoreTest, StopRestoresAndContinueTakesRawModeBack) {
  const pid_t child = fork();
  if (child == 0) {
    // A stop takes effect only outside an orphaned process group.
    setpgid(0, 0);
    TerminalMode mode(slave_);
    if (!mode.EnterRaw()) _exit(90);
    PrepareTerminalRestore(screen_[1], slave_, &mode.Original());
    if (!InstallStopHandler()) _exit(91);
    const int fd = open("MORVELIN.TMP", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) _exit(92);
    close(fd);
    TerminalScreen screen(screen_[1], nullptr);
    screen.SwitchMode(80, 25);
    screen.PlaceCursor({11, 5});
    screen.ShowCursor(CursorShape::kBlock);
    screen.Flush();
    screen.CatchUp();  // no stop yet: nothing
    if (!screen.Pending().empty()) _exit(93);
    raise(SIGTSTP);
    termios now = {};
    if (tcgetattr(slave_, &now) != 0 || (now.c_lflag & ICANON) != 0) {
      _exit(94);
    }
    // The screen is painted again, the cursor where and as it was; once.
    WriteAll(screen_[1], "|", 1);
    screen.Flush();
    screen.Flush();
    _exit(0);
  }
  close(screen_[1]);
  screen_[1] = -1;
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  // While stopped: the terminal as it was, the speech file still there.
  std::string restore;
  AppendTerminalRestore(&restore);
  const std::string before_stop = ReadAvailable(screen_[0]);
  ASSERT_GE(before_stop.size(), restore.size());
  EXPECT_EQ(before_stop.substr(before_stop.size() - restore.size()), restore);
  termios stopped = {};
  ASSERT_EQ(tcgetattr(slave_, &stopped), 0);
  EXPECT_EQ(stopped.c_lflag, found_.c_lflag);
  EXPECT_EQ(stopped.c_iflag, found_.c_iflag);
  EXPECT_TRUE(Exists("MORVELIN.TMP"));
  ASSERT_EQ(kill(child, SIGCONT), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAvailable(screen_[0]),
            "|\x1b[0m\x1b[2J\x1b[r\x1b[11;5H\x1b[1 q\x1b[?25h");
}

struct SignalCase {
  const char* name;
  int signal_number;
  void (*end)();
};

TEST_F(TerminalRestoreTest, FatalSignalsRestoreAndEndByTheSameSignal) {
  static const SignalCase cases[] = {
      {"SIGTERM", SIGTERM, [] { raise(SIGTERM); }},
      {"SIGHUP", SIGHUP, [] { raise(SIGHUP); }},
      {"SIGQUIT", SIGQUIT, [] { raise(SIGQUIT); }},
      {"SIGPIPE", SIGPIPE, [] { raise(SIGPIPE); }},
      {"SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }},
      {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
      {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
      {"SIGILL", SIGILL, [] { raise(SIGILL); }},
      {"abort", SIGABRT, [] { std::abort(); }},
      {"SIGUSR1", SIGUSR1, [] { raise(SIGUSR1); }},
      {"SIGUSR2", SIGUSR2, [] { raise(SIGUSR2); }},
      {"SIGALRM", SIGALRM, [] { raise(SIGALRM); }},
      {"SIGVTALRM", SIGVTALRM, [] { raise(SIGVTALRM); }},
      {"SIGXCPU", SIGXCPU, [] { raise(SIGXCPU); }},
      {"SIGPROF", SIGPROF, [] { raise(SIGPROF); }},
      {"SIGSYS", SIGSYS, [] { raise(SIGSYS); }},
      {"SIGRTMIN", SIGRTMIN, [] { raise(SIGRTMIN); }},
      {"SIGRTMAX", SIGRTMAX, [] { raise(SIGRTMAX); }},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called `SetUp` once, and `RunChild` uses up the pipe, so each case
    // first releases the old descriptors and then gets new ones. The framework's own `TearDown`
    // closes the last set.
    TearDown();
    SetUp();
    const int status = RunChild(c.end);
    // A plain exit is not enough: the parent must see death by the same signal, as a shell would,
    // although a handler ran first.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    ExpectRestored();
  }
}

// The terminal switched back to its line mode, where it delivers lines.
void BackToLineMode() {
  termios line = {};
  tcgetattr(child_terminal, &line);
  line.c_lflag |= ICANON;
  tcsetattr(child_terminal, TCSANOW, &line);
}

// A terminal that hangs up while the keyboard waits ends the program as
// its SIGHUP does: put back, nothing drawn, the speech file gone. Either
// keyboard, whichever way the read finds the hangup.
TEST_F(TerminalRestoreTest, HangupEndsAsSighupDoes) {
  static const SignalCase cases[] = {
      {"raw mode", SIGHUP,
       [] {
         TerminalInput input(child_terminal);
         TerminalKeyboard keyboard(input);
         keyboard.ReadKey();
       }},
      {"line mode", SIGHUP,
       [] {
         BackToLineMode();
         RedirectedKeyboard keyboard(child_terminal);
         keyboard.ReadKey();
       }},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const int status = RunChild(c.end, true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    std::string restore;
    AppendTerminalRestore(&restore);
    EXPECT_EQ(ReadAvailable(screen_[0]), restore);
    EXPECT_FALSE(Exists("MORVELIN.TMP"));
  }
}

// Ctrl-D on a terminal in its line mode ends the input; no hangup.
TEST_F(TerminalRestoreTest, CtrlDInLineModeIsTheEndOfInput) {
  const int status = RunChild([] {
    BackToLineMode();
    if (write(child_master, "\x04", 1) != 1) _exit(95);
    RedirectedKeyboard keyboard(child_terminal);
    _exit(keyboard.ReadKey().code == KeyCode::kEndOfInput ? 0 : 96);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Runs `body` in a child process; its exit status is 0 when it held.
int InChild(bool (*body)()) {
  const pid_t child = fork();
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

TEST(FileSizeLimitTest, WriteFailsAndTheProgramGoesOn) {
  TempDir dir;
  const int status = InChild([] {
    rlimit none = {0, 0};
    // With a limit of 0 even one byte is too much. The kernel then sends SIGXFSZ, which ends a
    // process by default; if the process survives it, `write` fails with EFBIG. The limit stays in
    // the child.
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) return false;
    if (!InstallFatalSignalHandlers()) return false;
    const int fd = open("big", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // errno is read before `close`, which could change it.
    const bool refused = write(fd, "x", 1) < 0 && errno == EFBIG;
    close(fd);
    // A child program gets the signal's default action back.
    return refused && sigismember(SignalsToResetForChild(), SIGXFSZ) == 1;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FatalSignalsTest, OnesFoundIgnoredStayIgnored) {
  const int status = InChild([] {
    // Ignoring comes before the handlers are installed, as when a parent process passes on ignored
    // signals. SIGXFSZ is then absent from the set to reset, whereas in the test above, where it
    // was not ignored beforehand, it is a member.
    signal(SIGUSR1, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    if (!InstallFatalSignalHandlers()) return false;
    struct sigaction usr1 = {};
    sigaction(SIGUSR1, nullptr, &usr1);
    // Found ignored, SIGXFSZ stays ignored for a child too.
    return usr1.sa_handler == SIG_IGN &&
           sigismember(SignalsToResetForChild(), SIGXFSZ) == 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace morvelin
