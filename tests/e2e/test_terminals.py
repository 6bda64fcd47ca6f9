"""What real terminals do to the program: keys typed while the reader runs
(some of them shaped like the terminal's cursor report), a stop and continue
from an interactive shell, a resize below 80 x 25 and back, Ctrl-L, a locale
that is not UTF-8, exact colours; and the command line."""

import os
import termios
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BANNER, BLUE, BOX, ECHO, FAREWELL,  # noqa: E402
                          LIGHT_GREY, OPTIONS, PROMPT, SPEECH_FILE, WELCOME,
                          Terminal, Workspace, WorkspaceTestCase, main,
                          process_state, start_screen_rows, stty_of,
                          wait_until, window_rows)


def after_one_phrase(echo, prompt_text=""):
    """The start screen after one phrase whose echo is `echo`."""
    rows = start_screen_rows()
    rows[11] = (PROMPT + echo[::-1].lower(), LIGHT_GREY, BLUE)
    rows[12] = (ECHO + echo, LIGHT_GREY, BLUE)
    rows[14] = (PROMPT + prompt_text, LIGHT_GREY, BLUE)
    return rows


class TerminalTestCase(WorkspaceTestCase):

    def ctrl_z_during_the_reader(self, term, pid):
        """Ctrl-Z while the stand-in reader waits, until the program stops.
        That reader (a /bin/sh loop of short sleeps) may be between vfork
        and exec of a sleep when the key comes: the stopped child then holds
        its parent, which never stops, so the job never does. That is the
        shell's way, not the program's: the reader is continued and the key
        pressed again."""
        for _ in range(5):
            term.press("C-z")
            try:
                wait_until(lambda: process_state(pid) == "T", 3,
                           "the program to stop")
                return
            except AssertionError:
                with open(f"/proc/{pid}/task/{pid}/children") as f:
                    for child in f.read().split():
                        os.killpg(int(child), signal.SIGCONT)
        self.fail("Ctrl-Z during the reader did not stop the program")

    def release_reader(self, run):
        open(self.ws.path("log", f"release-{run}"), "w").close()

    def quit(self, term):
        open(self.ws.path("log", "release-all"), "w").close()
        term.press("C-u")  # whatever the line holds is erased first
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(), 0)
        self.assertFalse(self.ws.speech_file_left())


class CursorReportTest(TerminalTestCase):

    def expect_after_reader(self, term, rows, cursor):
        """The screen once the reader is done: the reader ran with echo
        off, so nothing typed meanwhile shows on any row."""
        settings = self.ws.runs()[1].stty or ""
        self.assertIn(":", settings, "the reader recorded no settings")
        self.assertFalse(int(settings.split(":")[3], 16) & termios.ECHO,
                         "the reader was started with echo on")
        term.expect(rows, cursor=cursor)

    def test_keys_shaped_like_the_cursor_report_are_ignored_keys(self):
        # Shift-F3 and Ctrl-F3 send ESC [ 1 ; 2 R and ESC [ 1 ; 5 R: typed
        # while the reader runs, they must not pass for the terminal's
        # answer after it, which would put the next prompt on row 2.
        term = self.start_with_the_reader_waiting("ab")
        term.send_bytes(b"\x1b[1;2R\x1b[1;5R")
        self.release_reader(2)
        self.expect_after_reader(term, after_one_phrase("BA"), (14, 5))
        term.type("c")
        term.expect({14: (PROMPT + "c", LIGHT_GREY, BLUE)}, cursor=(14, 6))
        self.quit(term)

    def test_type_ahead_during_the_reader_waits_unseen_for_the_next_prompt(
            self):
        term = self.start_with_the_reader_waiting("ab")
        term.type("xyz")
        self.release_reader(2)
        self.expect_after_reader(term, after_one_phrase("BA", "xyz"),
                                 (14, 8))
        self.quit(term)


