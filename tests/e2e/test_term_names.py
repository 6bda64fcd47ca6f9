"""What TERM says about the terminal: "dumb" gets the dialogue as output
that is no terminal does (the plain transcript, keys read as lines); an
unset or unknown TERM gets the colour screen all the same."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BOX, ECHO, OPTIONS, PROMPT,  # noqa: E402
                          WorkspaceTestCase, main, start_screen_rows)


class TermNamesTest(WorkspaceTestCase):

    def test_dumb_terminal_gets_the_transcript_and_reads_lines(self):
        term = self.start(command=["env", "TERM=dumb", OPTIONS.binary],
                          raw=True)
        screen = term.wait_for_text(PROMPT)
        self.assertEqual([screen.text(r) for r in (1, 2, 3)], BOX)
        # The terminal's own line editing: keys are read as lines, so a
        # Backspace the terminal takes never reaches the program.
        term.type("Hellox")
        term.press("BSpace")
        term.type(" there")
        term.press("Enter")
        screen = term.wait_for_text(ECHO + "EREHT OLLEH")
        # The terminal showed the typed line; the transcript does not show
        # it again.
        rows = [screen.text(r).rstrip() for r in range(1, 26)]
        echo_row = rows.index(ECHO + "EREHT OLLEH")
        self.assertEqual(rows[echo_row - 1], PROMPT + "Hello there")
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(), 0)
        data = term.raw_output()
        self.assertNotIn(b"\x1b", data, "an escape sequence on a dumb terminal")
        self.assertFalse(self.ws.speech_file_left())

    def test_unset_or_unknown_term_gets_the_colour_screen(self):
        for command in (["env", "-u", "TERM", OPTIONS.binary],
                        ["env", "TERM=no-such-terminal", OPTIONS.binary]):
            with self.subTest(command=command[1:3]):
                self.setUp()  # a workspace of its own
                term = self.start(command=command)
                term.expect(start_screen_rows(), cursor=(11, 5))
                term.type("i quit")
                term.press("Enter")
                self.assertEqual(term.wait_status(), 0)
                term.close()


if __name__ == "__main__":
    main()
