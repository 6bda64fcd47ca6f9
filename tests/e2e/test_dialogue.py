"""The dialogue in a real terminal: the start screen, phrases and their
echoes, scrolling below the title box, the quit phrase and the screen the
program leaves, and what the reader script is given."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BANNER, BLUE, BOX, ECHO, FAREWELL,  # noqa: E402
                          HIT_ANY_KEY, INPUT_PAST_END, LIGHT_GREY, OPTIONS,
                          PROMPT, WELCOME, Terminal, WorkspaceTestCase,
                          echo_of, echo_rows, final_screen_rows, main,
                          start_screen_rows, stty_without_echo, typed_rows,
                          wait_until, window_rows)


def letters(count):
    """A phrase of count lower-case letters and digits, different enough
    that a wrong order shows."""
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"
    return "".join(alphabet[i % len(alphabet)] for i in range(count))


class DialogueTest(WorkspaceTestCase):

    def say(self, term, lines, phrase, wait=True):
        """Types a phrase and Enter at the prompt; extends the window's line
        stream with what must follow, and waits until it shows."""
        term.type(phrase)
        term.press("Enter")
        lines[-1:] = typed_rows(phrase)
        lines += echo_rows(echo_of(phrase)) + ["", PROMPT]
        if wait:
            term.expect(window_rows(lines))

    def quit_and_check_final_screen(self, term, phrase="i quit",
                                    outside=False):
        term.type(phrase)
        term.press("Enter")
        term.expect(final_screen_rows(), cursor=(5, 1), outside=outside)
        self.assertEqual(term.wait_status(), 0)
        self.assertEqual(term.stty("after"), term.stty("before"))
        self.assertFalse(self.ws.speech_file_left())

    def test_start_screen_cell_by_cell(self):
        term = self.start()
        term.expect(start_screen_rows(), cursor=(11, 5))
        self.assertEqual(term.pane_modes()["cursor_flag"], "1",
                         "the cursor shows while the prompt waits")
        self.assertEqual(term.pane_modes()["alternate_on"], "0")
        self.assertReaderRuns([BANNER])
        self.quit_and_check_final_screen(term)
        self.assertReaderRuns([BANNER, FAREWELL])

    def test_larger_terminal_is_coloured_only_in_the_top_left_80_by_25(self):
        # The terminal is full of text when the program starts: the first
        # mode switch clears all of it.
        fill = ('i=0; while [ "$i" -lt 40 ]; do printf "%0100d" 0; '
                'i=$((i + 1)); done; exec "$0"')
        term = Terminal(self.ws, ["sh", "-c", fill, OPTIONS.binary],
                        self.ws.env(), width=100, height=30)
        self.addCleanup(term.close)
        term.expect(start_screen_rows(), cursor=(11, 5), outside=True)
        lines = WELCOME + ["", PROMPT]
        self.say(term, lines, "Hello there", wait=False)
        term.expect(window_rows(lines), outside=True)
        self.quit_and_check_final_screen(term, outside=True)

    def test_scrolling_on_a_larger_terminal_stays_inside_80_by_25(self):
        term = self.start(width=100, height=30)
        lines = WELCOME + ["", PROMPT]
        for phrase in ["one", "two", letters(150), "three", "four", "five",
                       "six", "seven"]:
            self.say(term, lines, phrase, wait=False)
            term.expect(window_rows(lines), outside=True)
        self.quit_and_check_final_screen(term, outside=True)

    def test_a_reader_leaving_terminal_modes_behind_changes_nothing_shown(
            self):
        term = self.start(reader="modes")
        term.expect(start_screen_rows(), cursor=(11, 5))
        lines = WELCOME + ["", PROMPT]
        # Enough phrases to scroll the window, which a scroll region left
        # behind would otherwise confine.
        for phrase in ["one", letters(150), "two", "three", "four", "five"]:
            self.say(term, lines, phrase)
            self.assertEqual(term.pane_modes()["cursor_flag"], "1",
                             "the cursor stays hidden at the prompt")
        self.quit_and_check_final_screen(term)
        modes = term.pane_modes()
        self.assertEqual((modes["scroll_region_upper"],
                          modes["scroll_region_lower"]), ("0", "24"))

    def test_phrases_are_echoed_reversed_in_capitals_and_spoken(self):
        term = self.start()
        term.expect(start_screen_rows(), cursor=(11, 5))
        lines = WELCOME + ["", PROMPT]
        phrases = [
            ("Hello there", b"EREHT OLLEH"),
            ("a, b", b"B ,A"),
            ("RACECAR", b"RACECAR"),
            ("I Quit.", b".TIUQ I"),       # the full stop makes it a phrase
            ("I  QUIT", b"TIUQ  I"),       # so do two blanks inside
            ("", b""),                     # empty: the prefix alone
            ("   ", b""),                  # blanks only: the same
            ("  ab  ", b"BA"),             # blanks at the ends are dropped
            ("x{|}~y", b"Y~}|{X"),         # only a to z change case
        ]
        for phrase, _ in phrases:
            self.say(term, lines, phrase)
        self.assertEqual(term.cursor(), (25, 5))
        self.quit_and_check_final_screen(term)
        self.assertReaderRuns([BANNER] + [spoken for _, spoken in phrases] +
                              [FAREWELL])

    def test_enter_pressed_while_the_reader_runs_is_an_empty_phrase(self):
        # The phrase ends with CR; the Enter pressed meanwhile reaches the
        # cooked terminal and comes to the program afterwards as LF.
        term = self.start_with_the_reader_waiting("hello")
        term.press("Enter")
        open(self.ws.path("log", "release-2"), "w").close()
        wait_until(lambda: os.path.exists(self.ws.path("log", "waiting-3")),
                   10, "a third hand-off", term.describe)
        open(self.ws.path("log", "release-all"), "w").close()
        screen = term.wait_for(
            lambda s: [s.text(r).rstrip(" ") for r in range(11, 26)].count(
                PROMPT.rstrip(" ")) == 2 and any(
                s.text(r).rstrip(" ") == ECHO.rstrip(" ")
                for r in range(12, 26)),
            "the empty phrase's echo and the next prompt")
        self.assertEqual(screen.text(12).rstrip(" "), ECHO + "OLLEH")
        self.quit_and_check_final_screen(term)
        self.assertReaderRuns([BANNER, b"OLLEH", b"", FAREWELL])

    def test_echo_shapes_at_76_77_and_255_characters(self):
        term = self.start(raw=True)
        term.expect(start_screen_rows(), cursor=(11, 5))
        lines = WELCOME + ["", PROMPT]
        # 76: prefix and text fill the row; 77: the prefix alone, then the
        # text; 255: the prefix row, then rows of 80, 80, 80 and 15.
        for length in (76, 77):
            self.say(term, lines, letters(length))
        term.type(letters(255))
        term.expect(window_rows(lines[:-1] + typed_rows(letters(255))),
                    cursor=(22, 20))
        bells = term.raw_output().count(b"\x07")
        term.type("Z")  # the 256th character is refused with a beep
        term.press("Enter")
        lines[-1:] = typed_rows(letters(255))
        lines += echo_rows(echo_of(letters(255))) + ["", PROMPT]
        self.assertEqual([len(r) for r in echo_rows(letters(255))],
                         [4, 80, 80, 80, 15])
        term.expect(window_rows(lines))
        self.assertGreater(term.raw_output().count(b"\x07"), bells,
                           "no beep for the 256th character")
        self.quit_and_check_final_screen(term)
        self.assertReaderRuns(
            [BANNER] + [letters(n).upper()[::-1].encode() for n in
                        (76, 77, 255)] + [FAREWELL])

    def test_scrolling_keeps_the_title_box_and_wraps_at_the_last_row(self):
        term = self.start()
        term.expect(start_screen_rows(), cursor=(11, 5))
        lines = WELCOME + ["", PROMPT]
        for n in range(1, 11):
            self.say(term, lines, f"phrase number {n}")
        top = {r: (text, LIGHT_GREY, BLUE) for r, text in enumerate(BOX, 1)}
        top[4] = ("", LIGHT_GREY, BLUE)
        term.expect({**top, **window_rows(lines)}, cursor=(25, 5))
        # A line typed on the last row wraps and scrolls the window while it
        # is edited; the echo after it scrolls on.
        long_phrase = letters(100)
        term.type(long_phrase)
        term.expect({**top, 24: ((PROMPT + long_phrase)[:80], LIGHT_GREY, BLUE),
                     25: (long_phrase[76:], LIGHT_GREY, BLUE)},
                    cursor=(25, 25))
        term.press("Enter")
        lines[-1:] = typed_rows(long_phrase)
        lines += echo_rows(echo_of(long_phrase)) + ["", PROMPT]
        term.expect({**top, **window_rows(lines)}, cursor=(25, 5))
        self.quit_and_check_final_screen(term)

    def test_quit_phrases_end_the_dialogue(self):
        # Each of these is "I QUIT" once a to z are upper-cased and blanks at
        # the ends are dropped; Tab types blanks.
        for phrase, keys in [("i quit", []), ("I Quit", []),
                             ("   I QUIT  ", []), ("I QUIT", ["Tab"])]:
            with self.subTest(phrase=phrase, keys=keys):
                self.setUp()
                term = self.start(raw=True)
                term.expect(start_screen_rows(), cursor=(11, 5))
                term.type(phrase)
                if keys:
                    term.press(*keys)
                self.quit_and_check_final_screen(term, phrase="")
                self.assertReaderRuns([BANNER, FAREWELL])
                modes = term.pane_modes()
                self.assertEqual(modes["cursor_flag"], "1", "cursor hidden")
                self.assertEqual((modes["scroll_region_upper"],
                                  modes["scroll_region_lower"]), ("0", "24"),
                                 "scroll region left set")
                self.assertEqual(modes["alternate_on"], "0")
                shapes = re.findall(rb"\x1b\[([0-9]*) q", term.raw_output())
                if shapes:
                    self.assertIn(shapes[-1], (b"", b"0"),
                                  "cursor shape not put back")
                term.close()

    def test_reader_output_stays_and_the_dialogue_continues_after_it(self):
        term = self.start(reader="print")
        # The banner's reader prints on row 4, before the text window exists.
        rows = start_screen_rows()
        rows[4] = ("reader spoke", LIGHT_GREY, BLUE)
        term.expect({r: rows[r] for r in (1, 2, 3, 5, 6, 7, 8, 9, 11)},
                    cursor=(11, 5))
        self.assertEqual(term.screen().text(4).rstrip(), "reader spoke")
        term.type("hi")
        term.press("Enter")
        term.wait_for_text(ECHO + "IH")
        screen = term.expect({12: (ECHO + "IH", LIGHT_GREY, BLUE),
                              14: ("", LIGHT_GREY, BLUE),
                              15: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(15, 5))
        self.assertEqual(screen.text(13).rstrip(), "reader spoke")
        self.quit_and_check_final_screen(term)

    def test_too_small_terminal_is_refused_before_drawing(self):
        term = Terminal(self.ws, [OPTIONS.binary], self.ws.env(), width=79,
                        height=25)
        self.addCleanup(term.close)
        self.assertNotEqual(term.wait_status(), 0)
        screen = term.screen()
        written = [r for r in range(1, 26) if screen.text(r).strip()]
        self.assertEqual(len(written), 1, "not one line:\n" + screen.dump())
        for row in screen.rows:
            for cell in row:
                self.assertIsNone(cell.bg, "drew on a too small terminal")
        self.assertEqual(term.stty("after"), term.stty("before"))
        self.assertEqual(self.ws.runs(), [])

    def test_reader_gets_the_terminal_as_found_and_keys_typed_meanwhile(self):
        term = self.start_with_the_reader_waiting("hello")
        self.assertEqual(term.pane_modes()["cursor_flag"], "1",
                         "the cursor is hidden while the reader runs")
        # Typed while the reader runs: the terminal, as the program found it
        # but without echo, shows nothing; the program gets the keys
        # afterwards.
        term.type("abc")
        time.sleep(0.3)
        self.assertEqual(term.screen().text(13).strip(), "",
                         "keys typed during the reader were drawn")
        open(self.ws.path("log", "release-all"), "w").close()
        term.expect({12: (ECHO + "OLLEH", LIGHT_GREY, BLUE),
                     14: (PROMPT + "abc", LIGHT_GREY, BLUE)}, cursor=(14, 8))
        term.press("Enter")
        term.expect({15: (ECHO + "CBA", LIGHT_GREY, BLUE),
                     17: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(17, 5))
        self.quit_and_check_final_screen(term)
        runs = self.ws.runs()
        self.assertEqual(len(runs), 4)
        for run in runs:
            self.assertEqual(run.stty, stty_without_echo(term.stty("before")),
                             "the reader got other terminal settings")

    def test_piped_phrase_with_control_bytes_shows_glyphs_and_clears_nothing(
            self):
        fifo = self.ws.path("input")
        os.mkfifo(fifo)
        # Held open for reading and writing: the program's open never blocks
        # and it sees the end of input only when this end is closed.
        writer = os.open(fifo, os.O_RDWR)
        self.addCleanup(lambda: closed_quietly(writer))
        term = Terminal(self.ws, [OPTIONS.binary], self.ws.env(), stdin=fifo)
        self.addCleanup(term.close)
        term.expect(start_screen_rows(), cursor=(11, 5))
        os.write(writer, b"x\x1b[2Jy\x01\x7f\n")
        rows = start_screen_rows()
        rows[11] = (PROMPT + "x\u2190[2Jy\u263a\u2302", LIGHT_GREY, BLUE)
        rows[12] = (ECHO + "\u2302\u263aYJ2[\u2190X", LIGHT_GREY, BLUE)
        rows[13] = ("", LIGHT_GREY, BLUE)
        rows[14] = (PROMPT, LIGHT_GREY, BLUE)
        term.expect(rows)
        self.assertReaderRuns([BANNER, b"\x7f\x01YJ2[\x1bX"])
        # The end of redirected input is the fatal end, with no wait for a
        # key: the keyboard is not the console.
        os.close(writer)
        screen = term.wait_for(lambda s: s.find("Input past end of file"),
                               "the fatal end")
        row, _ = screen.find("Input past end of file")
        self.assertRegex(screen.text(row).rstrip(), INPUT_PAST_END)
        self.assertEqual(term.wait_status(), 0)
        self.assertIsNone(term.screen().find(HIT_ANY_KEY))
        self.assertEqual(term.stty("after"), term.stty("before"))


def closed_quietly(fd):
    try:
        os.close(fd)
    except OSError:
        pass


if __name__ == "__main__":
    main()
