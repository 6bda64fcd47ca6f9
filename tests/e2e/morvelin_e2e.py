"""What every end-to-end test of the real program shares.

A test gets a Workspace (a private temporary folder with the current
directory for the program, a folder of records kept by the fake command
interpreter, and the helper scripts), runs the program either in a real
terminal (Terminal: a tmux pane at 80 x 25, read cell by cell with colours)
or with redirected input and output (run_piped), and checks the screen, the
transcript, the speech files and the reader runs.

The test programs take the path of the program as their first argument and,
optionally, "--recorder PATH" naming a statically linked stand-in for the
command interpreter that needs no file descriptor of its own.

The terminal driver, the screen cells and the expected-screen model live in
tests/lib (shared with the DOS and Windows tests, bench/run and
tools/draw-screen); their names are importable from here as before.
"""

import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time  # noqa: F401 (importable from here, as before)
import unicodedata  # noqa: F401
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))

from expected_screen import ExpectedScreen  # noqa: E402
from screen_cells import (_ATTRIBUTES, _SGR, BLACK, BLUE,  # noqa: E402,F401
                          DEFAULT, LIGHT_GREY, Cell, Screen, outside_problems,
                          row_problems)
from screen_cells import _apply_sgr  # noqa: E402,F401
from terminal_driver import (_INNER_CONF, _OUTER_CONF,  # noqa: E402,F401
                             ObservedPane, wait_until)


class Options:
    binary = None
    recorder = None


OPTIONS = Options()


def main():
    """Takes the program's path (and --recorder PATH) off the command line
    and runs the unittest cases of the calling module."""
    args = sys.argv[1:]
    if not args:
        sys.exit(f"usage: {sys.argv[0]} PATH-TO-MORVELIN [--recorder PATH] "
                 "[unittest arguments]")
    OPTIONS.binary = os.path.realpath(args.pop(0))
    if args[:1] == ["--recorder"]:
        OPTIONS.recorder = os.path.realpath(args[1])
        del args[:2]
    if not os.access(OPTIONS.binary, os.X_OK):
        sys.exit(f"{OPTIONS.binary} is not an executable program")
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


# The program's fixed texts, as the terminal shows them.
TOP_BORDER = "\u250c" + "\u2500" * 78 + "\u2510"
TITLE_ROW = "\u2502  MORVELIN V2.5 * KELDORWAY".ljust(79) + "\u2502"
BOTTOM_BORDER = "\u2514" + "\u2500" * 78 + "\u2518"
BOX = [TOP_BORDER, TITLE_ROW, BOTTOM_BORDER]
WELCOME = [
    "Welcome to MORVELIN * KELDORWAY.  Please enter a word or phrase that",
    "you would like to see, & hear if you have a Sound Blaster, backwards. "
    "That word",
    "will then be printed backwards on your screen and read aloud through "
    "your Sound",
    "Blaster card if you have one.  Some interesting things to try are "
    "peoples names",
    'and very long nonsense words.  When you are completely bored, type '
    '"I Quit."',
]
PROMPT = ":-) "
ECHO = "(-: "
NOTICE = [
    "An error was encountered attempting to write to your disk.   "
    "Either your disk",
    "is write protected, non writeable media, or full.  "
    "Please correct the problem",
    "before continuing to use this program.  Thank you, Quenvale",
]
BREAK = "*Break*"
HIT_ANY_KEY = "Hit any key to return to system"
INPUT_PAST_END = re.compile(
    r"^Input past end of file in line 0 of module MORVELIN at address "
    r"[0-9A-F]{4}:[0-9A-F]{4}$")
BANNER = b"morvelin two point five, keldorway"
FAREWELL = b"good bie"
READER_ARGUMENTS = ["/C", "READTEMP.BAT"]
SPEECH_FILE = "MORVELIN.TMP"

assert [len(line) for line in BOX] == [80, 80, 80]
assert [len(line) for line in WELCOME] == [68, 79, 79, 79, 76]
assert [len(line) for line in NOTICE] == [77, 77, 59]


def stty_without_echo(settings):
    """`stty -g` settings (iflag:oflag:cflag:lflag:...) with the echo of
    typed keys (ECHO and ECHONL) switched off, as a child gets them."""
    fields = settings.split(":")
    lflag = int(fields[3], 16) & ~(termios.ECHO | termios.ECHONL)
    fields[3] = format(lflag, "x")
    return ":".join(fields)


