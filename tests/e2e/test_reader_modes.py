"""Modes a reader script leaves in the terminal: insert mode, the alternate
screen, origin mode, autowrap off, line drawing in G0 or by shift-out,
application cursor keys, bracketed paste and mouse reports. A stand-in
reader sets one of them at every hand-off (the banner's, each phrase's, the
farewell's); the screen must be drawn and edited as ever, and the shell
must get its terminal back as it expects it."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BLUE, ECHO, LIGHT_GREY, PROMPT,  # noqa: E402
                          WorkspaceTestCase, final_screen_rows, main,
                          start_screen_rows)

# The reader's modes: name, the bytes it writes, the tmux pane flag that
# shows the mode (None where tmux has none), and what the program must
# still do with it left on.
CASES = [
    ("insert mode", b"\x1b[4h", "insert_flag", "overwrite"),
    ("alternate screen", b"\x1b[?1049h", "alternate_on", "screen"),
    # Origin mode homes the cursor; the reader puts it back (ORIGIN_READER).
    ("origin mode", b"\x1b[?6h", "origin_flag", "phrase"),
    ("autowrap off", b"\x1b[?7l", None, "long line"),
    ("line drawing in G0", b"\x1b(0", None, "screen"),
    ("line drawing by shift-out", b"\x1b)0\x0e", None, "screen"),
    ("application cursor keys", b"\x1b[?1h", "keypad_cursor_flag", "phrase"),
    ("bracketed paste", b"\x1b[?2004h", None, "phrase"),
    ("mouse reports", b"\x1b[?1000h", "mouse_standard_flag", "phrase"),
    ("any-motion mouse reports", b"\x1b[?1003h", "mouse_any_flag", "phrase"),
]

READER = """#!/bin/sh
# Leaves the terminal in the mode the test names, as a reader might.
cat "$MORVELIN_E2E_MODES"
"""

# Origin mode on, and the cursor back where it was, asked of tmux (the
# reader runs in its pane; the margins are the whole terminal's then).
ORIGIN_READER = """#!/bin/sh
set -- $(tmux display -p '#{cursor_y} #{cursor_x}')
cat "$MORVELIN_E2E_MODES"
printf '\\033[%d;%dH' $(($1 + 1)) $(($2 + 1))
"""


def private_reset(mode):
    """A DEC private reset that names the mode, alone or among others."""
    return re.compile(rb"\x1b\[\?(?:[0-9]+;)*" + mode + rb"(?:;[0-9]+)*l")


def pane_flag(term, flag):
    """A tmux pane flag of the program's terminal ("0" or "1")."""
    return term._tmux(term._inner, "display", "-p", "-t", "m",
                      "#{%s}" % flag).strip()


class ReaderModesTest(WorkspaceTestCase):

    def start_with_reader(self, modes):
        reader = self.ws.path("bin", "mode_reader")
        with open(reader, "w") as f:
            f.write(ORIGIN_READER if modes == b"\x1b[?6h" else READER)
        os.chmod(reader, 0o755)
        modes_file = self.ws.path("modes")
        with open(modes_file, "wb") as f:
            f.write(modes)
        return self.start(comspec=reader, raw=True,
                          MORVELIN_E2E_MODES=modes_file)

    def test_every_mode_a_reader_leaves_is_put_back(self):
        for name, modes, flag, check in CASES:
            with self.subTest(mode=name):
                self.setUp()  # a workspace of its own
                term = self.start_with_reader(modes)
                # After the banner's reader: the whole start screen, the
                # title box included, and the prompt where it belongs.
                term.expect(start_screen_rows(), cursor=(11, 5))
                if flag is not None:
                    self.assertEqual(pane_flag(term, flag), "0",
                                     f"{flag} at the prompt")
                rows = start_screen_rows()
                if check == "overwrite":
                    term.type("lazy dog")
                    term.press("Home")
                    term.type("XY")
                    rows[11] = (PROMPT + "XYzy dog", LIGHT_GREY, BLUE)
                    term.expect(rows, cursor=(11, 7))
                    term.press("C-u")
                elif check == "long line":
                    phrase = "a" * 76 + "b" * 9
                    term.type(phrase)
                    rows[11] = (PROMPT + "a" * 76, LIGHT_GREY, BLUE)
                    rows[12] = ("b" * 9, LIGHT_GREY, BLUE)
                    term.expect(rows, cursor=(12, 10))
                    term.press("C-u")
                elif check == "phrase":
                    # Through a second reader, the arrows still edit.
                    term.type("ab")
                    term.press("Enter")
                    term.wait_for_text(ECHO + "BA")
                    term.type("cd")
                    term.press("Left", "Left")
                    term.type("X")
                    rows[11] = (PROMPT + "ab", LIGHT_GREY, BLUE)
                    rows[12] = (ECHO + "BA", LIGHT_GREY, BLUE)
                    rows[14] = (PROMPT + "Xd", LIGHT_GREY, BLUE)
                    term.expect(rows, cursor=(14, 6))
                    term.press("C-u")
                term.type("i quit")
                term.press("Enter")
                # The farewell's reader left the mode too: the final screen
                # is the main one, and the shell gets the modes it expects.
                term.expect(final_screen_rows(), cursor=(5, 1))
                self.assertEqual(term.wait_status(), 0)
                if flag is not None:
                    self.assertEqual(pane_flag(term, flag), "0",
                                     f"{flag} after the end")
                data = term.raw_output()
                last_set = data.rfind(modes)
                self.assertGreaterEqual(last_set, 0)
                after = data[last_set + len(modes):]
                if name == "bracketed paste":
                    self.assertRegex(after, private_reset(rb"2004"))
                if name == "autowrap off":
                    self.assertIn(b"\x1b[?7h", after)
                term.close()


if __name__ == "__main__":
    main()
