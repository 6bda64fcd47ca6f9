"""The program with redirected input and output: a plain UTF-8 transcript
with one line per row, input lines in their several forms, and the end of
the input."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BANNER, BOTTOM_BORDER, BOX, ECHO,  # noqa: E402
                          FAREWELL, HIT_ANY_KEY, INPUT_PAST_END, NOTICE,
                          OPTIONS, PROMPT, READER_ARGUMENTS, WELCOME,
                          Transcript, WorkspaceTestCase, main, run_piped)


class PipedTest(WorkspaceTestCase):

    def run_program(self, input_bytes, **env):
        result = run_piped(self.ws, input_bytes, self.ws.env(**env))
        self.assertNotIn(b"\x1b", result.out, "an escape byte in the output")
        self.assertNotIn(b"\r", result.out, "a carriage return in the output")
        transcript = Transcript(result.out)   # fails unless it is UTF-8
        self.assertEqual(result.err, b"", "the program wrote to stderr")
        self.assertFalse(self.ws.speech_file_left())
        return result, transcript

    def assertStartsTheDialogue(self, lines):
        """The title box, row 4 (blank: the banner's reader prints nothing),
        the welcome text and the first prompt's empty row."""
        self.assertEqual(lines[:10], BOX + [""] + WELCOME + [""], lines[:12])
        return lines[10:]

    def test_transcript_of_a_short_dialogue(self):
        for comspec, arguments in [(True, READER_ARGUMENTS), (None, [])]:
            with self.subTest(comspec="fake" if comspec else "unset"):
                self.setUp()
                # The reader's exit status is not the program's business.
                result, transcript = self.run_program(
                    b"Hello there\ni quit\n", comspec=comspec, status=3)
                self.assertEqual(result.status, 0, result.err)
                lines = transcript.plain_lines()
                dialogue = self.assertStartsTheDialogue(lines)
                self.assertEqual(dialogue, [
                    ":-) Hello there", "(-: EREHT OLLEH", "", ":-) i quit",
                    *BOX, ""])
                self.assertReaderRuns([BANNER, b"EREHT OLLEH", FAREWELL],
                                      arguments)

    def test_reader_reading_its_input_takes_no_phrase(self):
        # The phrases are the program's: a reader gets none of them, even
        # one that reads its standard input to the end.
        for comspec, arguments in [(True, READER_ARGUMENTS), (None, [])]:
            with self.subTest(comspec="fake" if comspec else "unset"):
                self.setUp()
                result, transcript = self.run_program(
                    b"Hello there\nabc\ni quit\n", comspec=comspec,
                    reader="drain")
                self.assertEqual(result.status, 0, result.err)
                dialogue = self.assertStartsTheDialogue(
                    transcript.plain_lines())
                self.assertEqual(dialogue, [
                    ":-) Hello there", "(-: EREHT OLLEH", "", ":-) abc",
                    "(-: CBA", "", ":-) i quit", *BOX, ""])
                self.assertReaderRuns(
                    [BANNER, b"EREHT OLLEH", b"CBA", FAREWELL], arguments)

    def test_input_lines_in_their_forms(self):
        long_line = bytes(range(ord("a"), ord("z") + 1)) * 12   # 312 bytes
        cases = [
            # input line, shown after the prompt, echo, spoken
            (b"Hello there\r\n", "Hello there", "EREHT OLLEH", b"EREHT OLLEH"),
            (b"caf\xc3\xa9\n", "caf\u00e9", "\u00e9FAC", b"\x82FAC"),
            (b"caf\x82\n", "caf\u00e9", "\u00e9FAC", b"\x82FAC"),
            (b"a\xffb\n", "a b", "B A", b"B\xffA"),
            (b"x\x1b[2Jy\x01\x7f\n", "x\u2190[2Jy\u263a\u2302",
             "\u2302\u263aYJ2[\u2190X", b"\x7f\x01YJ2[\x1bX"),
            (b"\n", "", "", b""),
            (long_line + b"\n", long_line[:255].decode(), None,
             long_line[:255].upper()[::-1]),
        ]
        result, transcript = self.run_program(
            b"".join(c[0] for c in cases) + b"i quit\n")
        self.assertEqual(result.status, 0, result.err)
        dialogue = self.assertStartsTheDialogue(transcript.plain_lines())
        expected = []
        for _, shown, echo, spoken in cases:
            typed = PROMPT + shown
            expected += [typed[i:i + 80] for i in range(0, len(typed), 80)]
            if echo is None:
                echo_text = spoken.decode()
                expected += [ECHO] + [echo_text[i:i + 80]
                                      for i in range(0, len(echo_text), 80)]
            else:
                expected.append(ECHO + echo)
            expected.append("")
        expected += [":-) i quit", *BOX, ""]
        self.assertEqual(dialogue, [line.rstrip(" ") for line in expected])
        self.assertReaderRuns([BANNER] + [c[3] for c in cases] + [FAREWELL])

    def test_end_of_input_is_the_fatal_end_without_a_wait(self):
        for input_bytes, spoken in [(b"Hello there\n", [BANNER, b"EREHT OLLEH"]),
                                    (b"", [BANNER])]:
            with self.subTest(input=input_bytes):
                self.setUp()
                result, transcript = self.run_program(input_bytes)
                self.assertEqual(result.status, 0, result.err)
                lines = transcript.plain_lines()
                self.assertEqual(lines[-2], PROMPT.rstrip(), lines[-6:])
                self.assertRegex(lines[-1], INPUT_PAST_END)
                self.assertNotIn(HIT_ANY_KEY, transcript.text)
                self.assertNotIn(BOTTOM_BORDER, lines[3:],
                                 "the screen was restored after the fatal end")
                self.assertReaderRuns(spoken)

    def test_no_notice_when_nothing_fails(self):
        result, transcript = self.run_program(b"one\ntwo\ni quit\n")
        self.assertEqual(result.status, 0, result.err)
        for line in NOTICE:
            self.assertNotIn(line, transcript.text)
        self.assertEqual(transcript.notices_per_hand_off(),
                         [("banner", 0), ("(-: ENO", 0), ("(-: OWT", 0),
                          ("farewell", 0)])

    def test_a_transcript_that_cannot_be_written_fails(self):
        # A full disk under `morvelin < phrases > out.txt`: the dialogue
        # goes on, and its end says the transcript was lost.
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        with open("/dev/full", "wb") as full:
            result = subprocess.run([OPTIONS.binary], input=b"hello\ni quit\n",
                                    stdout=full, stderr=subprocess.PIPE,
                                    cwd=self.ws.cwd, env=self.ws.env(),
                                    timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "morvelin: the transcript could not be written: "
                         "No space left on device\n")
        self.assertReaderRuns([BANNER, b"OLLEH", FAREWELL])
        self.assertFalse(self.ws.speech_file_left())


if __name__ == "__main__":
    main()
