"""The program started in each way users start it, with every kind of
hand-off: from an interactive bash (a job of its own, which owns the
terminal), as the pane's own command through a plain `sh -c` (as terminal
emulators and tmux start a command), under `script -qc` (a pseudo-terminal
of its own, as ssh gives) and by `setsid` (no controlling terminal, input
from a pipe). In every mode the notice shows the right number of times at
each hand-off (the banner, the phrase, the farewell), the dialogue goes on,
and the quit phrase ends it with exit code 0. A terminal that hangs up at
the prompt ends the program as its SIGHUP does."""

import os
import shlex
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import test_files_and_processes as files_and_processes  # noqa: E402
from morvelin_e2e import (ECHO, NOTICE, OPTIONS, PROMPT,  # noqa: E402
                          SPEECH_FILE, Terminal, Transcript,
                          WorkspaceTestCase, main, wait_until)

PHRASE = "Hello there"
ECHO_LINE = ECHO + "EREHT OLLEH"
MODES = ("bash", "sh -c", "script", "setsid")


def notices_in_raw_output(raw):
    """[banner, phrase, farewell]: the notices a terminal was sent at each
    hand-off, told apart by the first prompt, the echo and the last
    prompt."""
    prompt, echo, last = PROMPT.encode(), ECHO_LINE.encode(), NOTICE[2].encode()
    first_prompt = raw.find(prompt)
    echo_at = raw.find(echo)
    after_echo = raw.find(prompt, echo_at)
    quit_prompt = raw.rfind(prompt)
    if min(first_prompt, echo_at, after_echo) < 0:
        return None
    return [raw[:first_prompt].count(last),
            raw[echo_at:after_echo].count(last),
            raw[quit_prompt:].count(last)]


class StartModesTest(WorkspaceTestCase):

    def run_in_mode(self, mode, env, argv=None, ctrl_c=False, hang_up=False):
        """The program (argv, else the one under test) started as `mode`
        with `env`: the phrase, Ctrl-C while the phrase is read aloud if
        asked, then the quit phrase or, with hang_up, the terminal closed at
        the prompt. Gives (exit status, [notices at each hand-off])."""
        argv = argv or [OPTIONS.binary]
        reader_waits = lambda: os.path.exists(self.ws.path("log", "waiting-2"))
        if mode == "setsid":
            with open(self.ws.path("out.txt"), "wb") as out:
                program = subprocess.Popen(
                    ["setsid", "-w", *argv], stdin=subprocess.PIPE,
                    stdout=out, stderr=subprocess.DEVNULL, cwd=self.ws.cwd,
                    env=env)
                self.addCleanup(program.kill)
                program.stdin.write(f"{PHRASE}\n".encode())
                program.stdin.flush()
                if ctrl_c:
                    # No terminal: the Ctrl-C of a user is a SIGINT.
                    wait_until(reader_waits, 10, "the reader to start")
                    os.kill(program.pid, signal.SIGINT)
                program.stdin.write(b"i quit\n")
                program.stdin.close()
                status = program.wait(timeout=30)
            with open(self.ws.path("out.txt"), "rb") as f:
                hand_offs = Transcript(f.read()).notices_per_hand_off()
            return status, [count for _, count in hand_offs]
        command = {
            "bash": ["bash", "--norc", "--noprofile", "-i"],
            "sh -c": argv,
            "script": ["script", "-qec", shlex.join(argv), "/dev/null"],
        }[mode]
        term = Terminal(self.ws, command, {**env, "PS1": "$ ",
                                           "SHELL": "/bin/sh"}, raw=True)
        self.addCleanup(term.close)
        if mode == "bash":
            term.wait_for_text("$")
            term.type(shlex.join(argv) + "; exit $?")
            term.press("Enter")
        term.expect({}, starts={11: PROMPT}, cursor=(11, 5))
        if hang_up:
            term.close()
            wait_until(lambda: os.path.exists(self.ws.path("status")), 10,
                       "the program to end")
            with open(self.ws.path("status")) as f:
                return int(f.read()), None
        term.type(PHRASE)
        term.press("Enter")
        if ctrl_c:
            wait_until(reader_waits, 10, "the reader to start")
            term.press("C-c")

        def prompt_after_echo(screen):
            row, column = term.cursor()
            echo = screen.find(ECHO_LINE)
            return (echo and row > echo[0] and column == len(PROMPT) + 1
                    and screen.text(row).startswith(PROMPT))
        term.wait_for(prompt_after_echo, "the prompt after the echo")
        term.type("i quit")
        term.press("Enter")
        status = term.wait_status()
        return status, notices_in_raw_output(term.raw_output())

    # A copy of the program with no reader beside it.
    program_alone = files_and_processes.FilesAndProcessesTest.program_alone

    def test_every_hand_off_in_every_start_mode(self):
        def missing(ws):
            return {"comspec": ws.path("no-such-interpreter")}

        def not_executable(ws):
            path = ws.path("bin", "not-executable")
            shutil.copyfile(ws.interpreter, path)
            return {"comspec": path}

        def directory(ws):
            return {"comspec": ws.bin}

        def disk_fault(ws):
            os.mkdir(os.path.join(ws.cwd, SPEECH_FILE))
            return {}

        def ctrl_c(ws):
            # The banner's and the farewell's readers go on at once.
            for n in (1, 3):
                open(ws.path("log", f"release-{n}"), "w").close()
            return {"reader": "block"}

        # (case, how it is made, notices per hand-off, reader runs seen as)
        cases = [
            ("a reader that works", lambda ws: {}, 0, ["file"] * 3),
            ("no reader anywhere", None, 0, []),
            ("COMSPEC names no file", missing, 1, []),
            ("COMSPEC without the execute bit", not_executable, 1, []),
            ("COMSPEC names a directory", directory, 1, []),
            ("a directory named like the speech file", disk_fault, 3,
             ["directory"] * 3),
            ("Ctrl-C while the phrase is read aloud", ctrl_c, 0, ["file"] * 3),
        ]
        for mode in MODES:
            for name, make, notices, kinds in cases:
                with self.subTest(mode=mode, case=name):
                    self.setUp()
                    if make is None:
                        argv = [self.program_alone()]
                        env = self.ws.env(comspec=None,
                                          PATH="/usr/bin:/bin:/usr/sbin:/sbin")
                    else:
                        argv = None
                        env = self.ws.env(**make(self.ws))
                    status, shown = self.run_in_mode(mode, env, argv,
                                                     ctrl_c=make is ctrl_c)
                    self.assertEqual(status, 0)
                    self.assertEqual(shown, [notices] * 3)
                    self.assertEqual([r.kind for r in self.ws.runs()], kinds)
                    # Nothing left but what the case made.
                    self.assertEqual(os.listdir(self.ws.cwd),
                                     [SPEECH_FILE] if make is disk_fault
                                     else [])

    def test_a_terminal_that_hangs_up_ends_the_program_as_sighup_does(self):
        # Between the mode and the program, a shell that outlives the
        # hangup keeps the program's exit status. (Under `script` the
        # program's terminal is script's own, which stays when script's
        # terminal goes.)
        for mode in ("bash", "sh -c"):
            with self.subTest(mode=mode):
                self.setUp()
                keep_status = ["/bin/sh", "-c",
                               'trap "" HUP; "$@"; echo $? >"$0"',
                               self.ws.path("status"), OPTIONS.binary]
                status, _ = self.run_in_mode(mode, self.ws.env(),
                                             argv=keep_status, hang_up=True)
                self.assertEqual(status, 128 + signal.SIGHUP)
                self.assertFalse(self.ws.speech_file_left())


if __name__ == "__main__":
    main()
