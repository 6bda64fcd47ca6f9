"""The Windows program under wine in a real terminal (tmux), beside the
POSIX build: the same keys typed into both, the two screens compared cell by
cell. Also the screen buffer the program leaves (read back by a helper
program in the same console), a console with a scrollback, redirected input
and output, a console too small, the reader script READTEMP.BAT as the
program runs it, and the note it leaves when nothing can be spoken.

Known limits of wine's terminal renderer, allowed for here and nowhere
else: the foreground light grey (7) comes out as the terminal's default
foreground; the terminal's cursor follows the console's only while it
shows; the end screen's plain colours are in the buffer but reach the
terminal without a reset of its colours, so the pane's colours are not
compared there (the buffer is); no cursor shapes and no bell reach the
terminal, so neither is compared.

usage: test_windows_e2e.py MORVELIN.EXE --posix MORVELIN --dump DUMP.EXE
                            --tall TALL.EXE --reader READER-DIR
                            [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import morvelin_e2e as e2e  # noqa: E402
from morvelin_e2e import (BANNER, BLUE, BREAK, DEFAULT, FAREWELL,  # noqa: E402
                          HIT_ANY_KEY, LIGHT_GREY, PROMPT, Terminal,
                          WorkspaceTestCase, echo_of, echo_rows,
                          start_screen_rows, typed_rows, wait_until,
                          window_rows)


class Programs:
    exe = None
    posix = None
    dump = None
    tall = None
    reader = None


PROGRAMS = Programs()

# Keys as tmux sends them, and as wine's console reads them: Home and End in
# their ESC [ H and ESC [ F forms (tmux's ESC [ 1 ~ reaches the program as
# a key with no code at all).
HOME = b"\x1b[H"
END = b"\x1b[F"


def windows_path(path):
    """The path as the wine programs see it, on wine's drive Z:."""
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def skip_reason():
    if shutil.which("tmux") is None:
        return "tmux is not installed"
    if shutil.which("wine") is None:
        return "wine is not installed"
    return None


def posix_reason():
    if not PROGRAMS.posix or not os.access(PROGRAMS.posix, os.X_OK):
        return (f"no POSIX build at {PROGRAMS.posix!r} to compare the screen "
                "with (build it first, or pass --posix)")
    return None


def wine_rows(rows):
    """Expected rows as wine's renderer shows them: light grey text in the
    terminal's default foreground."""
    return {row: (text, DEFAULT if fg == LIGHT_GREY else fg, bg)
            for row, (text, fg, bg) in rows.items()}


# What READTEMP.BAT notes, under wine always, as wine has no speech; the
# program prints it on stderr after its run.
READER_NOTE = (b"morvelin: the texts were not read aloud: Windows speech gave "
               b"no voice\n"
               b"morvelin: add a voice in the speech settings; cscript or "
               b"PowerShell must run\n")