def speech(text):
    """The bytes the speech file must hold for a text."""
    return text + b"\r\n"


def echo_of(phrase):
    """The echo of a typed phrase: a to z upper-cased (nothing else), blanks
    at the ends dropped, reversed."""
    upper = "".join(c.upper() if "a" <= c <= "z" else c for c in phrase)
    return upper.strip(" ")[::-1]


# ---------------------------------------------------------------------------
# Workspace, fake interpreter and its records


class Run:
    """One run of the fake command interpreter or reader script."""

    def __init__(self, folder):
        with open(os.path.join(folder, "argv"), "rb") as f:
            raw = f.read()
        self.argv = [a.decode() for a in raw.split(b"\0")[:-1]]
        with open(os.path.join(folder, "kind")) as f:
            self.kind = f.read().strip()
        with open(os.path.join(folder, "cwd")) as f:
            self.cwd = f.read().strip()
        self.stty = None
        if os.path.exists(os.path.join(folder, "stty")):
            with open(os.path.join(folder, "stty")) as f:
                self.stty = f.read().strip()
        self.speech = None
        speech_copy = os.path.join(folder, "speech")
        if os.path.exists(speech_copy):
            with open(speech_copy, "rb") as f:
                self.speech = f.read()

    def __repr__(self):
        return f"Run(argv={self.argv!r}, kind={self.kind}, speech={self.speech!r})"


class Workspace:
    """A private folder tree for one run of the program.

    root/cwd   the program's current directory (writable by anyone, so an
               unprivileged user can run there)
    root/log   the fake interpreter's records
    root/bin   the fake interpreter, also as READTEMP.BAT on PATH
    root/state what the pane wrapper keeps (stty, exit status)
    """

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="mvl")
        os.chmod(self.root, 0o755)
        self.cwd = self._folder("cwd", 0o777)
        self.log = self._folder("log", 0o777)
        self.bin = self._folder("bin", 0o755)
        self.state = self._folder("state", 0o755)
        self.interpreter = os.path.join(self.bin, "fake_interpreter")
        self.reader_script = os.path.join(self.bin, "READTEMP.BAT")
        self.wrapper = os.path.join(self.bin, "pane_wrapper.sh")
        for target, source in ((self.interpreter, "fake_interpreter.sh"),
                               (self.reader_script, "fake_interpreter.sh"),
                               (self.wrapper, "pane_wrapper.sh")):
            shutil.copyfile(os.path.join(HERE, source), target)
            os.chmod(target, 0o755)

    def _folder(self, name, mode):
        path = os.path.join(self.root, name)
        os.mkdir(path)
        os.chmod(path, mode)
        return path

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def env(self, comspec=True, reader=None, status=None, **extra):
        """The program's environment. comspec: True for the fake interpreter,
        None for no COMSPEC at all (READTEMP.BAT is then found on PATH), or
        a path. reader: what the fake interpreter does after recording."""
        env = {
            "PATH": f"{self.bin}:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": self.root,
            "LC_ALL": "C.UTF-8",
            "TMUX_TMPDIR": self.root,
            "MORVELIN_E2E_LOG": self.log,
        }
        if comspec is True:
            env["COMSPEC"] = self.interpreter
        elif comspec:
            env["COMSPEC"] = comspec
        if reader:
            env["MORVELIN_E2E_READER"] = reader
        if status is not None:
            env["MORVELIN_E2E_STATUS"] = str(status)
        env.update(extra)
        return env

    def runs(self):
        """The recorded runs of the fake interpreter, in order."""
        found = []
        n = 1
        while os.path.isdir(os.path.join(self.log, f"run-{n}")):
            found.append(Run(os.path.join(self.log, f"run-{n}")))
            n += 1
        return found

    def speech_file_left(self):
        return os.path.lexists(os.path.join(self.cwd, SPEECH_FILE))

    def close(self):
        release = os.path.join(self.log, "release-all")
        if os.path.isdir(self.log) and not os.path.exists(release):
            open(release, "w").close()
        shutil.rmtree(self.root, ignore_errors=True)


