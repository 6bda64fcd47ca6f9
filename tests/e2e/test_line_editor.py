"""The line editor at the prompt, driven by real keys in a real terminal:
overwrite and insert, the editing keys, Esc, Tab, characters outside
ASCII, and lines longer than a row."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BANNER, BLUE, ECHO, FAREWELL, LIGHT_GREY,  # noqa: E402
                          OPTIONS, PROMPT, WELCOME, Terminal,
                          WorkspaceTestCase, echo_rows, final_screen_rows,
                          main, start_screen_rows, typed_rows, wait_until,
                          window_rows)

# Each case: the keys, in order (a str is typed as it stands, a list is
# named keys), the line the editor must show and return, the echo text and
# the bytes spoken.
CASES = [
    ("overwrite is the start mode",
     ["abcdef", ["Home"], "XY"], "XYcdef", "FEDCYX"),
    ("Ins inserts",
     ["abcdef", ["Home"], ["IC"], "XY"], "XYabcdef", "FEDCBAYX"),
    ("Ins again goes back to overwrite",
     ["abcdef", ["Home"], ["IC"], "X", ["IC"], "Y"], "XYbcdef", "FEDCBYX"),
    ("Backspace at the end",
     ["abcdef", ["BSpace", "BSpace"]], "abcd", "DCBA"),
    ("Backspace inside closes the gap",
     ["abcdef", ["Left", "Left", "BSpace"]], "abcef", "FECBA"),
    ("Backspace at the start does nothing",
     ["abc", ["Home", "BSpace"], "X"], "Xbc", "CBX"),
    ("Del removes the character under the cursor",
     ["abcdef", ["Home", "Right", "DC"]], "acdef", "FEDCA"),
    ("Del at the end does nothing",
     ["abc", ["DC"]], "abc", "CBA"),
    ("Left and Right move over the text",
     ["abcdef", ["Left", "Left", "Left"], "X", ["Right"], "Y"], "abcXeY",
     "YEXCBA"),
    ("Left at the start stays",
     ["abc", ["Home", "Left"], "X"], "Xbc", "CBX"),
    ("End goes past the last character",
     ["abcdef", ["Home", "End"], "Z"], "abcdefZ", "ZFEDCBA"),
    ("Tab types blanks to the next multiple of 8",
     ["ab", ["Tab"], "c"], "ab      c", "C      BA"),
    ("Tab at a multiple of 8 types 8 blanks",
     ["abcdefgh", ["Tab"], "i"], "abcdefgh        i", "I        HGFEDCBA"),
    ("a character that CP437 has is kept",
     ["caf\u00e9"], "caf\u00e9", "\u00e9FAC"),
    ("other CP437 characters too",
     ["\u00bd \u00df \u2591 \u00c7"], "\u00bd \u00df \u2591 \u00c7",
     "\u00c7 \u2591 \u00df \u00bd"),
    ("a character that CP437 lacks is refused",
     ["a\u20acb"], "ab", "BA"),
]


# The forms in which terminals send the editing keys, each sent as one
# burst between typed text: (name, text before, key bytes, text after, the
# line).
KEY_FORMS = [
    ("Home ESC [ H", "abc", b"\x1b[H", "X", "Xbc"),
    ("Home ESC O H", "abc", b"\x1bOH", "X", "Xbc"),
    ("Home ESC [ 1 ~", "abc", b"\x1b[1~", "X", "Xbc"),
    ("Home ESC [ 7 ~", "abc", b"\x1b[7~", "X", "Xbc"),
    ("End ESC [ F", "abc", b"\x1b[H\x1b[F", "X", "abcX"),
    ("End ESC O F", "abc", b"\x1b[H\x1bOF", "X", "abcX"),
    ("End ESC [ 4 ~", "abc", b"\x1b[H\x1b[4~", "X", "abcX"),
    ("End ESC [ 8 ~", "abc", b"\x1b[H\x1b[8~", "X", "abcX"),
    ("Left ESC [ D", "abc", b"\x1b[D", "X", "abX"),
    ("Left ESC O D", "abc", b"\x1bOD", "X", "abX"),
    ("Right ESC [ C", "abc", b"\x1b[H\x1b[C", "X", "aXc"),
    ("Right ESC O C", "abc", b"\x1b[H\x1bOC", "X", "aXc"),
    ("Ins ESC [ 2 ~", "abc", b"\x1b[H\x1b[2~", "X", "Xabc"),
    ("Del ESC [ 3 ~", "abc", b"\x1b[H\x1b[3~", "X", "Xc"),
    # st's, with the keypad in its normal mode.
    ("Ins ESC [ 4 h", "abc", b"\x1b[H\x1b[4h", "X", "Xabc"),
    ("Del ESC [ P", "abc", b"\x1b[H\x1b[P", "X", "Xc"),
    ("Backspace 0x7F", "abc", b"\x7f", "X", "abX"),
    ("Backspace 0x08", "abc", b"\x08", "X", "abX"),
    ("F5 is swallowed whole", "ab", b"\x1b[15~", "c", "abc"),
    ("Ctrl-Right is swallowed whole", "ab", b"\x1b[1;5C", "c", "abc"),
    ("F1 is swallowed whole", "ab", b"\x1bOP", "c", "abc"),
]


def cp437(text):
    return text.encode("cp437")


class LineEditorTest(WorkspaceTestCase):

    def start(self):
        term = Terminal(self.ws, [OPTIONS.binary], self.ws.env(), raw=True)
        self.addCleanup(term.close)
        term.expect(start_screen_rows(), cursor=(11, 5))
        return term

    def test_editing_keys(self):
        term = self.start()
        lines = WELCOME + ["", PROMPT]
        spoken = []
        for name, keys, shown, echo in CASES:
            with self.subTest(name):
                for key in keys:
                    if isinstance(key, str):
                        term.type(key)
                    else:
                        term.press(*key)
                term.expect(window_rows(lines[:-1] + typed_rows(shown)))
                term.press("Enter")
                lines[-1:] = typed_rows(shown)
                lines += echo_rows(echo) + ["", PROMPT]
                term.expect(window_rows(lines))
                spoken.append(cp437(echo))
        term.type("i quit")
        term.press("Enter")
        term.expect(final_screen_rows(), cursor=(5, 1))
        self.assertEqual(term.wait_status(), 0)
        self.assertReaderRuns([BANNER] + spoken + [FAREWELL])
        raw = term.raw_output()
        self.assertIn(b"\x07", raw, "no beep for the refused character")

    def test_key_forms(self):
        term = self.start()
        lines = WELCOME + ["", PROMPT]
        spoken = []
        for name, before, key, after, line in KEY_FORMS:
            with self.subTest(name):
                term.type(before)
                term.expect(window_rows(lines[:-1] + typed_rows(before)))
                term.send_bytes(key)
                term.type(after)
                term.expect(window_rows(lines[:-1] + typed_rows(line)))
                term.press("Enter")
                lines[-1:] = typed_rows(line)
                lines += echo_rows(line.upper()[::-1]) + ["", PROMPT]
                term.expect(window_rows(lines))
                spoken.append(line.upper()[::-1].encode())
        self.assertReaderRuns([BANNER] + spoken)

    def test_enter_as_cr_lf_or_cr_lf_once(self):
        term = self.start()
        lines = WELCOME + ["", PROMPT]
        for phrase, enter in [("one", b"\r"), ("two", b"\n"),
                              ("three", b"\r\n")]:
            with self.subTest(enter=enter):
                term.type(phrase)
                term.send_bytes(enter)
                lines[-1:] = typed_rows(phrase)
                lines += echo_rows(phrase.upper()[::-1]) + ["", PROMPT]
                term.expect(window_rows(lines))
        term.type("four")
        term.press("Enter")
        lines[-1:] = typed_rows("four")
        lines += echo_rows("RUOF") + ["", PROMPT]
        term.expect(window_rows(lines))
        self.assertReaderRuns([BANNER, b"ENO", b"OWT", b"EERHT", b"RUOF"])

    def test_esc_erases_the_line(self):
        term = self.start()
        term.type("abcdef")
        term.expect({11: (PROMPT + "abcdef", LIGHT_GREY, BLUE)})
        term.press("Escape")
        # A lone Esc is told from a key's sequence by a short wait: the next
        # key goes only once the line shows erased.
        term.expect({11: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(11, 5))
        term.type("xyz")
        term.press("Enter")
        term.expect({11: (PROMPT + "xyz", LIGHT_GREY, BLUE),
                     12: (ECHO + "ZYX", LIGHT_GREY, BLUE),
                     14: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(14, 5))
        self.assertReaderRuns([BANNER, b"ZYX"])

    def test_cursor_shape_follows_the_mode_and_is_put_back(self):
        term = self.start()
        shape = re.compile(rb"\x1b\[([0-9]*) q")
        term.type("ab")
        term.expect({11: (PROMPT + "ab", LIGHT_GREY, BLUE)})
        before = shape.findall(term.raw_output())
        self.assertTrue(before, "no cursor shape set for overwrite mode")
        term.press("IC")
        after = wait_for_more(term, shape, len(before))
        self.assertNotEqual(after[-1], before[-1],
                            "insert mode has the overwrite cursor")
        term.press("IC")
        again = wait_for_more(term, shape, len(after))
        self.assertEqual(again[-1], before[-1])
        term.press("Escape")
        term.expect({11: (PROMPT, LIGHT_GREY, BLUE)})
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(), 0)
        self.assertIn(shape.findall(term.raw_output())[-1], (b"", b"0"),
                      "the terminal's own cursor shape is not put back")

    def test_a_line_longer_than_the_row_wraps_and_is_edited_across_rows(self):
        term = self.start()
        digits = "0123456789" * 10
        term.type(digits)
        term.expect({11: ((PROMPT + digits)[:80], LIGHT_GREY, BLUE),
                     12: (digits[76:], LIGHT_GREY, BLUE)}, cursor=(12, 25))
        term.press("Home")
        term.expect({}, cursor=(11, 5))
        term.press("End")
        term.expect({}, cursor=(12, 25))
        term.press(*["Left"] * 25)          # back over the row boundary
        term.expect({}, cursor=(11, 80))
        term.type("X")                      # overwrites the 76th character
        term.expect({}, cursor=(12, 1))
        line = digits[:75] + "X" + digits[76:]
        term.press("Home", "IC")
        term.type("AB")                     # inserting pushes both rows on
        line = "AB" + line
        term.expect({11: ((PROMPT + line)[:80], LIGHT_GREY, BLUE),
                     12: (line[76:], LIGHT_GREY, BLUE)}, cursor=(11, 7))
        # Enter on the first row: output goes on below the line's last row.
        term.press("Enter")
        reversed_line = line[::-1]
        rows = {13: (ECHO, LIGHT_GREY, BLUE),
                14: (reversed_line[:80], LIGHT_GREY, BLUE),
                15: (reversed_line[80:], LIGHT_GREY, BLUE),
                16: ("", LIGHT_GREY, BLUE),
                17: (PROMPT, LIGHT_GREY, BLUE)}
        term.expect(rows, cursor=(17, 5))
        # Backspace back over the row boundary clears the second row.
        term.type(digits[:81])
        term.expect({17: ((PROMPT + digits)[:80], LIGHT_GREY, BLUE),
                     18: (digits[76:81], LIGHT_GREY, BLUE)}, cursor=(18, 6))
        term.press(*["BSpace"] * 6)
        term.expect({17: (PROMPT + digits[:75], LIGHT_GREY, BLUE),
                     18: ("", LIGHT_GREY, BLUE)}, cursor=(17, 80))
        # Del pulls the second row's text back onto the first.
        term.type("abcdefgh")
        term.press("Home", "DC", "DC")
        shown = digits[2:75] + "abcdefgh"
        term.expect({17: ((PROMPT + shown)[:80], LIGHT_GREY, BLUE),
                     18: (shown[76:], LIGHT_GREY, BLUE)}, cursor=(17, 5))
        term.press("Enter")
        after = echo_rows(shown.upper()[::-1]) + ["", PROMPT]
        self.assertEqual(len(after), 5)
        term.expect({19 + i: (text, LIGHT_GREY, BLUE)
                     for i, text in enumerate(after)}, cursor=(23, 5))
        self.assertReaderRuns([BANNER, reversed_line.encode(),
                               shown.upper()[::-1].encode()])


def wait_for_more(term, pattern, count, timeout=10):
    """The cursor shapes set so far, once there are more than count."""
    return wait_until(
        lambda: (lambda found: found if len(found) > count else None)(
            pattern.findall(term.raw_output())),
        timeout, "a new cursor shape")


if __name__ == "__main__":
    main()
