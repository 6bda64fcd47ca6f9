"""The real program among real files and processes: two programs in one
folder, a hard link, every signal that ends a program, limits set by the
shell, the reader's lifetime and job control, and where the reader is found."""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (BANNER, BLUE, ECHO, FAREWELL,  # noqa: E402
                          LIGHT_GREY, OPTIONS, PROMPT, SPEECH_FILE, Terminal,
                          Transcript, WorkspaceTestCase, final_screen_rows,
                          main, process_state, run_piped, signal_name,
                          speech, start_screen_rows, stty_of, wait_until)

HERE = os.path.dirname(os.path.abspath(__file__))
JOB_CONTROL = os.path.join(HERE, "job_control.py")
DIALOGUE = b"Hello there\ni quit\n"
ECHO_LINE = "(-: EREHT OLLEH"
# Wrapped at blanks to 80 columns, on a terminal as in a file.
NO_READER_NOTE = [
    "morvelin: no READTEMP.BAT was found on PATH or beside the program, so "
    "nothing",
    "morvelin:   was read aloud; put an executable READTEMP.BAT in one of "
    "those",
    "morvelin:   places"]

# A reader that takes its time before it reads the speech file, and then
# appends what it found to its own log ($TURN_LOG).
SLOW_READER = """#!/bin/sh
sleep 0.02
cat MORVELIN.TMP >>"$TURN_LOG"
"""

# A reader whose speech engine (a grandchild) runs until it is ended, for
# the text "WOLS" only; the pids of both are kept in the log folder.
ENGINE_READER = """#!/bin/sh
log=$MORVELIN_E2E_LOG
if grep -q WOLS MORVELIN.TMP; then
  echo $$ >"$log/reader.pid.part"
  mv "$log/reader.pid.part" "$log/reader.pid"
  /bin/sh -c 'echo $$ >"$1/engine.pid.part"; mv "$1/engine.pid.part" \\
    "$1/engine.pid"; exec sleep 30' sh "$log"
fi
"""


def write_script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def alive(pid):
    """Running or stopped, not gone and not a zombie."""
    return process_state(pid) not in (None, "Z")