class WorkspaceTestCase(unittest.TestCase):
    """Gives every test its own workspace, removed afterwards."""

    def setUp(self):
        self.ws = Workspace()
        self.addCleanup(self.ws.close)

    def assertReaderRuns(self, expected_speech, arguments=READER_ARGUMENTS):
        """The fake interpreter ran once per text, with these arguments, and
        found each speech file holding exactly the text and CR LF."""
        runs = self.ws.runs()
        self.assertEqual([r.argv for r in runs],
                         [arguments] * len(expected_speech), runs)
        self.assertEqual([r.speech for r in runs],
                         [speech(t) for t in expected_speech], runs)
        for run in runs:
            self.assertEqual(os.path.realpath(run.cwd),
                             os.path.realpath(self.ws.cwd))

    def start(self, command=None, width=80, height=25, raw=False, **env):
        """The program (or `command`) in a terminal of this workspace."""
        term = Terminal(self.ws, command or [OPTIONS.binary],
                        self.ws.env(**env), width=width, height=height,
                        raw=raw)
        self.addCleanup(term.close)
        return term

    def start_with_the_reader_waiting(self, phrase):
        """The program at its start screen, the phrase said, and the reader
        for it running until released (the banner's reader goes on)."""
        open(self.ws.path("log", "release-1"), "w").close()
        term = self.start(reader="block")
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type(phrase)
        term.press("Enter")
        wait_until(lambda: os.path.exists(self.ws.path("log", "waiting-2")),
                   10, "the reader to start")
        return term


# ---------------------------------------------------------------------------
# A real terminal: tmux, and the screens it must show


_counter = 0


