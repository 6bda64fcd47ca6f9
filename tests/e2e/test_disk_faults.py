"""Real faults of the machine during the speech hand-off: each shows the
disk-error notice the right number of times per hand-off (the banner, each
phrase and the farewell), the hand-off goes on to its later steps, the
dialogue goes on, and the quit phrase still ends it with exit code 0."""

import os
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BANNER, BLUE, BOX, ECHO,  # noqa: E402
                          FAREWELL, LIGHT_GREY, NOTICE, OPTIONS, PROMPT,
                          READER_ARGUMENTS, SPEECH_FILE, WELCOME, Terminal,
                          Transcript, WorkspaceTestCase, final_screen_rows,
                          main, run_piped, unprivileged_prefix,
                          unprivileged_problem, unshare_problem, wait_until)

DIALOGUE = b"Hello there\ni quit\n"
ECHO_LINE = "(-: EREHT OLLEH"
TEXTS = [BANNER, b"EREHT OLLEH", FAREWELL]


def per_hand_off(notices):
    """The expected [(hand-off, notices)] of DIALOGUE."""
    return [("banner", notices), (ECHO_LINE, notices), ("farewell", notices)]


def read_only_mount_command(folder):
    """Makes the folder a read-only mount in a private mount namespace, then
    runs the program in it."""
    return ["unshare", "-m", "sh", "-c",
            'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && '
            'cd "$1" && exec "$2"', "sh", folder, OPTIONS.binary]


def lowest_free_descriptor(pid):
    """The lowest file descriptor number a process does not use: with its
    limit set there, it can open nothing more."""
    in_use = {int(fd) for fd in os.listdir(f"/proc/{pid}/fd")}
    return next(fd for fd in range(len(in_use) + 1) if fd not in in_use)