class RepaintTest(TerminalTestCase):

    def start_from_interactive_shell(self):
        """The program typed into `/bin/sh -i`, with a reader that waits to
        be released (its first text released at once), at its prompt.
        Returns the terminal, its tty, the shell's settings and the
        program's process id."""
        open(self.ws.path("log", "release-1"), "w").close()
        term = self.start(command=["/bin/sh", "-i"], PS1="$ ",
                          reader="block")
        term.wait_for_text("$")
        tty = term.pane_tty()
        shell_settings = stty_of(tty)
        term.type(OPTIONS.binary)
        term.press("Enter")
        term.expect(start_screen_rows(), cursor=(11, 5))
        return term, tty, shell_settings, term.program_pid()

    def test_stop_and_continue_from_an_interactive_shell_repaints(self):
        shell = ["/bin/sh", "-i"]
        term = self.start(command=shell, PS1="$ ")
        term.wait_for_text("$")
        term.type(OPTIONS.binary)
        term.press("Enter")
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("ab")
        term.expect({11: (PROMPT + "ab", LIGHT_GREY, BLUE)}, cursor=(11, 7))
        pid = term.program_pid()
        os.kill(pid, signal.SIGTSTP)
        wait_until(lambda: process_state(pid) == "T", 10,
                   "the program to stop")
        # The shell says so below the prompt and takes commands.
        term.wait_for(lambda s: s.find("$ ") and s.find("$ ")[0] > 11,
                      "the shell's prompt")
        term.type("fg")
        term.press("Enter")
        rows = start_screen_rows()
        rows[11] = (PROMPT + "ab", LIGHT_GREY, BLUE)
        term.expect(rows, cursor=(11, 7))
        term.type("c")
        term.press("Enter")
        rows = after_one_phrase("CBA")
        term.expect(rows, cursor=(14, 5))
        term.type("i quit")
        term.press("Enter")
        term.wait_for_text("$ ")
        self.assertReaderRuns([BANNER, b"CBA", FAREWELL])

    def test_bg_leaves_the_shell_its_terminal_and_fg_repaints(self):
        # `bg` continues the program in the background: it must stop again
        # at once, as a job that needs the terminal does, leaving the
        # shell's screen and settings alone; `fg` then gives it the
        # terminal, in raw mode, and its screen back. Stopped by SIGTSTP at
        # the prompt, by SIGSTOP (which the program cannot see coming), and
        # by Ctrl-Z while the reader runs.
        term, tty, shell_settings, pid = self.start_from_interactive_shell()
        at_prompt = start_screen_rows()
        for stop in ("SIGTSTP", "SIGSTOP", "Ctrl-Z during the reader",
                     "SIGSTOP during the reader"):
            if stop == "SIGTSTP":
                # Keys the program has not read when it stops are the
                # shell's: the stop waits for their echo.
                term.type("ab")
                at_prompt[11] = (PROMPT + "ab", LIGHT_GREY, BLUE)
                rows, cursor = at_prompt, (11, 7)
                term.expect(rows, cursor=cursor)
                os.kill(pid, signal.SIGTSTP)
            elif stop == "SIGSTOP":
                # Typed after the last `fg`: drawn at once only in raw mode.
                term.type("c")
                at_prompt[11] = (PROMPT + "abc", LIGHT_GREY, BLUE)
                term.expect(at_prompt, cursor=(11, 8))
                os.kill(pid, signal.SIGSTOP)
                rows, cursor = at_prompt, (11, 8)
            elif stop == "Ctrl-Z during the reader":
                term.press("Enter")
                wait_until(lambda: os.path.exists(
                    self.ws.path("log", "waiting-2")), 10,
                    "the reader to start")
                self.ctrl_z_during_the_reader(term, pid)
                rows, cursor = after_one_phrase("CBA"), (14, 5)
            else:
                term.type("d")
                term.press("Enter")
                wait_until(lambda: os.path.exists(
                    self.ws.path("log", "waiting-3")), 10,
                    "the reader to start")
                os.kill(pid, signal.SIGSTOP)
                lines = WELCOME + ["", PROMPT + "abc", ECHO + "CBA", "",
                                   PROMPT + "d", ECHO + "D", "", PROMPT]
                rows = window_rows(lines)
                for r, text in enumerate(BOX, 1):
                    rows[r] = (text, LIGHT_GREY, BLUE)
                cursor = (17, 5)
            wait_until(lambda: process_state(pid) == "T", 10,
                       f"the program to stop ({stop})")
            term.wait_for(lambda s: s.find("Stopped"), "the shell's note")
            if stop.startswith("SIGSTOP"):
                # Nothing could put the terminal back, and this shell does
                # not: it stays as the program had it, and the shell gets
                # what is typed only through a LF. The continue comes from
                # outside, as `bg` sends it.
                os.kill(pid, signal.SIGCONT)
                shown = "Stopped"
                if stop.endswith("during the reader"):
                    # It waits for the reader in the background, and stops
                    # once it would take the terminal back.
                    self.release_reader(3)
            else:
                term.type("bg")
                term.press("Enter")
                term.wait_for(lambda s: s.find("$ bg") and
                              s.text(s.find("$ bg")[0] + 1).strip(),
                              "the shell's answer to bg")
                shown = "$ bg"
            wait_until(lambda: process_state(pid) == "T", 10,
                       f"the program to stop again in the background "
                       f"({stop})")
            time.sleep(0.3)
            if not stop.startswith("SIGSTOP"):
                self.assertEqual(stty_of(tty), shell_settings,
                                 f"the terminal was taken from the shell "
                                 f"({stop})")
            self.assertTrue(term.screen().find(shown),
                            f"the program drew over the shell's lines "
                            f"({stop})")
            term.type("fg")
            term.press("C-j" if stop.startswith("SIGSTOP") else "Enter")
            if stop.startswith("Ctrl-Z"):
                self.release_reader(2)
            term.expect(rows, cursor=cursor)
        open(self.ws.path("log", "release-all"), "w").close()
        term.type("i quit")
        term.press("Enter")
        term.wait_for_text("$ ")
        self.assertEqual(stty_of(tty), shell_settings)
        self.assertReaderRuns([BANNER, b"CBA", b"D", FAREWELL])

    def test_a_stopped_program_ended_from_the_shell_leaves_it_working(self):
        # `kill %1` of a stopped job, then `kill -CONT %1` as a shell without
        # that habit needs: the program ends by the signal, and the shell
        # keeps its terminal, in its own settings, and goes on answering.
        for name, during_reader in [("TERM", False), ("HUP", False),
                                    ("TERM", True), ("HUP", True)]:
            with self.subTest(signal=name, during_reader=during_reader):
                self.ws = Workspace()
                self.addCleanup(self.ws.close)
                term, tty, shell_settings, pid = (
                    self.start_from_interactive_shell())
                term.type("ab")
                # Typed ahead of a stop, unread keys would be the shell's.
                term.expect({11: (PROMPT + "ab", LIGHT_GREY, BLUE)},
                            cursor=(11, 7))
                if during_reader:
                    term.press("Enter")
                    wait_until(lambda: os.path.exists(
                        self.ws.path("log", "waiting-2")), 10,
                        "the reader to start")
                    self.ctrl_z_during_the_reader(term, pid)
                else:
                    os.kill(pid, signal.SIGTSTP)
                wait_until(lambda: process_state(pid) == "T", 10,
                           "the program to stop")
                term.wait_for(lambda s: s.find("Stopped"), "the shell's note")
                term.type(f"kill -{name} %1; kill -CONT %1")
                term.press("Enter")
                wait_until(lambda: process_state(pid) in (None, "Z"), 10,
                           "the program to end")
                self.assertEqual(stty_of(tty), shell_settings)
                term.type("echo $((6 * 7))")
                term.press("Enter")
                term.wait_for(lambda s: any(s.text(r).rstrip() == "42"
                                            for r in range(1, 26)),
                              "the shell to answer")
                self.assertEqual(stty_of(tty), shell_settings)
                self.assertFalse(self.ws.speech_file_left())
                term.close()

    def test_a_stopped_program_ended_from_outside_keeps_the_line_editor(self):
        # Ended while bash waits in its own line editor, whose settings the
        # terminal has then: the program, which gave the terminal back at
        # its stop, leaves them alone.
        bash = shutil.which("bash")
        if bash is None:
            self.skipTest("bash is not installed")
        term = self.start(command=[bash, "--norc", "--noprofile", "-i"],
                          PS1="$ ")
        term.wait_for_text("$")
        term.type(OPTIONS.binary)
        term.press("Enter")
        term.expect(start_screen_rows(), cursor=(11, 5))
        pid = term.program_pid()
        os.kill(pid, signal.SIGTSTP)
        wait_until(lambda: process_state(pid) == "T", 10,
                   "the program to stop")
        term.wait_for(lambda s: s.find("Stopped"), "the shell's note")
        time.sleep(0.3)
        tty = term.pane_tty()
        line_editor_settings = stty_of(tty)
        os.kill(pid, signal.SIGTERM)
        os.kill(pid, signal.SIGCONT)
        wait_until(lambda: process_state(pid) in (None, "Z"), 10,
                   "the program to end")
        self.assertEqual(stty_of(tty), line_editor_settings)

    def test_resize_below_80_by_25_waits_and_back_repaints(self):
        term = self.start()
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("ab")
        term.expect({11: (PROMPT + "ab", LIGHT_GREY, BLUE)}, cursor=(11, 7))
        term.resize(60, 20)
        inner = term.wait_for_inner(
            lambda text: "morvelin: the terminal is 60x20" in text,
            "the line saying the terminal is too small")
        self.assertEqual([line for line in inner.splitlines() if line.strip()],
                         ["morvelin: the terminal is 60x20; waiting for "
                          "80x25"])
        # Keys typed meanwhile are kept, and nothing is drawn for them.
        term.type("cd")
        term.press("Enter")
        self.assertEqual(len(self.ws.runs()), 1)
        term.resize(80, 25)
        lines = WELCOME + ["", PROMPT + "abcd", ECHO + "DCBA", "", PROMPT]
        rows = window_rows(lines)
        for r, text in enumerate(BOX, 1):
            rows[r] = (text, LIGHT_GREY, BLUE)
        term.expect(rows, cursor=(14, 5))
        self.quit(term)
        self.assertReaderRuns([BANNER, b"DCBA", FAREWELL])

    def test_resize_while_the_reader_runs_is_seen_after_it(self):
        # While the reader runs, the resize signal goes to its process
        # group, not to the program: the program looks at the size itself
        # when the reader is done.
        term = self.start_with_the_reader_waiting("ab")
        term.resize(60, 20)
        time.sleep(0.2)
        self.release_reader(2)
        term.wait_for_inner(
            lambda text: "morvelin: the terminal is 60x20" in text,
            "the line saying the terminal is too small")
        term.resize(80, 25)
        term.expect(after_one_phrase("BA"), cursor=(14, 5))
        self.quit(term)

    def test_ctrl_l_repaints_what_the_program_drew(self):
        # The banner's reader prints on row 4; its line stays until a
        # repaint, which draws only the program's own cells.
        term = self.start(reader="print")
        screen = term.wait_for_text(PROMPT)
        self.assertEqual(screen.text(4).rstrip(), "reader spoke")
        term.type("ab")
        term.press("C-l")
        rows = start_screen_rows()
        rows[11] = (PROMPT + "ab", LIGHT_GREY, BLUE)
        term.expect(rows, cursor=(11, 7))
        # Ctrl-L edits nothing.
        term.press("Enter")
        term.wait_for_text(ECHO + "BA")
        self.quit(term)