def voluntary_switches(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise AssertionError("no voluntary_ctxt_switches")


def program_pid(cwd, timeout=10):
    """The program's process: of the processes running it there (the
    program, and a helper of its own while it waits for its turn), the one
    whose parent is not one of them."""
    def find():
        cwd_real = os.path.realpath(cwd)
        found = {}
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                if (os.readlink(f"/proc/{name}/exe") == OPTIONS.binary and
                        os.readlink(f"/proc/{name}/cwd") == cwd_real):
                    with open(f"/proc/{name}/stat") as f:
                        found[int(name)] = int(
                            f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
        tops = [pid for pid, parent in found.items() if parent not in found]
        return tops[0] if len(tops) == 1 else None
    return wait_until(find, timeout, "the program's process")


def with_limit(limit):
    """A command prefix that runs the program with a shell limit set."""
    return ["/bin/sh", "-c", f'ulimit {limit} && exec "$0"']


class FilesAndProcessesTest(WorkspaceTestCase):

    def read_pid(self, name, timeout=10):
        path = self.ws.path("log", name)
        wait_until(lambda: os.path.exists(path), timeout, name)
        with open(path) as f:
            return int(f.read())

    def use_engine_reader(self):
        write_script(self.ws.reader_script, ENGINE_READER)

    def hold_turn(self):
        """Takes the folder's lock as another program would; returns the
        descriptor whose closing gives it back."""
        fd = os.open(self.ws.cwd, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(fd, fcntl.LOCK_EX)
        self.addCleanup(lambda: os.close(fd) if fd_open(fd) else None)
        return fd

    def job(self, env, program=None):
        """The program run as a job of an interactive shell: its own process
        group, the terminal's foreground."""
        term = Terminal(self.ws, [sys.executable, JOB_CONTROL,
                                  program or OPTIONS.binary], env)
        self.addCleanup(term.close)
        return term

    # Two programs in one folder

    def test_two_piped_programs_in_one_folder_take_turns(self):
        write_script(self.ws.reader_script, SLOW_READER)
        phrases = {name: [f"{name} {i}" for i in range(1, 16)]
                   for name in ("first", "second")}
        programs = {}
        for name, lines in phrases.items():
            out = open(self.ws.path(f"{name}.out"), "wb")
            self.addCleanup(out.close)
            env = self.ws.env(comspec=None,
                              TURN_LOG=self.ws.path("log", f"{name}.spoken"))
            programs[name] = subprocess.Popen(
                [OPTIONS.binary], stdin=subprocess.PIPE, stdout=out,
                stderr=subprocess.PIPE, cwd=self.ws.cwd, env=env)
        for name, program in programs.items():
            program.stdin.write("".join(line + "\n" for line in
                                        phrases[name] + ["i quit"]).encode())
            program.stdin.close()
        for name, program in programs.items():
            self.assertEqual(program.wait(timeout=60), 0, name)
            self.assertEqual(program.stderr.read(), b"", name)
            program.stderr.close()
            expected = [BANNER] + [p.upper()[::-1].encode()
                                   for p in phrases[name]] + [FAREWELL]
            with open(self.ws.path("log", f"{name}.spoken"), "rb") as f:
                self.assertEqual(f.read(), b"".join(speech(t)
                                                   for t in expected), name)
            with open(self.ws.path(f"{name}.out"), "rb") as f:
                transcript = Transcript(f.read())
            self.assertEqual(
                [n for _, n in transcript.notices_per_hand_off()], [0] * 17,
                name)
        self.assertFalse(self.ws.speech_file_left())

    def test_waiting_for_the_turn_blocks_and_answers_ctrl_c(self):
        # Another program has the turn: the banner's hand-off waits, asleep,
        # until Ctrl-C gives that turn up (nothing spoken, no notice); the
        # next hand-off, once the turn is free, speaks.
        turn = self.hold_turn()
        term = self.job(self.ws.env())
        pid = program_pid(self.ws.cwd)
        time.sleep(0.2)
        before = voluntary_switches(pid)
        time.sleep(0.5)
        self.assertLessEqual(voluntary_switches(pid) - before, 2,
                             "the wait for the turn is not asleep")
        # Nothing is shown while it waits.
        self.assertEqual(term.screen().text(5).strip(), "")
        term.press("C-c")
        term.expect(start_screen_rows(), cursor=(11, 5))
        self.assertEqual(self.ws.runs(), [])
        os.close(turn)
        term.type("hi")
        term.press("Enter")
        term.expect({12: (ECHO + "IH", LIGHT_GREY, BLUE),
                     14: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(14, 5))
        term.type("i quit")
        term.press("Enter")
        term.expect(final_screen_rows(), cursor=(5, 1))
        self.assertEqual(term.wait_status(), 0)
        self.assertReaderRuns([b"IH", FAREWELL])
        self.assertFalse(self.ws.speech_file_left())

    def test_a_signal_ends_the_wait_for_the_turn(self):
        self.hold_turn()
        term = self.job(self.ws.env())
        pid = program_pid(self.ws.cwd)
        time.sleep(0.2)
        os.kill(pid, signal.SIGTERM)
        self.assertEqual(term.wait_status(), 128 + signal.SIGTERM)
        self.assertEqual(term.stty("after"), term.stty("before"))
        self.assertEqual(self.ws.runs(), [])

    # A hard link

    def test_a_hard_link_is_never_written_through(self):
        other = os.path.join(self.ws.cwd, "other.txt")
        with open(other, "wb") as f:
            f.write(b"precious\n")
        link = os.path.join(self.ws.cwd, SPEECH_FILE)
        os.link(other, link)
        inode = os.stat(other).st_ino
        result = run_piped(self.ws, DIALOGUE, self.ws.env())
        self.assertEqual(result.status, 0)
        # Like a read-only leftover: open, write and delete fail.
        self.assertEqual(Transcript(result.out).notices_per_hand_off(),
                         [("banner", 3), (ECHO_LINE, 3), ("farewell", 3)])
        self.assertEqual([r.speech for r in self.ws.runs()],
                         [b"precious\n"] * 3)
        for path in (other, link):
            with open(path, "rb") as f:
                self.assertEqual(f.read(), b"precious\n")
            self.assertEqual(os.stat(path).st_ino, inode)

    # Signals and limits

    def test_every_ending_signal_ends_the_program_the_safe_way(self):
        self.use_engine_reader()
        for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                       signal.SIGVTALRM, signal.SIGXCPU):
            for where in ("prompt", "reader"):
                with self.subTest(signal=signal_name(number), where=where):
                    self.setUp()
                    self.use_engine_reader()
                    term = Terminal(self.ws, with_limit("-c 0") +
                                    [OPTIONS.binary], self.ws.env(comspec=None))
                    term.expect(start_screen_rows(), cursor=(11, 5))
                    pid = term.program_pid()
                    if where == "reader":
                        term.type("slow")
                        term.press("Enter")
                        engine = self.read_pid("engine.pid")
                        reader = self.read_pid("reader.pid")
                    os.kill(pid, number)
                    self.assertEqual(term.wait_status(), 128 + number)
                    self.assertEqual(term.stty("after"), term.stty("before"))
                    self.assertFalse(self.ws.speech_file_left())
                    self.assertEqual(term.pane_modes()["cursor_flag"], "1")
                    if where == "reader":
                        wait_until(lambda: not alive(engine) and
                                   not alive(reader), 5, "the reader's end")
                    self.assertFalse(os.path.exists(
                        os.path.join(self.ws.cwd, "core")))
                    term.close()

    def test_a_file_size_limit_is_a_full_disk_and_the_dialogue_goes_on(self):
        # The transcript goes to a pipe, which the limit does not touch.
        result = subprocess.run(with_limit("-f 0") + [OPTIONS.binary],
                                input=DIALOGUE, capture_output=True,
                                cwd=self.ws.cwd, env=self.ws.env(),
                                timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        transcript = Transcript(result.stdout)
        # The text does not fit: the close, which writes it, fails.
        self.assertEqual(transcript.notices_per_hand_off(),
                         [("banner", 1), (ECHO_LINE, 1), ("farewell", 1)])
        self.assertFalse(self.ws.speech_file_left())

    # The reader's lifetime

    def test_sigterm_during_a_slow_reader_leaves_no_reader_process(self):
        self.use_engine_reader()
        for how in ("terminal", "piped"):
            with self.subTest(how=how):
                self.setUp()
                self.use_engine_reader()
                env = self.ws.env(comspec=None)
                if how == "terminal":
                    term = Terminal(self.ws, [OPTIONS.binary], env)
                    self.addCleanup(term.close)
                    term.expect(start_screen_rows(), cursor=(11, 5))
                    term.type("slow")
                    term.press("Enter")
                    pid = term.program_pid()
                else:
                    program = subprocess.Popen(
                        [OPTIONS.binary], stdin=subprocess.PIPE,
                        stdout=subprocess.DEVNULL, cwd=self.ws.cwd, env=env)
                    self.addCleanup(program.stdin.close)
                    self.addCleanup(
                        lambda p=program: p.poll() is None and p.kill())
                    program.stdin.write(b"slow\n")
                    program.stdin.flush()
                    pid = program.pid
                engine = self.read_pid("engine.pid")
                reader = self.read_pid("reader.pid")
                os.kill(pid, signal.SIGTERM)
                if how == "terminal":
                    self.assertEqual(term.wait_status(), 128 + signal.SIGTERM)
                    self.assertEqual(term.stty("after"), term.stty("before"))
                    term.close()
                else:
                    self.assertEqual(program.wait(timeout=10), -signal.SIGTERM)
                wait_until(lambda: not alive(engine) and not alive(reader),
                           5, "the reader and its engine to end")
                self.assertFalse(self.ws.speech_file_left())

    def test_ctrl_c_during_speech_ends_it_and_the_dialogue_goes_on(self):
        self.use_engine_reader()
        term = self.job(self.ws.env(comspec=None))
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("slow")
        term.press("Enter")
        engine = self.read_pid("engine.pid")
        reader = self.read_pid("reader.pid")
        term.press("C-c")
        term.expect({12: (ECHO + "WOLS", LIGHT_GREY, BLUE),
                     14: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(14, 5))
        self.assertFalse(alive(engine) or alive(reader))
        term.type("i quit")
        term.press("Enter")
        term.expect(final_screen_rows(), cursor=(5, 1))
        self.assertEqual(term.wait_status(), 0)
        self.assertFalse(self.ws.speech_file_left())

    def test_a_stop_during_speech_stops_the_whole_job_and_it_goes_on(self):
        # Ctrl-Z reaches the reader, which has the terminal; a SIGTSTP sent
        # to the program alone stops it with the reader all the same.
        for how in ("ctrl-z", "kill"):
            with self.subTest(how=how):
                self.setUp()
                self.stop_during_speech(how)

    def stop_during_speech(self, how):
        self.use_engine_reader()
        term = self.job(self.ws.env(comspec=None))
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("slow")
        term.press("Enter")
        engine = self.read_pid("engine.pid")
        reader = self.read_pid("reader.pid")
        pid = term.program_pid()
        tty = term.pane_tty()
        if how == "ctrl-z":
            term.press("C-z")
        else:
            os.kill(pid, signal.SIGTSTP)
        for who in (pid, reader, engine):
            wait_until(lambda: process_state(who) == "T", 10,
                       f"process {who} to stop")
        # Stopped, the terminal has its own settings, as for the shell.
        self.assertEqual(stty_of(tty), term.stty("before"))
        # What the shell's fg does: the job's group goes on.
        os.killpg(os.getpgid(pid), signal.SIGCONT)
        for who in (pid, reader, engine):
            wait_until(lambda: process_state(who) not in ("T", None), 10,
                       f"process {who} to go on")
        # The speech ends; killed at once, the script reports nothing.
        os.killpg(reader, signal.SIGKILL)
        term.expect({12: (ECHO + "WOLS", LIGHT_GREY, BLUE),
                     14: (PROMPT, LIGHT_GREY, BLUE)}, cursor=(14, 5))
        term.type("i quit")
        term.press("Enter")
        term.expect(final_screen_rows(), cursor=(5, 1))
        self.assertEqual(term.wait_status(), 0)
        term.close()

    # Where the reader is found

    def program_alone(self):
        """A copy of the program in a folder of its own, with no reader
        beside it."""
        folder = self.ws.path("alone")
        os.mkdir(folder)
        program = os.path.join(folder, "morvelin")
        shutil.copy2(OPTIONS.binary, program)
        return program

    def test_a_program_alone_with_no_reader_anywhere(self):
        program = self.program_alone()
        # Never the current directory, even with a reader there.
        write_script(os.path.join(self.ws.cwd, "READTEMP.BAT"),
                     "#!/bin/sh\n: >\"$MORVELIN_E2E_LOG/ran-in-cwd\"\n")
        env = self.ws.env(comspec=None, PATH="/usr/bin:/bin")
        result = run_piped(self.ws, DIALOGUE, env, [program])
        self.assertEqual(result.status, 0)
        transcript = Transcript(result.out)
        self.assertEqual(transcript.notices_per_hand_off(),
                         [("banner", 0), (ECHO_LINE, 0), ("farewell", 0)])
        self.assertNotIn("not found", transcript.text)
        self.assertEqual(result.err.decode().splitlines(), NO_READER_NOTE)
        self.assertFalse(os.path.exists(self.ws.path("log", "ran-in-cwd")))
        self.assertFalse(self.ws.speech_file_left())
        # In a terminal: nothing on the screen, the note after it.
        term = Terminal(self.ws, [program], env, mark=True)
        self.addCleanup(term.close)
        term.expect(start_screen_rows(), cursor=(11, 5))
        term.type("i quit")
        term.press("Enter")
        self.assertEqual(term.wait_status(), 0)
        screen = term.wait_for_text("MARK")
        self.assertEqual([screen.text(row).rstrip() for row in (5, 6, 7)],
                         NO_READER_NOTE)
        self.assertEqual(term.stty("after"), term.stty("before"))

    def speaks(self, program, env_path):
        """The program with the real reader, found without COMSPEC, writes
        one WAV file for each text."""
        if shutil.which("espeak-ng") is None:
            self.skipTest("espeak-ng is not installed")
        wav = self.ws.path("wav-" + str(len(os.listdir(self.ws.root))))
        os.mkdir(wav)
        env = self.ws.env(comspec=None, PATH=env_path, MORVELIN_WAV_DIR=wav)
        result = run_piped(self.ws, DIALOGUE, env, [program])
        self.assertEqual(result.status, 0, result.err)
        self.assertEqual(result.err, b"")
        names = sorted(os.listdir(wav))
        self.assertEqual(names, ["0001.wav", "0002.wav", "0003.wav"])
        for name in names:
            with open(os.path.join(wav, name), "rb") as f:
                data = f.read()
            self.assertEqual(data[:4], b"RIFF")
            self.assertGreater(len(data), 1000, name)

    def test_the_program_in_its_build_folder_speaks(self):
        beside = os.path.join(os.path.dirname(OPTIONS.binary), "READTEMP.BAT")
        self.assertTrue(os.access(beside, os.X_OK),
                        "the build puts no reader beside the program")
        self.speaks(OPTIONS.binary, "/usr/bin:/bin")

    def test_an_installed_program_off_path_speaks(self):
        build = os.path.dirname(OPTIONS.binary)
        if not os.path.exists(os.path.join(build, "cmake_install.cmake")):
            self.skipTest(f"{build} is not a CMake build folder")
        if shutil.which("cmake") is None:
            self.skipTest("cmake is not installed")
        prefix = self.ws.path("prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                       check=True, capture_output=True, timeout=60)
        program = os.path.join(prefix, "bin", "morvelin")
        self.speaks(program, "/usr/bin:/bin")


def fd_open(fd):
    try:
        os.fstat(fd)
        return True
    except OSError:
        return False


if __name__ == "__main__":
    main()
