"""Ways out other than the quit phrase: Ctrl-C and SIGINT at the prompt
(Break), and SIGTERM, SIGHUP, SIGQUIT and a crash signal at the prompt or
while the reader runs. Every way out leaves the terminal as the program found it, and no
speech file behind."""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BANNER, BLUE, BOX, BREAK, DEFAULT,  # noqa: E402
                          ECHO, FAREWELL, HIT_ANY_KEY, LIGHT_GREY, OPTIONS,
                          PROMPT, SPEECH_FILE, Terminal, WorkspaceTestCase, main,
                          process_state, signal_name, start_screen_rows,
                          stty_of, wait_until)


class WaysOutTest(WorkspaceTestCase):

    def start(self, **env):
        term = Terminal(self.ws, [OPTIONS.binary], self.ws.env(**env),
                        mark=True)
        self.addCleanup(term.close)
        term.expect(start_screen_rows(), cursor=(11, 5))
        return term

    def assertTerminalRestored(self, term, mark_at):
        """Settings as before; cursor shown, no scroll region, no alternate
        screen; and the shell's output after the program (MARK) is in the
        terminal's own colours."""
        self.assertEqual(term.stty("after"), term.stty("before"))
        modes = term.pane_modes()
        self.assertEqual(modes["cursor_flag"], "1", "cursor left hidden")
        self.assertEqual((modes["scroll_region_upper"],
                          modes["scroll_region_lower"]), ("0", "24"),
                         "scroll region left set")
        self.assertEqual(modes["alternate_on"], "0")
        screen = term.wait_for_text("MARK")
        row, col = screen.find("MARK")
        if mark_at is not None:
            self.assertEqual((row, col), mark_at)
        cell = screen.cell(row, col)
        self.assertEqual((cell.fg, cell.bg, cell.attrs),
                         (DEFAULT, DEFAULT, frozenset()),
                         "colours not reset at the end")
        self.assertFalse(self.ws.speech_file_left())

    def test_break_at_the_prompt(self):
        # A key typed along with Ctrl-C is type-ahead: dropped, so the wait
        # is for a key pressed after the message.
        for way in ("Ctrl-C", "SIGINT", "Ctrl-C and a key at once"):
            with self.subTest(way):
                self.setUp()
                term = self.start()
                term.type("abc")
                term.expect({11: (PROMPT + "abc", LIGHT_GREY, BLUE)},
                            cursor=(11, 8))
                if way == "Ctrl-C":
                    term.press("C-c")
                elif way == "SIGINT":
                    os.kill(term.program_pid(), signal.SIGINT)
                else:
                    term.send_bytes(b"\x03y")
                rows = {r: (text, LIGHT_GREY, BLUE)
                        for r, text in enumerate(BOX, 1)}
                rows[11] = (PROMPT + "abc" + BREAK, LIGHT_GREY, BLUE)
                rows[12] = (HIT_ANY_KEY, LIGHT_GREY, BLUE)
                term.expect(rows, cursor=(12, 32))
                time.sleep(0.3)   # time enough to end, were it not waiting
                self.assertIsNone(term.status(), "ended without a new key")
                term.type("x")
                self.assertEqual(term.wait_status(), 0)
                term.expect(rows)
                self.assertTerminalRestored(term, mark_at=(13, 1))
                self.assertReaderRuns([BANNER])   # no farewell after Break
                term.close()

    def test_any_key_after_break_ends_the_program(self):
        # Keys the editor ignores are keys all the same for the wait.
        for key in ("F1", "C-l", "M-x", "C-z"):
            with self.subTest(key):
                self.setUp()
                term = self.start()
                term.press("C-c")
                term.wait_for_text(HIT_ANY_KEY)
                self.assertIsNone(term.status())
                term.press(key)
                self.assertEqual(term.wait_status(), 0)
                self.assertTerminalRestored(term, mark_at=(13, 1))
                term.close()

    def test_transcript_after_break_ends_its_last_line(self):
        # The keyboard is the terminal in its own line mode, the output a
        # file: Ctrl-C there is a SIGINT to the whole foreground group (the
        # pane's shell too), so it is sent to the program alone.
        out = self.ws.path("out.txt")
        term = Terminal(self.ws, ["sh", "-c", 'exec "$0" >"$1"',
                                  OPTIONS.binary, out], self.ws.env())
        self.addCleanup(term.close)
        wait_until(lambda: len(self.ws.runs()) == 1, 10, "the banner")
        os.kill(term.program_pid(), signal.SIGINT)
        self.assertEqual(term.wait_status(), 0)
        with open(out, "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\n:-) " + BREAK.encode() + b"\n"),
                        data[-60:])

    def test_reader_may_set_the_terminal_of_a_transcript(self):
        # The keyboard is the terminal in its own line mode, the output a
        # file: the reader still has the terminal to itself while it runs, so
        # setting its modes does not stop it, nor the program with it.
        # Run as a job, where a background group that sets them stops.
        out = self.ws.path("out.txt")
        launcher = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "job_control.py")
        term = Terminal(self.ws, [sys.executable, launcher, "sh", "-c",
                                  'exec "$0" >"$1"', OPTIONS.binary, out],
                        self.ws.env(reader="settings"))
        self.addCleanup(term.close)
        wait_until(lambda: len(self.ws.runs()) == 1, 10, "the banner")
        term.type("hello")
        term.press("Enter")
        wait_until(lambda: len(self.ws.runs()) == 2, 10, "the echo")
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(), 0)
        groups = []
        for n in (1, 2, 3):
            with open(os.path.join(self.ws.log, f"run-{n}", "group")) as f:
                groups.append(f.read().strip())
        self.assertEqual(groups, ["foreground"] * 3)
        with open(out, "rb") as f:
            self.assertIn(b"\n(-: OLLEH\n", f.read())

    def test_stop_from_outside_and_continue(self):
        # Stopped by a signal (in raw mode Ctrl-Z is only a key): the
        # terminal is the shell's again while the program is stopped, and
        # raw once it goes on, with the line being edited intact.
        launcher = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "job_control.py")
        term = Terminal(self.ws, [sys.executable, launcher, OPTIONS.binary],
                        self.ws.env(), mark=True)
        self.addCleanup(term.close)
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("ab")
        term.expect({11: (PROMPT + "ab", LIGHT_GREY, BLUE)}, cursor=(11, 7))
        pid = term.program_pid()
        tty = term.pane_tty()
        os.kill(pid, signal.SIGTSTP)
        wait_until(lambda: process_state(pid) == "T", 10,
                   "the program to stop")
        self.assertEqual(stty_of(tty), term.stty("before"))
        self.assertEqual(term.pane_modes()["cursor_flag"], "1")
        os.kill(pid, signal.SIGCONT)
        wait_until(lambda: stty_of(tty) != term.stty("before"), 10,
                   "raw mode again")
        term.type("c")
        term.press("Enter")
        term.expect({11: (PROMPT + "abc", LIGHT_GREY, BLUE),
                     12: (ECHO + "CBA", LIGHT_GREY, BLUE),
                     14: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(14, 5))
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(), 0)
        self.assertTerminalRestored(term, mark_at=None)
        self.assertReaderRuns([BANNER, b"CBA", FAREWELL])

    def test_signals(self):
        cases = [
            # signal, where, does it end the program
            (signal.SIGTERM, "prompt", True),
            (signal.SIGHUP, "prompt", True),
            (signal.SIGQUIT, "prompt", True),
            (signal.SIGSEGV, "prompt", True),      # as a crash would
            (signal.SIGTERM, "reader", True),
            (signal.SIGHUP, "reader", True),
            (signal.SIGINT, "reader", False),    # passed on to the reader
            (signal.SIGQUIT, "reader", True),    # passed on, then the end
        ]
        for number, where, ends in cases:
            with self.subTest(signal=signal_name(number), where=where):
                self.setUp()
                # The banner's reader goes on at once; the phrase's waits.
                open(self.ws.path("log", "release-1"), "w").close()
                term = self.start(reader="block" if where == "reader" else None)
                pid = term.program_pid()
                if where == "reader":
                    term.type("hello")
                    term.press("Enter")
                    wait_until(lambda: os.path.exists(
                        self.ws.path("log", "waiting-2")), 10,
                        "the reader to start")
                    self.assertTrue(os.path.exists(
                        os.path.join(self.ws.cwd, SPEECH_FILE)))
                os.kill(pid, number)
                if ends:
                    self.assertEqual(term.wait_status(), 128 + number)
                    self.assertTerminalRestored(term, mark_at=None)
                else:
                    open(self.ws.path("log", "release-all"), "w").close()
                    term.expect({12: (ECHO + "OLLEH", LIGHT_GREY, BLUE),
                                 14: (PROMPT, LIGHT_GREY, BLUE)},
                                cursor=(14, 5))
                    self.assertIsNone(term.status())
                    term.type("i quit")
                    term.press("Enter")
                    self.assertEqual(term.wait_status(), 0)
                    self.assertFalse(self.ws.speech_file_left())
                term.close()


if __name__ == "__main__":
    main()