class CharacterSetTest(TerminalTestCase):

    def test_c_locale_writes_only_ascii_and_draws_the_box_in_lines(self):
        term = self.start(command=["env", "LC_ALL=C", OPTIONS.binary],
                          raw=True)
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("caf\u00e9")  # é: no ASCII form, refused
        term.type("ab")
        term.press("Enter")
        term.expect(after_one_phrase("BAFAC"), cursor=(14, 5))
        self.quit(term)
        data = term.raw_output()
        self.assertTrue(data)
        high = sorted({b for b in data if b >= 0x80})
        self.assertEqual(high, [], f"bytes >= 0x80 written: {high}")
        self.assertIn(b"\x1b(0", data)

    def test_utf8_locale_writes_the_box_in_utf8(self):
        term = self.start(raw=True)  # the workspace's locale: C.UTF-8
        term.expect(start_screen_rows(), cursor=(11, 5))
        self.quit(term)
        data = term.raw_output()
        self.assertIn("\u250c\u2500\u2500".encode(), data)
        self.assertNotIn(b"\x1b(0", data)

    def test_latin1_locale_shows_and_types_latin1(self):
        problem = latin1_problem()
        if problem:
            self.skipTest(problem)
        locales = self.ws.path("locales")
        os.mkdir(locales)
        made = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                               os.path.join(locales, "en_US.ISO-8859-1")],
                              capture_output=True, text=True, timeout=60)
        if made.returncode not in (0, 1) or not os.path.isdir(
                os.path.join(locales, "en_US.ISO-8859-1")):
            self.skipTest(f"localedef failed: {made.stderr.strip()}")
        # tmux takes what it gets as UTF-8: luit stands between, converting
        # the pane's Latin-1 both ways, as a Latin-1 terminal would show it.
        term = self.start(command=[
            "luit", "-encoding", "ISO 8859-1", "--", "env",
            f"LOCPATH={locales}", "LC_ALL=en_US.ISO-8859-1", OPTIONS.binary])
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("\u00e9\u00bd")  # sent to the program as E9 BD
        term.press("Enter")
        term.expect(after_one_phrase("\u00bd\u00e9"), cursor=(14, 5))
        self.quit(term)
        self.assertReaderRuns([BANNER, b"\xab\x82", FAREWELL])