class DiskFaultTest(WorkspaceTestCase):

    def require(self, problem):
        if problem:
            self.skipTest(problem)

    def run_dialogue(self, command=None, **env):
        result = run_piped(self.ws, DIALOGUE, self.ws.env(**env), command)
        transcript = Transcript(result.out)
        self.assertEqual(result.status, 0, result.err.decode(errors="replace"))
        lines = transcript.plain_lines()
        # The dialogue went on: the phrase was echoed and the quit phrase
        # ended it, with the title box reprinted.
        for line in [":-) Hello there", ECHO_LINE, ":-) i quit"]:
            self.assertIn(line, lines)
        self.assertEqual(lines[-4:], BOX + [""], lines[-12:])
        return result, transcript

    def assertRunKinds(self, kind, arguments=READER_ARGUMENTS, count=3):
        """The reader ran once per hand-off, finding the speech file as
        kind (file, absent, directory, link)."""
        runs = self.ws.runs()
        self.assertEqual([(r.argv, r.kind) for r in runs],
                         [(arguments, kind)] * count, runs)
        return runs

    def test_read_only_mount(self):
        # Open fails (write-protected), write finds no open file, close has
        # nothing to close, the reader still runs, delete finds no file.
        self.require(unshare_problem())
        _, transcript = self.run_dialogue(read_only_mount_command(self.ws.cwd))
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(3))
        self.assertRunKinds("absent")

    def test_directory_the_user_cannot_write(self):
        self.require(unprivileged_problem())
        os.chmod(self.ws.cwd, 0o555)
        _, transcript = self.run_dialogue(unprivileged_prefix() +
                                          [OPTIONS.binary])
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(3))
        self.assertRunKinds("absent")

    def test_directory_named_like_the_speech_file(self):
        folder = os.path.join(self.ws.cwd, SPEECH_FILE)
        os.mkdir(folder)
        _, transcript = self.run_dialogue()
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(3))
        self.assertRunKinds("directory")
        self.assertTrue(os.path.isdir(folder))
        self.assertEqual(os.listdir(folder), [])

    def test_umask_without_write_permission(self):
        # The speech file comes out read-only at once; it is still the
        # program's own, so it is deleted without a notice, as root or not.
        command = ["sh", "-c", 'umask 0277 && exec "$0"', OPTIONS.binary]
        _, transcript = self.run_dialogue(command)
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(0))
        runs = self.assertRunKinds("file")
        self.assertEqual([r.speech for r in runs],
                         [t + b"\r\n" for t in TEXTS])
        self.assertFalse(self.ws.speech_file_left())

    def test_read_only_speech_file_left_over(self):
        # Like DOS, the program does not delete a read-only file it could
        # not open, even where the system would let it.
        self.require(unprivileged_problem())
        left_over = os.path.join(self.ws.cwd, SPEECH_FILE)
        with open(left_over, "wb") as f:
            f.write(b"left over\r\n")
        os.chmod(left_over, 0o444)
        before = os.stat(left_over)
        _, transcript = self.run_dialogue(unprivileged_prefix() +
                                          [OPTIONS.binary])
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(3))
        runs = self.assertRunKinds("file")
        self.assertEqual([r.speech for r in runs], [b"left over\r\n"] * 3)
        after = os.stat(left_over)
        self.assertEqual((after.st_ino, after.st_mtime_ns, after.st_size,
                          stat.S_IMODE(after.st_mode)),
                         (before.st_ino, before.st_mtime_ns, before.st_size,
                          0o444))

    def test_full_disk(self):
        # A tiny tmpfs, filled: the file is created, the text cannot be
        # written, so closing it fails with "Disk full"; the reader runs,
        # the empty file is deleted.
        self.require(unshare_problem())
        script = (
            'mount -t tmpfs -o size=8k tmpfs "$1" || exit 97\n'
            'dd if=/dev/zero of="$1/fill" bs=4096 count=64 2>/dev/null\n'
            'if head -c 1 /dev/zero >"$1/probe" 2>/dev/null; then exit 98; fi\n'
            'rm -f "$1/probe"\n'
            'cd "$1" && exec "$2"\n')
        result, transcript = self.run_dialogue(
            ["unshare", "-m", "sh", "-c", script, "sh", self.ws.cwd,
             OPTIONS.binary])
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(1))
        runs = self.assertRunKinds("file")
        self.assertEqual([r.speech for r in runs], [b""] * 3)

    def run_with_descriptors_left(self, spare):
        """Runs DIALOGUE piped with the limit lowered after the first prompt
        (before exec it would stop the dynamic loader) so that `spare`
        descriptors are left; the stand-in interpreter is a static program
        that opens nothing and reports on standard error. Returns the
        transcript's notices per hand-off and the reports."""
        self.assertIsNotNone(OPTIONS.recorder,
                             "run with --recorder PATH (the static recorder)")
        env = self.ws.env(comspec=OPTIONS.recorder)
        out_path = self.ws.path("out.txt")
        err_path = self.ws.path("err.txt")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            program = subprocess.Popen([OPTIONS.binary], stdin=subprocess.PIPE,
                                       stdout=out, stderr=err, cwd=self.ws.cwd,
                                       env=env)
        self.addCleanup(lambda: program.poll() is None and program.kill())

        def output():
            with open(out_path, "rb") as f:
                return f.read()

        wait_until(lambda: output().endswith(b"\n:-) "), 10,
                   "the first prompt", lambda: output().decode())
        limit = lowest_free_descriptor(program.pid) + spare
        subprocess.run(["prlimit", "--pid", str(program.pid),
                        f"--nofile={limit}:{limit}"], check=True)
        program.stdin.write(b"Hello there\n")
        program.stdin.flush()
        notices = b"".join(n.encode() + b"\n" for n in NOTICE * 3)
        wait_until(lambda: output().endswith(
            b"\n(-: EREHT OLLEH\n" + (notices if spare == 0 else b"") +
            b"\n:-) "), 10, "the echo and the next prompt",
            lambda: output().decode())
        program.stdin.write(b"i quit\n")
        program.stdin.close()
        self.assertEqual(program.wait(timeout=20), 0)
        with open(err_path, "rb") as f:
            reports = f.read().decode(errors="replace").splitlines()
        self.assertEqual(reports, ["recorder ran: /C READTEMP.BAT"] * 3)
        self.assertFalse(self.ws.speech_file_left())
        return Transcript(output()).notices_per_hand_off()

    def test_no_free_file_descriptor(self):
        # Open fails ("Too many files"), the write finds no open file, the
        # reader still runs (the spawn needs no new descriptor), delete finds
        # no file.
        self.assertEqual(self.run_with_descriptors_left(0),
                         [("banner", 0), (ECHO_LINE, 3), ("farewell", 3)])

    def test_one_free_file_descriptor_is_enough(self):
        # The speech file needs one descriptor; taking turns with other
        # programs in the folder is given up for it.
        self.assertEqual(self.run_with_descriptors_left(1), per_hand_off(0))

    def test_no_free_file_descriptor_in_a_terminal(self):
        # The reader's report lands on the screen between the notices of the
        # write and of the delete: the child ran in between.
        self.assertIsNotNone(OPTIONS.recorder,
                             "run with --recorder PATH (the static recorder)")
        term = Terminal(self.ws, [OPTIONS.binary],
                        self.ws.env(comspec=OPTIONS.recorder))
        self.addCleanup(term.close)
        term.expect({11: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(11, 5))
        pid = term.program_pid()
        lowest_free = lowest_free_descriptor(pid)
        subprocess.run(["prlimit", "--pid", str(pid),
                        f"--nofile={lowest_free}:{lowest_free}"], check=True)
        term.type("hi")
        term.press("Enter")
        rows = {12 + i: (text, LIGHT_GREY, BLUE)
                for i, text in enumerate(NOTICE * 2, 1)}
        rows.update({20 + i: (text, LIGHT_GREY, BLUE)
                     for i, text in enumerate(NOTICE)})
        rows[12] = (ECHO + "IH", LIGHT_GREY, BLUE)
        rows[23] = ("", LIGHT_GREY, BLUE)
        rows[24] = (PROMPT, LIGHT_GREY, BLUE)
        term.expect(rows, starts={19: "recorder ran: /C READTEMP.BAT"},
                    cursor=(24, 5))
        term.type("i quit")
        term.press("Enter")
        term.expect(final_screen_rows(), cursor=(5, 1))
        self.assertEqual(term.wait_status(), 0)
        self.assertEqual(term.stty("after"), term.stty("before"))

    def test_command_interpreter_missing(self):
        # The start fails ("Illegal function call"); the speech file is
        # deleted all the same.
        _, transcript = self.run_dialogue(
            comspec=self.ws.path("no-such-interpreter"))
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(1))
        self.assertEqual(self.ws.runs(), [])
        self.assertFalse(self.ws.speech_file_left())

    def test_reader_deletes_the_speech_file(self):
        # No COMSPEC: READTEMP.BAT is found on PATH by the system shell.
        _, transcript = self.run_dialogue(comspec=None, reader="delete")
        self.assertEqual(transcript.notices_per_hand_off(), per_hand_off(1))
        runs = self.assertRunKinds("file", arguments=[])
        self.assertEqual([r.speech for r in runs], [t + b"\r\n" for t in TEXTS])

    def test_speech_file_is_a_symbolic_link(self):
        # Never written through, never deleted: open fails, write finds no
        # open file, delete is refused.
        for target, content in [("other.txt", b"precious\n"),
                                ("not-there.txt", None)]:
            with self.subTest(target=target):
                self.setUp()
                link = os.path.join(self.ws.cwd, SPEECH_FILE)
                other = os.path.join(self.ws.cwd, target)
                if content is not None:
                    with open(other, "wb") as f:
                        f.write(content)
                os.symlink(target, link)
                _, transcript = self.run_dialogue()
                self.assertEqual(transcript.notices_per_hand_off(),
                                 per_hand_off(3))
                self.assertRunKinds("link")
                self.assertEqual(os.readlink(link), target)
                if content is None:
                    self.assertFalse(os.path.lexists(other),
                                     "a file was created through the link")
                else:
                    with open(other, "rb") as f:
                        self.assertEqual(f.read(), content)

    def test_read_only_mount_in_a_terminal(self):
        self.require(unshare_problem())
        term = Terminal(self.ws, read_only_mount_command(self.ws.cwd), self.ws.env())
        self.addCleanup(term.close)
        # The banner's three notices start on row 4, before the text window
        # exists; the welcome text is printed over them from row 5.
        box = {r: (text, LIGHT_GREY, BLUE) for r, text in enumerate(BOX, 1)}
        term.expect({**box, 4: (NOTICE[0], LIGHT_GREY, BLUE)},
                    starts=dict(enumerate(WELCOME + ["", PROMPT], 5)),
                    cursor=(11, 5))
        term.type("hi")
        term.press("Enter")
        rows = {12 + i: (text, LIGHT_GREY, BLUE)
                for i, text in enumerate(NOTICE * 3, 1)}
        rows[22] = ("", LIGHT_GREY, BLUE)
        rows[23] = (PROMPT, LIGHT_GREY, BLUE)
        term.expect({**box, **rows}, starts={12: ECHO + "IH"}, cursor=(23, 5))
        term.type("i quit")
        term.press("Enter")
        term.expect(final_screen_rows(), cursor=(5, 1))
        self.assertEqual(term.wait_status(), 0)
        self.assertEqual(term.stty("after"), term.stty("before"))
        self.assertRunKinds("absent")


if __name__ == "__main__":
    main()