class Terminal(ObservedPane):
    """The program (or any command) run in a detached tmux pane of its own
    server, the way a user runs it from a shell, through the workspace's
    pane wrapper (which keeps the terminal settings and the exit status).
    The screen is read from a second tmux server whose pane is a read-only
    client of the first."""

    def __init__(self, ws, command, env, width=80, height=25, stdin=None,
                 mark=False, raw=False):
        global _counter
        _counter += 1
        self.ws = ws
        self.inner = f"in{os.getpid()}x{_counter}"
        self.outer = f"out{os.getpid()}x{_counter}"
        self.raw_path = ws.path("state", "raw")
        wrapped = shlex.join(["/bin/sh", ws.wrapper, ws.state, stdin or "-",
                              "mark" if mark else "-", *command])
        super().__init__(ws.root, self.inner, wrapped, env, ws.cwd, width,
                         height, self.raw_path if raw else None)
        open(ws.path("state", "go"), "w").close()

    # The program's end

    def status(self):
        try:
            with open(self.ws.path("state", "status")) as f:
                return int(f.read())
        except FileNotFoundError:
            return None

    def wait_status(self, timeout=10):
        """The command's exit status as the shell reports it (128 + N after
        death by signal N)."""
        wait_until(lambda: self.status() is not None, timeout,
                   "the program to end", self.describe)
        return self.status()

    def stty(self, when):
        with open(self.ws.path("state", f"stty-{when}")) as f:
            return f.read().strip()

    def raw_output(self):
        """Every byte the pane's programs wrote to the terminal."""
        try:
            with open(self.raw_path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def program_pid(self, timeout=10):
        return wait_until(lambda: find_program_pid(self.ws.cwd), timeout,
                          "the program's process")


def find_program_pid(cwd, binary=None):
    """The process running the program in that current directory."""
    binary = binary or OPTIONS.binary
    cwd = os.path.realpath(cwd)
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if (os.readlink(f"/proc/{name}/exe") == binary
                    and os.readlink(f"/proc/{name}/cwd") == cwd):
                return int(name)
        except OSError:
            continue
    return None


def start_screen_rows():
    """The start screen, rows 1 to 25, as {row: (text, fg, bg)}."""
    screen = ExpectedScreen((LIGHT_GREY, BLUE)).box(BOX).open_window(5)
    for text in WELCOME:
        screen.print(text, True)
    return screen.print("", True).print(PROMPT).rows()


def final_screen_rows():
    """The screen the program leaves after the quit phrase."""
    return ExpectedScreen((LIGHT_GREY, BLACK)).box(BOX).rows()


def window_rows(lines, first=5, last=25):
    """The text window (rows first to last) after printing these lines in
    order from its top: it shows the last ones once they overflow."""
    screen = ExpectedScreen((LIGHT_GREY, BLUE))
    screen.top, screen.bottom, screen.row = first, last, first
    for number, text in enumerate(lines):
        if number:
            screen.line_end()
        screen.print(text)
    return screen.rows(first, last)


def chunks(text, size=80):
    return [text[i:i + size] for i in range(0, len(text), size)] or [""]


def printed_lines(*texts):
    """The rows that printing these texts in turn from the start of a row
    takes, as the console wraps them."""
    rows = sum(len(text) for text in texts) // 80 + 2
    screen = ExpectedScreen(None, rows=rows)
    screen.bottom = rows
    for text in texts:
        screen.print(text)
    return [screen.row_text(row) for row in range(1, screen.row + 1)]


def typed_rows(typed):
    """The rows a prompt line takes: the prompt and the typed text,
    wrapping after every 80 characters."""
    return printed_lines(PROMPT + typed)


def echo_rows(reversed_text):
    """The rows an echo takes: one row up to 76 characters, else the prefix
    alone and the text in rows of 80."""
    return printed_lines(ECHO, reversed_text)


# ---------------------------------------------------------------------------
# Redirected input and output


class Piped:
    def __init__(self, status, out, err):
        self.status = status
        self.out = out
        self.err = err


def run_piped(ws, input_bytes, env, command=None, timeout=30):
    """Runs the program (or a command that ends by running it) with input
    from a pipe and output to a file in its workspace, as
    `printf ... | morvelin > out.txt` would."""
    out_path = ws.path("out.txt")
    with open(out_path, "wb") as out:
        result = subprocess.run(command or [OPTIONS.binary],
                                input=input_bytes, stdout=out,
                                stderr=subprocess.PIPE, cwd=ws.cwd, env=env,
                                timeout=timeout)
    with open(out_path, "rb") as f:
        return Piped(result.returncode, f.read(), result.stderr)


class Transcript:
    """The plain text the program writes when its output is not a
    terminal: one line per completed row."""

    def __init__(self, data):
        self.data = data
        self.text = data.decode("utf-8")
        self.lines = self.text.split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()

    def plain_lines(self):
        """The lines without trailing blanks."""
        return [line.rstrip(" ") for line in self.lines]

    def notices_per_hand_off(self):
        """[(hand-off, number of notices)] in order: the banner (after the
        first title box), each echo, and the farewell (after the quit
        phrase). A notice is its three lines in a row; a notice line that is
        not part of a whole notice is counted under "broken"."""
        found = []
        broken = 0
        lines = self.plain_lines()
        i = 0
        while i < len(lines):
            line = lines[i]
            if lines[i:i + 3] == NOTICE:
                if found:
                    found[-1][1] += 1
                else:
                    broken += 1
                i += 3
                continue
            if line in NOTICE:
                broken += 1
            elif line == BOTTOM_BORDER and not found:
                found.append(["banner", 0])
            elif line.startswith(ECHO):
                found.append([line, 0])
            elif (line.startswith(PROMPT)
                  and line[len(PROMPT):].upper().strip(" ") == "I QUIT"):
                found.append(["farewell", 0])
            i += 1
        result = [tuple(entry) for entry in found]
        if broken:
            result.append(("broken", broken))
        return result


# ---------------------------------------------------------------------------
# Faults of the machine


def unshare_problem():
    """Why a private mount namespace cannot be made here, or None."""
    if shutil.which("unshare") is None:
        return "unshare (util-linux) is not installed"
    result = subprocess.run(
        ["unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=4k tmpfs /mnt"],
        capture_output=True, text=True, timeout=20)
    if result.returncode != 0:
        return ("a private mount namespace cannot be made here "
                f"(unshare -m: {result.stderr.strip()})")
    return None


def unprivileged_prefix():
    """The command prefix that runs a program as a user without privileges:
    setpriv to nobody when we are root, nothing otherwise."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def unprivileged_problem():
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        return "setpriv (util-linux) is not installed"
    if os.geteuid() == 0:
        result = subprocess.run(unprivileged_prefix() + ["true"],
                                capture_output=True, text=True, timeout=20)
        if result.returncode != 0:
            return f"cannot switch to nobody: {result.stderr.strip()}"
    return None


def signal_name(number):
    return signal.Signals(number).name


def process_state(pid):
    """The one-letter state of a process (T: stopped), or None once gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


def stty_of(tty):
    return subprocess.run(["stty", "-g", "-F", tty], capture_output=True,
                          text=True, check=True, timeout=10).stdout.strip()