def latin1_problem():
    """Why a Latin-1 terminal cannot be had here, or None."""
    for tool, package in (("luit", "x11-utils"), ("localedef", "libc-bin")):
        if subprocess.run(["sh", "-c", f"command -v {tool}"],
                          capture_output=True).returncode != 0:
            return f"{tool} is not installed (Debian package {package})"
    if not os.path.exists("/usr/share/i18n/charmaps/ISO-8859-1.gz"):
        return "the ISO-8859-1 charmap is missing (Debian package locales)"
    return None


class TrueColourTest(TerminalTestCase):

    def test_truecolor_draws_the_pc_palette(self):
        term = self.start(COLORTERM="truecolor")
        term.wait_for_text(PROMPT)
        cells = term.inner_cells()
        grey = ("rgb", 170, 170, 170)
        blue = ("rgb", 0, 0, 170)
        row, col = 2, 4  # the M of the title
        self.assertEqual(cells.cell(row, col).ch, "M")
        self.assertEqual((cells.cell(row, col).fg, cells.cell(row, col).bg),
                         (grey, blue))
        prompt = cells.cell(11, 1)
        self.assertEqual((prompt.ch, prompt.fg, prompt.bg), (":", grey, blue))
        self.quit(term)


class CommandLineTest(WorkspaceTestCase):

    def test_options(self):
        cases = [
            # arguments, status, stdout starts with, stderr
            (["--help"], 0, "Usage: morvelin", ""),
            (["-h"], 0, "Usage: morvelin", ""),
            (["--version"], 0, "morvelin 2.5 (", ""),
            (["--bogus"], 2, "",
             "morvelin: unknown option '--bogus'; see 'morvelin --help'\n"),
            (["hello"], 2, "",
             "morvelin: unexpected argument 'hello'; see 'morvelin --help'\n"),
            (["--help", "x"], 2, "",
             "morvelin: unexpected argument 'x'; see 'morvelin --help'\n"),
        ]
        for arguments, status, out_start, err in cases:
            with self.subTest(arguments=arguments):
                result = subprocess.run([OPTIONS.binary] + arguments,
                                        cwd=self.ws.cwd, env=self.ws.env(),
                                        input=b"i quit\n",
                                        capture_output=True, timeout=20)
                self.assertEqual(result.returncode, status)
                out = result.stdout.decode()
                self.assertTrue(out.startswith(out_start), out)
                self.assertNotIn("\x1b", out, "nothing drawn")
                self.assertEqual(result.stderr.decode(), err)
                if arguments == ["--version"]:
                    self.assertEqual(out.count("\n"), 1, out)
                self.assertEqual(self.ws.runs(), [], "no hand-off")
                self.assertEqual(os.listdir(self.ws.cwd), [])

    def test_an_answer_that_cannot_be_written_fails(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        for arguments in (["--help"], ["--version"]):
            with self.subTest(arguments=arguments):
                with open("/dev/full", "wb") as full:
                    result = subprocess.run([OPTIONS.binary] + arguments,
                                            stdout=full, stderr=subprocess.PIPE,
                                            cwd=self.ws.cwd, env=self.ws.env(),
                                            timeout=20)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(),
                                 "morvelin: cannot write to standard output: "
                                 "No space left on device\n")

    def test_help_names_what_a_user_needs(self):
        out = subprocess.run([OPTIONS.binary, "--help"], capture_output=True,
                             text=True, timeout=20).stdout
        for needed in ("COMSPEC", "READTEMP.BAT", SPEECH_FILE,
                       "MORVELIN_WAV_DIR", "MORVELIN_VOICE",
                       "MORVELIN_READER_LOG", "Exit status", "Ctrl-C"):
            self.assertIn(needed, out)

    def test_manual_page_reads_without_warnings(self):
        if shutil.which("man") is None:
            self.skipTest("man is not installed (Debian package man-db)")
        page = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "..", "..", "docs", "morvelin.1")
        result = subprocess.run(["man", "--warnings", "-l", page],
                                capture_output=True, text=True, timeout=60,
                                env={**os.environ, "MANWIDTH": "80"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        text = re.sub(".\b", "", result.stdout)  # bold and underline
        headings = [line for line in text.splitlines() if line[:1].isupper()]
        for heading in ("NAME", "SYNOPSIS", "OPTIONS", "KEYS",
                        "ENVIRONMENT", "EXIT STATUS", "FILES"):
            self.assertIn(heading, headings)
        for needed in ("--version", "COMSPEC", "READTEMP.BAT",
                       "MORVELIN_WAV_DIR"):
            self.assertIn(needed, text)

    def test_in_a_terminal_help_draws_nothing(self):
        term = Terminal(self.ws, [OPTIONS.binary, "--help"], self.ws.env())
        self.addCleanup(term.close)
        self.assertEqual(term.wait_status(), 0)
        screen = term.wait_for_text("128+N")
        for row in screen.rows:
            for cell in row:
                self.assertIsNone(cell.bg, "drew on the terminal")
        self.assertEqual(self.ws.runs(), [])


if __name__ == "__main__":
    main()