def keep_reader_notes_out():
    """Puts a file where the wine user's folder of reader notes would go,
    so that the program can make no note file of its run there, and neither
    the reader script writes a note nor the program finds one: the
    screens are compared with the POSIX build's, whose fake interpreter
    notes nothing. (Wine sets LOCALAPPDATA itself, whatever the environment
    says; the note's own test names another one through cmd.exe.) Gives
    what to remove afterwards, or None."""
    try:
        echoed = subprocess.run(["wine", "cmd", "/c", "echo %LOCALAPPDATA%"],
                                capture_output=True, timeout=60).stdout
        folder = subprocess.run(["winepath", "-u", echoed.decode().strip()],
                                capture_output=True, timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return None
    if not folder.strip():
        return None
    block = os.path.join(folder.decode().strip(), "morvelin")
    # The tests' own wine prefix: what notes it holds are earlier tests'.
    if os.path.isdir(block) and not os.path.islink(block):
        shutil.rmtree(block)
    elif os.path.lexists(block):
        os.remove(block)
    os.makedirs(os.path.dirname(block), exist_ok=True)
    with open(block, "wb"):
        pass
    return block


def trace_texts(path):
    """The texts the reader script read, in order, from its trace: each
    line "text" and the characters' code points in hex."""
    if not os.path.exists(path):
        return []
    texts = []
    with open(path, "rb") as f:
        for line in f.read().decode("ascii").splitlines():
            words = line.split()
            if words[:1] != ["text"]:
                raise AssertionError(f"the reader printed {line!r}")
            texts.append("".join(chr(int(w, 16)) for w in words[1:]))
    return texts


class WindowsTestCase(WorkspaceTestCase):
    """A workspace with the Windows program and its reader installed side by
    side in a folder of their own (found there through PATH)."""

    def setUp(self):
        reason = skip_reason()
        if reason:
            self.skipTest(reason)
        super().setUp()
        self.install = self.ws.path("windows")
        os.mkdir(self.install)
        # A current folder of its own: the POSIX build, beside it, takes
        # turns with its speech file by a lock the Windows program does not
        # know.
        self.wcwd = self.ws.path("windows-cwd")
        os.mkdir(self.wcwd)
        os.chmod(self.wcwd, 0o777)
        shutil.copy(PROGRAMS.exe, os.path.join(self.install, "morvelin.exe"))
        for name in os.listdir(PROGRAMS.reader):
            shutil.copy(os.path.join(PROGRAMS.reader, name), self.install)
        self.trace = self.ws.path("log", "trace.txt")

    def traced(self, count):
        """The texts the reader script read, once there are `count` of them:
        under wine it reads and traces after the program has gone on."""
        wait_until(lambda: len(trace_texts(self.trace)) >= count, 20,
                   f"{count} texts traced by the reader",
                   lambda: repr(trace_texts(self.trace)))
        return trace_texts(self.trace)

    def windows_env(self, **extra):
        env = self.ws.env(comspec=None, **extra)
        for name in ("WINEPREFIX", "WINEDLLOVERRIDES", "WINEDEBUG"):
            if name in os.environ:
                env[name] = os.environ[name]
        env["MORVELIN_READER_TRACE"] = windows_path(self.trace)
        return env

    def windows_command(self):
        return ["wine", os.path.join(self.install, "morvelin.exe")]

    def in_windows_cwd(self, command):
        return ["sh", "-c", 'cd "$0" && exec "$@"', self.wcwd] + command

    def start_windows(self, width=80, height=25, command=None):
        term = Terminal(self.ws,
                        self.in_windows_cwd(command or self.windows_command()),
                        self.windows_env(), width=width, height=height)
        self.addCleanup(term.close)
        return term

    def start_posix(self):
        reason = posix_reason()
        if reason:
            self.skipTest(reason)
        term = Terminal(self.ws, [PROGRAMS.posix], self.ws.env())
        self.addCleanup(term.close)
        return term

    def assertSameScreens(self, posix, windows, what, colours=True):
        """Every cell of the two panes the same: its character, background
        and (but for wine's light grey, see above) its foreground."""
        def problems():
            a = posix.screen()
            b = windows.screen()
            found = []
            for row in range(1, 26):
                for col in range(1, 81):
                    p = a.cell(row, col)
                    w = b.cell(row, col)
                    if p.ch != w.ch:
                        found.append(f"row {row} col {col}: {w.ch!r} under "
                                     f"wine, {p.ch!r} on POSIX")
                    elif colours and p.bg != w.bg:
                        found.append(f"row {row} col {col}: background "
                                     f"{w.bg} under wine, {p.bg} on POSIX")
                    elif (colours and p.ch != " " and p.fg != w.fg
                          and not (p.fg == LIGHT_GREY and w.fg is DEFAULT)):
                        found.append(f"row {row} col {col}: foreground "
                                     f"{w.fg} under wine, {p.fg} on POSIX")
                    if len(found) > 5:
                        return found
            # Wine moves the terminal's cursor only while it shows.
            if (posix.pane_modes()["cursor_flag"] == "1"
                    and posix.cursor() != windows.cursor()):
                found.append(f"cursor at {windows.cursor()} under wine, "
                             f"{posix.cursor()} on POSIX")
            return found

        last = []

        def same():
            last[:] = problems()
            return not last

        wait_until(same, 15, f"the same screen ({what})",
                   lambda: "\n".join(last) + "\nunder wine:\n"
                   + windows.describe() + "\non POSIX:\n" + posix.describe())

    def both(self, posix, windows, action):
        action(posix)
        action(windows)


class SideBySideTest(WindowsTestCase):

    def start_both(self):
        posix = self.start_posix()
        windows = self.start_windows()
        posix.expect(start_screen_rows(), cursor=(11, 5))
        self.assertSameScreens(posix, windows, "the start screen")
        return posix, windows

    def test_start_screen_phrase_editor_keys_and_quit(self):
        posix, windows = self.start_both()
        lines = ["", PROMPT]

        def say(phrase, keys=()):
            def act(term):
                term.type(phrase)
                for key in keys:
                    if isinstance(key, bytes):
                        term.send_bytes(key)
                    elif isinstance(key, str) and key.startswith("="):
                        term.type(key[1:])
                    else:
                        term.press(key)
                term.press("Enter")
            self.both(posix, windows, act)

        say("Hello there")
        lines[-1:] = typed_rows("Hello there")
        lines += echo_rows(echo_of("Hello there")) + ["", PROMPT]
        posix.expect(window_rows(lines, first=10))
        self.assertSameScreens(posix, windows, "after a phrase")

        # Overwrite, then insert, then the cursor keys and deleting: the
        # line "Yabc" becomes "Y-aZbc" with "X" and "d" deleted.
        say("abcd", ["Left", "Left", "=X", HOME, "IC", "=Y", END,
                     "BSpace", "Left", "Left", "=Z", "Right", "DC",
                     HOME, "Right", "=-", "C-e"])
        self.assertSameScreens(posix, windows, "after the editor keys")
        # Esc erases the typed text (alone: the POSIX build tells it from
        # the start of a key's sequence by the pause after it); Tab types
        # blanks to the next stop.
        def escape(term):
            term.type("wrong")
            term.press("Escape")
        self.both(posix, windows, escape)
        time.sleep(0.5)
        say("a", ["Tab", "=b"])
        self.assertSameScreens(posix, windows, "after Esc and Tab")

        self.both(posix, windows, lambda t: (t.type("i quit"),
                                             t.press("Enter")))
        self.assertEqual(windows.wait_status(20), 0)
        self.assertEqual(posix.wait_status(), 0)
        # The end screen's colours are compared in the buffer, below.
        self.assertSameScreens(posix, windows, "the end screen",
                               colours=False)
        self.assertFalse(self.ws.speech_file_left())
        self.assertFalse(os.path.lexists(os.path.join(self.wcwd,
                                                      e2e.SPEECH_FILE)))
        # Both readers were handed the same texts: the POSIX build's
        # stand-in recorded them, the Windows reader script traced them.
        posix_texts = [run.speech[:-2].decode("cp437")
                       for run in self.ws.runs()]
        self.assertEqual(len(posix_texts), 5, posix_texts)
        self.assertEqual(posix_texts[3], "B       A")
        self.assertEqual(self.traced(5), posix_texts)

    def test_ctrl_c_at_the_prompt(self):
        posix, windows = self.start_both()

        def act(term):
            term.type("abc")
            term.press("C-c")
        self.both(posix, windows, act)
        posix.wait_for_text(HIT_ANY_KEY)
        self.assertSameScreens(posix, windows, "after Ctrl-C")
        self.assertTrue(windows.screen().find(PROMPT + "abc" + BREAK))
        self.both(posix, windows, lambda t: t.type("x"))
        self.assertEqual(windows.wait_status(20), 0)
        self.assertEqual(posix.wait_status(), 0)
        self.assertFalse(self.ws.speech_file_left())
        self.assertFalse(os.path.lexists(os.path.join(self.wcwd,
                                                      e2e.SPEECH_FILE)))
        # The farewell is not spoken after a break.
        self.assertEqual(self.traced(1), [BANNER.decode()])


    def test_phrases_from_a_file_shown_on_the_console(self):
        reason = posix_reason()
        if reason:
            self.skipTest(reason)
        phrases = self.ws.path("phrases.txt")
        with open(phrases, "wb") as f:
            f.write(b"Hello there\r\nab\xc3\xa9c\n")
        posix = Terminal(self.ws, [PROGRAMS.posix], self.ws.env(),
                         stdin=phrases)
        self.addCleanup(posix.close)
        windows = Terminal(self.ws, self.in_windows_cwd(self.windows_command()),
                           self.windows_env(), stdin=phrases)
        self.addCleanup(windows.close)
        # The input ends without the quit phrase: the fatal end, on the
        # screen, and no key is waited for.
        self.assertEqual(posix.wait_status(), 0)
        self.assertEqual(windows.wait_status(20), 0)
        screen = posix.screen()
        found = screen.find("Input past end of file")
        self.assertTrue(found, posix.describe())
        self.assertTrue(e2e.INPUT_PAST_END.match(
            screen.text(found[0]).rstrip(" ")), posix.describe())
        self.assertSameScreens(posix, windows, "after the input's end")
        self.assertEqual(self.traced(3),
                         [BANNER.decode(), "EREHT OLLEH", "C\u00e9BA"])


class WindowsOnlyTest(WindowsTestCase):

    def test_the_reader_script_reads_every_text(self):
        term = self.start_windows()
        term.expect(wine_rows(start_screen_rows()), cursor=(11, 5),
                    timeout=20)
        for phrase in ("Hello there", "caf\u00e9 \u2500 "):
            term.type(phrase)
            term.press("Enter")
            term.wait_for_text(e2e.ECHO + echo_of(phrase), timeout=20)
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(20), 0)
        # The text, read as CP437 and without its CR LF, as it would be
        # spoken: é is CP437 0x82 in the file, ─ is 0xC4.
        self.assertEqual(self.traced(4),
                         [BANNER.decode(), "EREHT OLLEH",
                          "\u2500 \u00e9FAC", FAREWELL.decode()])
        self.assertFalse(self.ws.speech_file_left())
        self.assertFalse(os.path.lexists(os.path.join(self.wcwd,
                                                      e2e.SPEECH_FILE)))

    def test_the_user_is_told_when_no_text_could_be_spoken(self):
        appdata = self.ws.path("appdata")
        os.mkdir(appdata)
        empty = self.ws.path("empty")
        os.mkdir(empty)
        exe = windows_path(os.path.join(self.install, "morvelin.exe"))
        setting = f"set LOCALAPPDATA={windows_path(appdata)}&& "
        data = b"Hello there\r\ni quit\r\n"
        # readtemp.vbs finds no SAPI voice (it notes that before
        # READTEMP.BAT goes on); with neither cscript nor PowerShell on
        # PATH, READTEMP.BAT itself notes it.
        for what, command in (
                ("no SAPI", setting + exe),
                ("no cscript, no PowerShell",
                 setting + f"set PATH={windows_path(empty)}&& " + exe)):
            result = subprocess.run(
                ["wine", "cmd", "/c", command], input=data,
                capture_output=True, cwd=self.wcwd, env=self.windows_env(),
                timeout=120)
            self.assertEqual(result.returncode, 0, what)
            # The dialogue went on to its end, and the note came after it.
            self.assertIn((e2e.ECHO + "EREHT OLLEH").encode(), result.stdout, what)
            self.assertTrue(result.stdout.rstrip().endswith(
                e2e.BOX[2].encode()), what)
            self.assertIn(READER_NOTE, result.stderr.replace(b"\r\n", b"\n"),
                          what)
            self.assertFalse(os.path.lexists(os.path.join(self.wcwd,
                                                          e2e.SPEECH_FILE)))
            # The note came through the run's own file, which is gone.
            self.assertEqual(os.listdir(os.path.join(appdata, "morvelin")),
                             [], what)
        # Nothing was lost on the way: every text reached the VBScript.
        self.assertEqual(self.traced(3), [BANNER.decode(), "EREHT OLLEH",
                                          FAREWELL.decode()])

    def test_the_reader_reads_only_a_small_file(self):
        """READTEMP.BAT run as the program runs it, on a MORVELIN.TMP that
        is too long or a folder: nothing is read, the note says why."""
        note = self.ws.path("note.txt")
        speech = os.path.join(self.wcwd, e2e.SPEECH_FILE)
        reader = windows_path(os.path.join(self.install, "READTEMP.BAT"))
        def write_long_text():
            with open(speech, "wb") as f:
                f.write(b"A" * 2000)

        for what, make, reason in (
                ("too long", write_long_text,
                 b"holds 2000 bytes, more than the 1024"),
                ("a folder", lambda: os.mkdir(speech),
                 b"is a folder or a link")):
            make()
            result = subprocess.run(
                ["wine", "cmd", "/c",
                 f"set MORVELIN_NOTE_FILE={windows_path(note)}&& {reader}"],
                capture_output=True, cwd=self.wcwd, env=self.windows_env(),
                timeout=120)
            self.assertEqual(result.returncode, 0, what)
            with open(note, "rb") as f:
                written = f.read()
            self.assertIn(reason, written, what)
            self.assertIn(b"remove ", written, what)
            self.assertEqual(trace_texts(self.trace), [], what)
            if os.path.isdir(speech):
                os.rmdir(speech)
            else:
                os.remove(speech)
            os.remove(note)

    def test_the_end_screen_is_in_the_buffer_in_plain_colours(self):
        dump = self.ws.path("log", "dump.txt")
        shutil.copy(PROGRAMS.dump, os.path.join(self.install, "dump.exe"))
        command = ["wine", "cmd", "/c",
                   windows_path(os.path.join(self.install, "morvelin.exe"))
                   + " & " + windows_path(os.path.join(self.install,
                                                       "dump.exe"))
                   + " " + windows_path(dump)]
        term = self.start_windows(command=command)
        term.expect(wine_rows(start_screen_rows()), cursor=(11, 5),
                    timeout=20)
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(20), 0)
        with open(dump) as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), 26, lines)
        rows = [[cell.split(":") for cell in line.split(" ")]
                for line in lines[:25]]
        text = ["".join(chr(int(ch, 16)) for ch, _ in row) for row in rows]
        self.assertEqual(text[:3], e2e.BOX)
        self.assertEqual(text[3:], [" " * 80] * 22)
        for number, row in enumerate(rows, 1):
            self.assertEqual({attribute for _, attribute in row}, {"07"},
                             f"row {number}")
        self.assertEqual(lines[25], "cursor 5 1")

    def test_a_reader_printing_past_the_bottom_of_a_scrollback(self):
        """In a buffer taller than the window, a reader that prints past the
        window's last row moves the window on: the screen scrolls with it
        just as in a buffer of the window's size. Both consoles are read
        back at every hand-off and at the end (wine's renderer does not
        show a moved window faithfully)."""
        for helper, name in ((PROGRAMS.dump, "dump.exe"),
                             (PROGRAMS.tall, "tall.exe")):
            shutil.copy(helper, os.path.join(self.install, name))
        exe = windows_path(os.path.join(self.install, "morvelin.exe"))
        dump = windows_path(os.path.join(self.install, "dump.exe"))
        tall = windows_path(os.path.join(self.install, "tall.exe"))
        terms = {}
        for name, program in (("plain", exe), ("tall", f"{tall} {exe}")):
            cwd = self.ws.path(f"cwd-{name}")
            os.mkdir(cwd)
            dumps = self.ws.path("log", f"dumps-{name}")
            os.mkdir(dumps)
            # Found in the current folder first: it reads the console back,
            # then prints two lines.
            with open(os.path.join(cwd, "READTEMP.BAT"), "w",
                      newline="\r\n") as f:
                f.write("@echo off\n"
                        "set /a n=0\n"
                        ":next\n"
                        "set /a n+=1\n"
                        f'if exist "{windows_path(dumps)}\\%n%.txt" '
                        "goto next\n"
                        f'"{dump}" "{windows_path(dumps)}\\%n%.txt"\n'
                        "if %n%==6 cls\n"
                        "echo line one\n"
                        "echo line two\n")
            end = windows_path(os.path.join(dumps, "end.txt"))
            term = Terminal(self.ws,
                            ["sh", "-c", 'cd "$0" && exec "$@"', cwd, "wine",
                             "cmd", "/c", f"{program} & {dump} {end}"],
                            self.windows_env(), width=80, height=25)
            self.addCleanup(term.close)
            terms[name] = (term, dumps)

        def dumped(name):
            folder = terms[name][1]
            return len([f for f in os.listdir(folder) if f != "end.txt"])

        def at_prompt_after(count):
            return all(dumped(name) == count and term.cursor()[1] == 5
                       for name, (term, _) in terms.items())

        wait_until(lambda: at_prompt_after(1), 30, "the prompt")
        # Each phrase takes five rows: the window is full after the third.
        # After the fifth the reader clears the screen.
        phrases = ["one", "two", "three", "four", "five", "six"]
        for number, phrase in enumerate(phrases, 2):
            for term, _ in terms.values():
                term.type(phrase)
                term.press("Enter")
            wait_until(lambda: at_prompt_after(number), 30,
                       f"the prompt after {phrase!r}")
        for term, _ in terms.values():
            term.type("i quit")
            term.press("Enter")
        for term, _ in terms.values():
            self.assertEqual(term.wait_status(30), 0)
        # The end screen is read back by the command after the program, which
        # wine may still be finishing when the terminal's status is in.
        wait_until(lambda: all(os.path.exists(os.path.join(dumps, "end.txt"))
                               for _, dumps in terms.values()),
                   30, "the end screens")

        def read(name, file):
            with open(os.path.join(terms[name][1], file)) as f:
                return f.read().splitlines()

        for file in [f"{n}.txt" for n in range(1, len(phrases) + 2)]:
            self.assertEqual(read("tall", file), read("plain", file), file)
        def rows(file):
            return ["".join(chr(int(cell.split(":")[0], 16))
                            for cell in line.split(" ")).rstrip()
                    for line in read("plain", file)[:25]]

        # The title box has scrolled away, as it does on a screen of 25 rows.
        self.assertEqual(rows("6.txt")[-5:],
                         ["line two", "", PROMPT + "five", e2e.ECHO + "EVIF",
                          ""])
        self.assertNotIn(e2e.BOX[0], rows("6.txt"))
        self.assertEqual(read("plain", "6.txt")[25], "cursor 25 1")
        # After the screen was cleared, the dialogue goes on at its top.
        self.assertEqual(rows("7.txt")[:6],
                         ["line one", "line two", "", PROMPT + "six",
                          e2e.ECHO + "XIS", ""])
        self.assertEqual(read("plain", "7.txt")[25], "cursor 6 1")
        end = read("tall", "end.txt")
        self.assertEqual(end, read("plain", "end.txt"))
        self.assertEqual(end[25], "cursor 5 1")

    def test_a_console_smaller_than_80_by_25_is_refused(self):
        term = self.start_windows(width=70, height=25)
        self.assertEqual(term.wait_status(20), 1)
        screen = term.screen()
        self.assertTrue(screen.find("morvelin: the terminal is 70x25; it "
                                    "needs at least 80x25"), screen.dump())
        self.assertFalse(self.ws.speech_file_left())
        self.assertFalse(os.path.lexists(os.path.join(self.wcwd,
                                                      e2e.SPEECH_FILE)))
        self.assertEqual(trace_texts(self.trace), [])

    def test_redirected_input_and_output_match_the_posix_transcript(self):
        data = b"Hello there\r\nabc\n  i quit  \n"
        windows = subprocess.run(
            self.windows_command(), input=data, capture_output=True,
            cwd=self.wcwd, env=self.windows_env(), timeout=60)
        self.assertEqual(windows.returncode, 0, windows.stderr)
        self.assertEqual(self.traced(4),
                         [BANNER.decode(), "EREHT OLLEH", "CBA",
                          FAREWELL.decode()])
        reason = posix_reason()
        if reason:
            self.skipTest(reason)
        posix = subprocess.run([PROGRAMS.posix], input=data,
                               capture_output=True, cwd=self.ws.cwd,
                               env=self.ws.env(), timeout=60)
        self.assertEqual(posix.returncode, 0)
        self.assertEqual(windows.stdout, posix.stdout)

    def test_a_transcript_that_cannot_be_written_fails(self):
        # A full disk under `morvelin < phrases > out.txt`: the dialogue
        # goes on (every text is read), and its end says the transcript
        # was lost, as the terminal build does.
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        with open("/dev/full", "wb") as full:
            result = subprocess.run(
                self.windows_command(), input=b"hello\ni quit\n",
                stdout=full, stderr=subprocess.PIPE, cwd=self.wcwd,
                env=self.windows_env(), timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"),
                         b"morvelin: the transcript could not be written: "
                         b"No space left on device\n")
        self.assertEqual(self.traced(3),
                         [BANNER.decode(), "OLLEH", FAREWELL.decode()])

    def test_options(self):
        result = subprocess.run(self.windows_command() + ["--version"],
                                capture_output=True, env=self.windows_env(),
                                timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"morvelin 2.5 "),
                        result.stdout)
        result = subprocess.run(self.windows_command() + ["--bogus"],
                                capture_output=True, env=self.windows_env(),
                                timeout=60, cwd=self.wcwd)
        self.assertEqual(result.returncode, 2)
        # The same line as the POSIX build's.
        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"),
                         b"morvelin: unknown option '--bogus'; "
                         b"see 'morvelin --help'\n")
        # Known options together: the first one answers, as on POSIX.
        result = subprocess.run(
            self.windows_command() + ["--help", "--version"],
            capture_output=True, env=self.windows_env(), timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertTrue(result.stdout.startswith(b"Usage: morvelin "),
                        result.stdout)
        # An answer that cannot be written is no success.
        if os.path.exists("/dev/full"):
            for option in ("--help", "--version"):
                with open("/dev/full", "wb") as full:
                    result = subprocess.run(
                        self.windows_command() + [option], stdout=full,
                        stderr=subprocess.PIPE, env=self.windows_env(),
                        timeout=60)
                self.assertEqual(result.returncode, 1, option)
        self.assertEqual(trace_texts(self.trace), [])


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    PROGRAMS.exe = os.path.realpath(args.pop(0))
    while args[:1] and args[0] in ("--posix", "--dump", "--tall", "--reader"):
        option, value = args[0], args[1]
        del args[:2]
        setattr(PROGRAMS, option[2:], os.path.realpath(value) if value else "")
    reason = skip_reason()
    if reason:
        print(f"SKIPPED: the Windows end-to-end tests: {reason}")
    elif posix_reason():
        print(f"SKIPPED in part: {posix_reason()}")
    block = keep_reader_notes_out() if not reason else None
    try:
        unittest.main(argv=[sys.argv[0]] + args, verbosity=2)
    finally:
        if block:
            os.remove(block)


if __name__ == "__main__":
    main()
