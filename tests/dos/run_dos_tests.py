#!/usr/bin/env python3
"""Runs MORVELIN.COM in DOSBox and checks what it shows and does.

Each case lays out a temporary folder that DOSBox mounts as C:, with the
program, the test tools (SNAP.COM for screen snapshots, KEYS.COM for scripted
keys, FAULT.COM for injected DOS errors, VIDEO.COM for the starting screen
mode, HOLE.COM for a program loaded into too little memory, CLOBBER.COM for
an interpreter that ends badly), a key script and a batch file of steps. SNAP.COM, named by COMSPEC
in place of the command interpreter or run from a READTEMP.BAT, records the
screen, the cursor, its own command tail and the speech file at every
hand-off; run after the program, the final screen. KEYS.COM takes snapshots
while a line is edited. The snapshots are compared cell by cell (glyph and
attribute) with the screens the console must show, built from the same
fixed texts the terminal tests use.

  run_dos_tests.py --program MORVELIN.COM --tools DIR [--case NAME]... [--keep]
  run_dos_tests.py --list
"""

import argparse
import concurrent.futures
import copy
import os
import shutil
import subprocess
import sys
import tempfile
import time

COLUMNS = 80
ROWS = 25
BLUE_BOX = 0x17  # light grey on blue
PLAIN = 0x07  # light grey on black

# Keys as INT 16h function 00h returns them: scan code high, character low.
ENTER = 0x1C0D
BACKSPACE = 0x0E08
TAB = 0x0F09
ESC = 0x011B
CTRL_C = 0x2E03
UP = 0x4800
DOWN = 0x5000
LEFT = 0x4B00
RIGHT = 0x4D00
HOME = 0x4700
END = 0x4F00
INS = 0x5200
DEL = 0x5300
F1 = 0x3B00
GREY_LEFT = 0x4BE0  # the separate arrow block of a 101-key keyboard
GREY_HOME = 0x47E0
# Commands of KEYS.COM.
CTRL_BREAK = 0xFFFF
PAUSE = 0xFFFE
SNAPSHOT = 0xFFFD
KEYS_CAPACITY = 4096  # bytes of KEYS.BIN that KEYS.COM loads

SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
READER_SCRIPT = os.path.join(SOURCE_ROOT, "reader", "dos", "READTEMP.BAT")


# The program's fixed texts are the ones the terminal tests expect, here as
# the CP437 bytes that video memory holds.
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "lib"))
import morvelin_e2e as terminal_tests  # noqa: E402
import expected_screen  # noqa: E402
from dosbox_runner import run_dosbox  # noqa: E402


def cp437(text):
    return text.encode("cp437")


TOP_BORDER, TITLE_ROW, BOTTOM_BORDER = (cp437(t) for t in terminal_tests.BOX)
WELCOME = [cp437(t) for t in terminal_tests.WELCOME]
NOTICE = [cp437(t) for t in terminal_tests.NOTICE]
PROMPT = cp437(terminal_tests.PROMPT)
ECHO = cp437(terminal_tests.ECHO)
BREAK = cp437(terminal_tests.BREAK)
HIT_ANY_KEY = cp437(terminal_tests.HIT_ANY_KEY)
INPUT_PAST_END = terminal_tests.INPUT_PAST_END
BANNER = terminal_tests.BANNER
FAREWELL = terminal_tests.FAREWELL
TAIL = cp437(" ".join(terminal_tests.READER_ARGUMENTS)) + b"\r"


def keys(*items):
    """A key script: byte strings are typed character by character."""
    words = []
    for item in items:
        if isinstance(item, bytes):
            words.extend(item)
        else:
            words.append(item)
    return b"".join(word.to_bytes(2, "little") for word in words)


def line(text):
    return keys(text, ENTER)


QUIT = line(b"i quit")


def far_address(data):
    """Segment and offset of a far pointer stored offset first."""
    return (int.from_bytes(data[2:4], "little"), int.from_bytes(data[0:2], "little"))


class Snapshot:
    """One SNAPnnn.BIN: the screen, the cursor, the tail, the speech file."""

    def __init__(self, data, name):
        if data[:3] != b"MSN" or data[3:4] not in (b"P", b"K"):
            raise ValueError(f"{name} is no snapshot")
        self.name = name
        # P: taken by SNAP.COM; K: by KEYS.COM while the program reads keys.
        self.kind = data[3:4].decode()
        video = data[4:4004]
        self.glyphs = [video[2 * i] for i in range(ROWS * COLUMNS)]
        self.attributes = [video[2 * i + 1] for i in range(ROWS * COLUMNS)]
        cursor = data[4004:4011]
        self.cursor = (cursor[0] + 1, cursor[1] + 1)  # row, column from 1
        self.cursor_shape = (cursor[2], cursor[3])
        self.video_mode = cursor[4]
        self.rows = cursor[5] + 1 if cursor[5] else ROWS
        self.page = cursor[6]
        self.ctrl_break_vector = far_address(data[4011:4015])
        self.ctrl_c_vector = far_address(data[4015:4019])
        tail = data[4019:4147]
        # The text and the CR that must follow it.
        self.tail = tail[1 : 2 + tail[0]]
        length = int.from_bytes(data[4147:4149], "little")
        self.speech = None if length == 0xFFFF else data[4149 : 4149 + length]

    def row(self, row):
        start = (row - 1) * COLUMNS
        return bytes(self.glyphs[start : start + COLUMNS])

    def row_attributes(self, row):
        start = (row - 1) * COLUMNS
        return self.attributes[start : start + COLUMNS]

    def text(self):
        return "\n".join(
            f"{r:2} |{self.row(r).decode('cp437')}|" for r in range(1, ROWS + 1)
        )


class ExpectedScreen(expected_screen.ExpectedScreen):
    """The console's screen as video memory holds it: CP437 bytes and
    attribute bytes."""

    def __init__(self, attribute=BLUE_BOX):
        super().__init__(attribute, blank=0x20, columns=COLUMNS, rows=ROWS)

    @classmethod
    def start(cls):
        """The screen as the banner is spoken: the title box, row 4 on."""
        return cls().box((TOP_BORDER, TITLE_ROW, BOTTOM_BORDER))

    @classmethod
    def welcomed(cls):
        """The screen when the first prompt is about to be printed."""
        screen = cls.start().open_window(5)
        for text in WELCOME:
            screen.print(text, True)
        return screen

    def phrase(self, typed, echo=None):
        """An empty line, the prompt with what was typed, and the echo."""
        return super().phrase(PROMPT, typed, ECHO, echo)


def differences(expected, snapshot, rows=range(1, ROWS + 1)):
    """The rows where a snapshot differs from the expected screen."""
    problems = []
    for r in rows:
        start = (r - 1) * COLUMNS
        want = bytes(expected.glyphs[start : start + COLUMNS])
        want_attributes = expected.attributes[start : start + COLUMNS]
        got = snapshot.row(r)
        got_attributes = snapshot.row_attributes(r)
        if want != got:
            problems.append(
                f"row {r}: expected |{want.decode('cp437')}|\n"
                f"       got      |{got.decode('cp437')}|"
            )
        elif want_attributes != got_attributes:
            column = next(
                c for c in range(COLUMNS) if want_attributes[c] != got_attributes[c]
            )
            problems.append(
                f"row {r}: attribute {got_attributes[column]:02X} in column"
                f" {column + 1}, expected {want_attributes[column]:02X}"
            )
    return problems


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def check_screen(expected, snapshot, cursor=None, rows=range(1, ROWS + 1)):
    problems = differences(expected, snapshot, rows)
    if cursor is not None and snapshot.cursor != cursor:
        problems.append(f"cursor at {snapshot.cursor}, expected {cursor}")
    if problems:
        raise Failed(
            f"{snapshot.name} differs:\n"
            + "\n".join(problems)
            + "\nthe whole screen:\n"
            + snapshot.text()
        )


DOSBOX_CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine={machine}
memsize=4
[render]
frameskip=0
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
@echo off
mount c "{folder}"
c:
call STEPS.BAT
exit
"""


TOOLS = ("SNAP.COM", "KEYS.COM", "FAULT.COM", "VIDEO.COM", "HOLE.COM", "CLOBBER.COM")


class Run:
    """One run of the program in DOSBox, and what it left behind."""

    def __init__(self, options, case):
        self.options = options
        self.case = case
        self.folder = tempfile.mkdtemp(prefix=f"morvelin-dos-{case}-")
        self.exit_code = None
        self.snapshots = []
        self.timed_out = False
        self.others = []

    def another(self):
        """A further run for the same case, cleaned up with this one."""
        other = Run(self.options, self.case)
        self.others.append(other)
        return other

    def file(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def start(
        self,
        key_script=None,
        comspec="C:\\SNAP.COM",
        reader=None,
        faults=(),
        version=None,
        stdin=None,
        settings=(),
        video=None,
        memory=None,
        snapshot_first=False,
        machine="svga_s3",
        output=None,
        timeout=30,
    ):
        """Runs the program once; `reader` is the text of READTEMP.BAT,
        `settings` are environment entries set before COMSPEC, `video` the
        arguments of VIDEO.COM for the screen the program starts on,
        `memory` the paragraphs of the only free block DOS can load it in;
        `snapshot_first` takes a snapshot (`before`) just before it;
        `machine` the video adapter DOSBox emulates; `output` a file in C:\\
        that takes the program's standard output."""
        shutil.copy(self.options.program, os.path.join(self.folder, "MORVELIN.COM"))
        for tool in TOOLS:
            shutil.copy(os.path.join(self.options.tools, tool), self.folder)
        steps = ["@echo off"]
        if settings:
            steps.append("set COMSPEC=")
            steps.extend(f"set {entry}" for entry in settings)
        if comspec is not None:
            steps.append(f"set COMSPEC={comspec}")
        if reader is not None:
            if b"\r\n" not in reader:
                reader = reader.replace(b"\n", b"\r\n")
            self.file("READTEMP.BAT", reader)
        if key_script is not None:
            if len(key_script) > KEYS_CAPACITY:
                raise ValueError("the key script is longer than KEYS.COM takes")
            self.file("KEYS.BIN", key_script)
            steps.append("KEYS")
        for fault in faults:
            steps.append("FAULT " + " ".join(f"{n:X}" for n in fault))
        if video is not None:
            steps.append(f"VIDEO {video}")
        if version is not None:
            steps.append("VER SET %d %d" % version)
        if memory is not None:
            steps.append(f"HOLE {memory:X}")
        if snapshot_first:
            steps.append("SNAP")
        command = "MORVELIN"
        if stdin is not None:
            self.file("IN.TXT", stdin)
            command += " < IN.TXT"
        if output is not None:
            command += f" > {output}"
        steps.append(command)
        # A redirection opens its file even when the IF is false, so the
        # code is collected in a variable first.
        steps.extend(f"if errorlevel {code} set CODE={code}" for code in range(256))
        steps.append("echo %CODE% >EXIT.TXT")
        steps.append("SNAP")
        self.file("STEPS.BAT", "\r\n".join(steps).encode() + b"\r\n")
        self.timed_out = run_dosbox(
            self.options.dosbox, self.folder,
            DOSBOX_CONFIG.format(folder=self.folder, machine=machine), timeout,
            SDL_AUDIODRIVER="dummy")
        self._collect()
        if snapshot_first and self.snapshots:
            self.before = self.snapshots.pop(0)
        return self

    def _collect(self):
        names = sorted(
            n
            for n in os.listdir(self.folder)
            if n.upper().startswith("SNAP") and n.upper().endswith(".BIN")
        )
        for name in names:
            with open(os.path.join(self.folder, name), "rb") as f:
                self.snapshots.append(Snapshot(f.read(), name))
        exit_file = self.path("EXIT.TXT")
        if exit_file:
            with open(exit_file) as f:
                self.exit_code = int(f.read().split()[0])

    def path(self, name):
        """The host path of a file in C:\\ (DOSBox picks the case)."""
        for entry in os.listdir(self.folder):
            if entry.upper() == name.upper():
                return os.path.join(self.folder, entry)
        return None

    def hand_offs(self):
        """The snapshots taken by the interpreter, one per speech hand-off."""
        return [s for s in self.snapshots[:-1] if s.kind == "P"]

    def while_typing(self):
        """The snapshots that the key script asked for."""
        return [s for s in self.snapshots if s.kind == "K"]

    def final(self):
        check(not self.timed_out, "DOSBox did not finish: the program hung")
        check(self.snapshots, "no snapshot was taken")
        return self.snapshots[-1]

    def cleanup(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        for other in self.others:
            other.cleanup()


def final_screen():
    screen = ExpectedScreen(PLAIN)
    for text in (TOP_BORDER, TITLE_ROW, BOTTOM_BORDER, b""):
        screen.print(text, True)
    return screen


def check_normal_end(run, spoken):
    """A dialogue that ended with the quit phrase: exit code 0, the plain
    final screen, the banner, each phrase and the farewell spoken in turn
    and every speech file deleted."""
    final = run.final()
    check(run.exit_code == 0, f"exit code {run.exit_code}, expected 0")
    check_screen(final_screen(), final, cursor=(5, 1))
    check(final.cursor_shape[0] & 0x20 == 0, "the cursor is left hidden")
    check(
        final.ctrl_break_vector == run.hand_offs()[0].ctrl_break_vector,
        "INT 1Bh is not the one a child program gets",
    )
    check(
        final.ctrl_c_vector == run.hand_offs()[0].ctrl_c_vector,
        "INT 23h is not the parent's while a child program runs",
    )
    speeches = [s.speech for s in run.hand_offs()]
    want = [BANNER, *spoken, FAREWELL]
    check(
        speeches == [w + b"\r\n" for w in want],
        f"spoken {speeches!r}, expected {want!r}",
    )
    check(run.path("MORVELIN.TMP") is None, "MORVELIN.TMP is left behind")


CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


@case
def start_screen_and_quit(run):
    run.start(keys(b"Hello there", ENTER, b"a, b", ENTER, b"  I QUIT  ", ENTER))
    check_normal_end(run, [b"EREHT OLLEH", b"B ,A"])
    banner, hello, ab, farewell = run.hand_offs()
    # The banner is spoken with the box drawn and the rest still blank.
    check_screen(ExpectedScreen.start(), banner, cursor=(4, 1))
    check(banner.tail == TAIL, f"command tail {banner.tail!r}, expected {TAIL!r}")
    check(banner.video_mode == 3, f"video mode {banner.video_mode}")
    screen = ExpectedScreen.welcomed()
    screen.phrase(b"Hello there", b"EREHT OLLEH")
    check_screen(screen, hello, cursor=screen.cursor())
    # Row 4 blank, the welcome text on rows 5 to 9, row 10 empty, the prompt
    # on row 11 and the echo on row 12.
    layout = [hello.row(r).rstrip() for r in range(4, 13)]
    check(
        layout == [b"", *WELCOME, b"", PROMPT + b"Hello there", ECHO + b"EREHT OLLEH"],
        "the layout of rows 4 to 12",
    )
    screen.phrase(b"a, b", b"B ,A")
    check_screen(screen, ab, cursor=screen.cursor())
    screen.phrase(b"  I QUIT  ")
    check_screen(screen, farewell, cursor=screen.cursor())


@case
def quit_phrase_and_near_misses(run):
    typed = [b"I Quit.", b"I  QUIT", b"", b"   ", b"RACECAR", b"I QUIT\t"]
    script = b"".join(line(t) for t in typed[:-1]) + keys(b"I QUIT", TAB, ENTER)
    run.start(script)
    echoes = [b".TIUQ I", b"TIUQ  I", b"", b"", b"RACECAR"]
    check_normal_end(run, echoes)
    screen = ExpectedScreen.welcomed()
    for text, echo in zip(typed[:-1], echoes):
        screen.phrase(text, echo)
    screen.phrase(b"I QUIT  ")
    check_screen(screen, run.hand_offs()[-1], cursor=screen.cursor())


@case
def echo_shapes_and_scrolling(run):
    lengths = [76, 77, 255, 1, 2, 3, 4]
    phrases = [(bytes(range(65, 91)) * 10)[:n] for n in lengths]
    run.start(b"".join(line(p) for p in phrases) + QUIT)
    echoes = [p[::-1] for p in phrases]
    check_normal_end(run, echoes)
    screen = ExpectedScreen.welcomed()
    for snapshot, text, echo in zip(run.hand_offs()[1:], phrases, echoes):
        screen.phrase(text, echo)
        check_screen(screen, snapshot, cursor=screen.cursor())
    s76, s77, s255 = run.hand_offs()[1:4]
    # 76: prefix and echo fill row 12 exactly, the next output on row 13.
    check(s76.row(12) == ECHO + echoes[0], "the 76-character echo row")
    check(s76.cursor == (13, 1), f"after 76: cursor {s76.cursor}")
    # 77: the prefix alone, then the echo from column 1 of the next row.
    check(s77.row(16) == ECHO.ljust(80), "the 77-character prefix row")
    check(s77.row(17) == echoes[1].ljust(80), "the 77-character echo row")
    # 255: the prefix row, then rows of 80, 80, 80 and 15 characters.
    last = s255.cursor[0] - 1
    rows = [s255.row(r).rstrip() for r in range(last - 4, last + 1)]
    check(
        [len(r) for r in rows] == [3, 80, 80, 80, 15]
        and b"".join(rows[1:]) == echoes[2],
        "the 255-character echo rows",
    )
    # The title box never scrolls, in its own colours.
    for snapshot in run.hand_offs():
        check_screen(ExpectedScreen.start(), snapshot, rows=range(1, 4))


@case
def other_screen_modes_are_switched(run):
    # 40 x 25 colour, 80 x 50 (mode 3 with the 8 x 8 font), and 80 x 25 on
    # video page 1: the program switches to 80 x 25 on page 0 and draws the
    # same screens.
    for video in ("1", "3 8", "3 0 1"):
        attempt = run.another()
        attempt.start(line(b"Hi") + QUIT, video=video)
        check_normal_end(attempt, [b"IH"])
        banner, hi, _ = attempt.hand_offs()
        check(banner.video_mode == 3, f"video mode {banner.video_mode}")
        check_screen(ExpectedScreen.start(), banner, cursor=(4, 1))
        screen = ExpectedScreen.welcomed()
        screen.phrase(b"Hi", b"IH")
        check_screen(screen, hi, cursor=screen.cursor())
        for snapshot in attempt.snapshots:
            check(snapshot.rows == ROWS, f"{snapshot.rows} rows in {snapshot.name}")
            check(snapshot.page == 0, f"page {snapshot.page} shown in {snapshot.name}")


@case
def editing_keys(run):
    script = keys(
        b"abc", LEFT, LEFT, b"X", ENTER,  # overwrite: aXc
        b"abc", LEFT, LEFT, INS, b"X", ENTER,  # insert: aXbc
        b"abcd", HOME, DEL, END, BACKSPACE, ENTER,  # bc
        b"hello", ESC, b"bye", ENTER,  # bye
        b"ab", TAB, b"c", ENTER,  # ab, 6 blanks, c
        b"abc", GREY_LEFT, GREY_HOME, b"Z", RIGHT, b"Y", ENTER,  # ZbY
        b"xy", UP, DOWN, b"z", ENTER,  # xyz
    )
    run.start(script + QUIT)
    typed = [b"aXc", b"aXbc", b"bc", b"bye", b"ab      c", b"ZbY", b"xyz"]
    check_normal_end(run, [t.upper()[::-1] for t in typed])
    screen = ExpectedScreen.welcomed()
    for snapshot, text in zip(run.hand_offs()[1:], typed):
        screen.phrase(text, text.upper()[::-1])
        check_screen(screen, snapshot, cursor=screen.cursor())


UNDERLINE = (6, 7)  # overwrite mode
BLOCK = (0, 7)  # insert mode


@case
def the_line_while_it_is_edited(run):
    long_text = b"0123456789" * 9
    run.start(
        keys(b"hello", SNAPSHOT, HOME, SNAPSHOT, INS, b"XY", SNAPSHOT, ENTER)
        + keys(long_text, SNAPSHOT, HOME, SNAPSHOT, DEL, ENTER)
        + QUIT
    )
    check_normal_end(run, [b"OLLEHYX", long_text[1:][::-1]])
    typing = run.while_typing()
    check(len(typing) == 5, f"{len(typing)} snapshots while typing")

    def check_editing(before, snapshot, text, cursor, shape):
        shown = copy.deepcopy(before)
        shown.print(PROMPT + text)
        check_screen(shown, snapshot, cursor=cursor)
        check(snapshot.cursor_shape == shape, f"cursor shape {snapshot.cursor_shape}")

    screen = ExpectedScreen.welcomed()
    screen.print(b"", True)
    row = screen.row
    check_editing(screen, typing[0], b"hello", (row, 10), UNDERLINE)
    check_editing(screen, typing[1], b"hello", (row, 5), UNDERLINE)
    check_editing(screen, typing[2], b"XYhello", (row, 7), BLOCK)
    screen.print(PROMPT + b"XYhello", True)
    screen.print(ECHO)
    screen.print(b"OLLEHYX", True)
    screen.print(b"", True)
    # A line longer than the row wraps while it is edited; Home goes back
    # to its first row, and the next line starts in overwrite mode again.
    row = screen.row
    check_editing(screen, typing[3], long_text, (row + 1, 15), UNDERLINE)
    check_editing(screen, typing[4], long_text, (row, 5), UNDERLINE)
    # Enter on the line's first row: the echo follows its last row.
    screen.print(PROMPT + long_text[1:], True)
    screen.print(ECHO)
    screen.print(long_text[1:][::-1], True)
    screen.phrase(b"i quit")
    check_screen(screen, run.hand_offs()[-1], cursor=screen.cursor())


@case
def line_limit_of_255(run):
    run.start(keys(b"x" * 256, ENTER) + QUIT)
    check_normal_end(run, [b"X" * 255])


def check_break(run, typed):
    final = run.final()
    check(run.exit_code == 0, f"exit code {run.exit_code}, expected 0")
    check(len(run.hand_offs()) == 1, "only the banner is spoken")
    screen = ExpectedScreen.welcomed()
    screen.print(b"", True)
    screen.print(PROMPT + typed + BREAK)
    screen.line_end()
    screen.print(HIT_ANY_KEY)
    # The snapshot after the pause is taken only if the wait for a key
    # dropped the keys typed ahead and stopped at the pause.
    waiting = run.while_typing()
    check(len(waiting) == 1, "the keys typed ahead were not dropped")
    check_screen(screen, waiting[0], cursor=screen.cursor())
    screen.line_end()
    check_screen(screen, final, cursor=screen.cursor())


@case
def ctrl_c_at_the_prompt(run):
    # Keys typed ahead of the break are dropped; the key after the pause
    # ends the wait.
    run.start(keys(b"abc", CTRL_C, b"more", PAUSE, SNAPSHOT, b"x"))
    check_break(run, b"abc")


@case
def a_function_key_is_ignored_while_editing_and_ends_the_wait(run):
    attempt = run.another()
    attempt.start(keys(b"a", F1, b"b", ENTER) + QUIT)
    check_normal_end(attempt, [b"BA"])
    run.start(keys(b"abc", CTRL_C, b"more", PAUSE, SNAPSHOT, F1))
    check_break(run, b"abc")


@case
def ctrl_break_at_the_prompt(run):
    # As PC and XT BIOSes report it (INT 1Bh alone), as AT BIOSes do (INT
    # 1Bh and a key word 0000h: still one break), and the key word alone.
    for reported in ([CTRL_BREAK], [CTRL_BREAK, 0x0000], [0x0000]):
        attempt = run.another()
        attempt.start(keys(b"abc", *reported, b"more", PAUSE, SNAPSHOT, b"x"))
        check_break(attempt, b"abc")


@case
def speech_through_the_command_interpreter(run):
    # The default interpreter runs the reader script, which prints a line
    # and snapshots the screen; the program's output goes on below it.
    reader = b"@echo off\necho READING\nSNAP\n"
    run.start(line(b"Hi") + QUIT, comspec=None, reader=reader)
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    banner, hi, farewell = run.hand_offs()
    check(banner.speech == BANNER + b"\r\n", f"spoken {banner.speech!r}")
    check(hi.speech == b"IH\r\n", f"spoken {hi.speech!r}")
    screen = ExpectedScreen.start()
    screen.print(b"READING", True)
    check_screen(screen, banner, rows=range(1, 6))
    # The text window starts on row 5 whatever the script printed on row 4.
    check(hi.row(4) == b"READING".ljust(80), "row 4 keeps the script's line")
    check(hi.row(12).rstrip() == ECHO + b"IH", "the echo row")
    check(hi.row(13).rstrip() == b"READING", "the script's line after the echo")
    check_screen(final_screen(), run.final(), cursor=(5, 1))
    check(run.path("MORVELIN.TMP") is None, "MORVELIN.TMP is left behind")


@case
def interpreter_that_loses_the_stack(run):
    # CLOBBER.COM has DOS end it on a stack pointer of its own choosing and
    # leaves garbage in the high register halves: the program must find its
    # own stack and registers again and carry on.
    run.start(line(b"Hi") + keys(SNAPSHOT) + QUIT, comspec="C:\\CLOBBER.COM")
    final = run.final()
    check(run.exit_code == 0, f"exit code {run.exit_code}, expected 0")
    typing = run.while_typing()
    check(len(typing) == 1, "the program did not read keys after the interpreter")
    screen = ExpectedScreen.welcomed()
    screen.phrase(b"Hi", b"IH")
    screen.print(b"", True)
    screen.print(PROMPT)
    check_screen(screen, typing[0], cursor=screen.cursor())
    check_screen(final_screen(), final, cursor=(5, 1))
    check(run.path("MORVELIN.TMP") is None, "MORVELIN.TMP is left behind")


@case
def comspec_is_matched_whole(run):
    # Only an entry that begins with "COMSPEC=" names the interpreter.
    run.start(
        QUIT,
        settings=["XCOMSPEC=C:\\NOWHERE.COM", "COMSPECX=C:\\NOWHERE.COM"],
    )
    check_normal_end(run, [])


@case
def default_interpreter(run):
    # Without COMSPEC the interpreter is \COMMAND.COM on the current drive.
    shutil.copy(os.path.join(run.options.tools, "SNAP.COM"),
                os.path.join(run.folder, "COMMAND.COM"))
    run.start(QUIT, comspec="", settings=["OTHER=1"])
    check_normal_end(run, [])
    check(run.hand_offs()[0].tail == TAIL, "the command tail")


@case
def comspec_too_long_for_dos(run):
    # A COMSPEC that DOS could not start is a failure of the hand-off, not
    # a reason to run \COMMAND.COM instead.
    shutil.copy(os.path.join(run.options.tools, "SNAP.COM"),
                os.path.join(run.folder, "COMMAND.COM"))
    run.start(line(b"Hi") + QUIT, comspec="C:\\" + "A" * 130 + ".COM")
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    check_screen(final_screen(), run.final(), cursor=(5, 1))
    check(len(run.snapshots) == 1, "an interpreter was run")
    check(run.path("MORVELIN.TMP") is None, "MORVELIN.TMP is left behind")


@case
def missing_reader_script(run):
    run.start(line(b"Hi") + QUIT, comspec=None)
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    check_screen(final_screen(), run.final(), cursor=(5, 1))
    check(run.path("MORVELIN.TMP") is None, "MORVELIN.TMP is left behind")


@case
def shipped_reader_script(run):
    # The reader script as shipped runs silently and leaves the speech file
    # for the command a user adds at its end (here the snapshot tool).
    with open(READER_SCRIPT, "rb") as f:
        script = f.read()
    run.start(line(b"Hi") + QUIT, comspec=None, reader=script + b"SNAP\r\n")
    check_normal_end(run, [b"IH"])
    screen = ExpectedScreen.welcomed()
    screen.phrase(b"Hi", b"IH")
    check_screen(screen, run.hand_offs()[1], cursor=screen.cursor())


def notice_count(snapshot):
    return sum(snapshot.row(r) == NOTICE[0].ljust(80) for r in range(1, ROWS + 1))


def check_notices(run, notices):
    """The phrase "Hi" handed off with a fault: the next hand-off (the
    farewell) shows the echo followed by the notices, then the prompt."""
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    check_screen(final_screen(), run.final(), cursor=(5, 1))
    farewell = run.hand_offs()[-1]
    screen = ExpectedScreen.welcomed()
    screen.phrase(b"Hi", b"IH")
    for _ in range(notices):
        for text in NOTICE:
            screen.print(text, True)
    screen.phrase(b"i quit")
    check_screen(screen, farewell, cursor=screen.cursor())
    check(notice_count(farewell) == notices, "notice count")
    check(run.path("MORVELIN.TMP") is None, "MORVELIN.TMP is left behind")


# Faults in the phrase's hand-off only: the banner's call of the DOS function
# goes through (skip 1), the next one fails (count 1). Each case: the DOS
# function, the error it fails with, the notices shown, and the speech file
# the phrase's reader finds (None: there is none; NOT_RUN: no reader runs).
# Error 8000h is a write-protected disk as DOS reports it, through INT 24h:
# the program fails the call there rather than have the user asked "Abort,
# Retry, Fail?".
NOT_RUN = object()
FAULTS_WITH_NOTICES = {
    "create_denied": (0x3C, 0x05, 3, None),
    "create_with_no_free_handle": (0x3C, 0x04, 3, None),
    "create_on_a_write_protected_disk": (0x3C, 0x8000, 3, None),
    "disk_full": (0x40, 0x00, 1, b""),
    "exec_out_of_memory": (0x4B, 0x08, 1, NOT_RUN),
    "delete_refused": (0x41, 0x05, 1, b"IH\r\n"),
}


def fault_with_notices(function, error, notices, speech):
    def run_fault(run):
        run.start(line(b"Hi") + QUIT, faults=[(function, error, 1, 1)])
        check_notices(run, notices)
        hand_offs = run.hand_offs()
        if speech is NOT_RUN:
            check(len(hand_offs) == 2, "the reader ran for banner and farewell")
            return
        check(len(hand_offs) == 3, f"{len(hand_offs)} readers ran, expected 3")
        found = hand_offs[1].speech
        check(found == speech, f"the reader found {found!r}, expected {speech!r}")

    return run_fault


for fault_name, fault in FAULTS_WITH_NOTICES.items():
    CASES[fault_name] = fault_with_notices(*fault)


@case
def aborted_on_a_critical_error(run):
    # Where failing is not allowed, DOS ends the program on the critical
    # error; the Ctrl-Break vector must not be left pointing into it, and
    # the cursor must not be left hidden.
    run.start(line(b"Hi") + QUIT, faults=[(0x3C, 0xC000, 1, 1)], snapshot_first=True)
    final = run.final()
    check(len(run.hand_offs()) == 1, "the program went on after the abort")
    check(
        final.ctrl_break_vector == run.before.ctrl_break_vector,
        f"INT 1Bh is {final.ctrl_break_vector}, was {run.before.ctrl_break_vector}",
    )
    check(
        final.cursor_shape == run.before.cursor_shape,
        f"cursor shape {final.cursor_shape}, was {run.before.cursor_shape}",
    )


@case
def missing_interpreter(run):
    # Every hand-off shows one notice, and the speech file is deleted.
    run.start(line(b"Hi") + QUIT, comspec="C:\\NOWHERE.COM")
    final = run.final()
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    check_screen(final_screen(), final, cursor=(5, 1))
    check(run.path("MORVELIN.TMP") is None, "MORVELIN.TMP is left behind")
    check(len(run.snapshots) == 1, "nothing ran but the final snapshot")


@case
def reader_deletes_the_speech_file(run):
    reader = b"@echo off\ndel MORVELIN.TMP\n"
    run.start(line(b"Hi") + keys(PAUSE) + QUIT, comspec=None, reader=reader)
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    check_screen(final_screen(), run.final(), cursor=(5, 1))


@case
def directory_in_the_way(run):
    os.mkdir(os.path.join(run.folder, "MORVELIN.TMP"))
    run.start(QUIT)
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    banner = run.hand_offs()[0]
    check(notice_count(banner) == 2, "two notices before the reader runs")
    check_screen(final_screen(), run.final(), cursor=(5, 1))


@case
def redirected_input(run):
    run.start(stdin=b"Hello there\r\nsecond\nI Quit\r\n")
    check_normal_end(run, [b"EREHT OLLEH", b"DNOCES"])


@case
def redirected_input_line_ends_and_limit(run):
    # A lone CR ends a line too; a line over 255 bytes keeps its first 255.
    run.start(stdin=b"one\rtwo\n" + b"y" * 300 + b"\r\nI QUIT\r\n")
    check_normal_end(run, [b"ENO", b"OWT", b"Y" * 255])


def check_input_past_end(run, phrases):
    """The phrases read from the input, then its end: each phrase echoed and
    spoken, then the fatal end, with no wait for a key, the dialogue's
    screen left as it is and the cursor on it."""
    final = run.final()
    check(run.exit_code == 0, f"exit code {run.exit_code}")
    echoes = [p.upper()[::-1] for p in phrases]
    spoken = [s.speech for s in run.hand_offs()[1:]]
    check(
        spoken == [e + b"\r\n" for e in echoes],
        f"spoken {spoken!r}, expected {echoes!r}",
    )
    screen = ExpectedScreen.welcomed()
    for text, echo in zip(phrases, echoes):
        screen.phrase(text, echo)
    screen.print(b"", True)
    screen.print(PROMPT, True)
    # On the window's last row, the line end after the report scrolls it up.
    row = screen.row - 1 if screen.on_last_row() else screen.row
    report = final.row(row).rstrip()
    check(
        INPUT_PAST_END.match(report.decode("cp437")),
        f"row {row} holds no report of the input's end\n" + final.text(),
    )
    screen.print(report, True)
    check_screen(screen, final, cursor=screen.cursor())


# Input that ends before the quit phrase, and the phrases read from it. A last
# line without a line end is a line, whether the data ends after it or a
# Ctrl-Z does, the end-of-file mark of DOS text files (nothing after it is
# read). The 100 characters of the last case come after enough phrases to
# scroll the window: the line and its echo fill the last rows, and the
# report must still be on the screen.
LAST_LINE = b"Last-line-" * 10
INPUT_ENDINGS = {
    "redirected_input_ends": (b"Hello\r\n", [b"Hello"]),
    "ctrl_z_ends_redirected_input": (b"Hello\r\n\x1aI QUIT\r\n", [b"Hello"]),
    "ctrl_z_ends_the_last_line": (
        b"Hello\r\nWorld\x1aI QUIT\r\n",
        [b"Hello", b"World"],
    ),
    "last_line_without_line_end": (
        b"".join(b"Phrase %d\r\n" % n for n in range(1, 9)) + LAST_LINE,
        [b"Phrase %d" % n for n in range(1, 9)] + [LAST_LINE],
    ),
}


def input_ending(stdin, phrases):
    def run_input(run):
        run.start(stdin=stdin)
        check_input_past_end(run, phrases)

    return run_input


for ending_name, ending in INPUT_ENDINGS.items():
    CASES[ending_name] = input_ending(*ending)


@case
def quit_phrase_without_line_end(run):
    run.start(stdin=b"Hi\r\nI QUIT")
    check_normal_end(run, [b"IH"])


def screen_rows(snapshot):
    return [snapshot.row(r).rstrip() for r in range(1, ROWS + 1)]


def check_refused_start(run, message):
    """The program ended before it drew anything, `message` (None: nothing)
    alone on the screen."""
    final = run.final()
    check(len(run.snapshots) == 1, "the interpreter was run")
    rows = screen_rows(final)
    if message is None:
        check(
            all(b"Requires" not in r for r in rows) and TOP_BORDER not in rows,
            "the program printed something\n" + final.text(),
        )
        return
    check(
        rows.count(message) == 1 and TOP_BORDER not in rows,
        f"the message {message!r} alone\n" + final.text(),
    )
    check(final.cursor[1] == 1, "the message ends with a line end")


@case
def dos_2_00_is_refused(run):
    run.start(QUIT, version=(2, 0))
    check_refused_start(run, b"Requires DOS 2.10 or later")


@case
def dos_1_ends_silently(run):
    run.start(QUIT, version=(1, 0))
    check_refused_start(run, None)


@case
def loaded_into_too_little_memory(run):
    # DOS loads a .COM into any block that holds its file: one with no room
    # for the stack after it ends the program with a message and code 1.
    image = (0x100 + os.path.getsize(run.options.program) + 15) // 16
    run.start(QUIT, memory=image + 0x40)
    check(run.exit_code == 1, f"exit code {run.exit_code}, expected 1")
    check_refused_start(run, b"Not enough memory")


@case
def loaded_into_less_than_64_kib(run):
    # A block smaller than the segment but large enough: DOS starts the
    # stack at its end, and the program runs as usual.
    run.start(line(b"Hi") + QUIT, memory=0xC00)
    check_normal_end(run, [b"IH"])


@case
def monochrome_adapter_is_refused(run):
    # Its only text mode lies outside the colour screen's video memory: the
    # program would run on a screen that shows nothing.
    run.start(QUIT, machine="hercules", output="OUT.TXT")
    check(not run.timed_out, "DOSBox did not finish: the program hung")
    check(run.exit_code == 1, f"exit code {run.exit_code}, expected 1")
    output_file = run.path("OUT.TXT")
    output = open(output_file, "rb").read() if output_file else b""
    check(
        output == b"Requires a colour screen\r\n",
        f"standard output {output!r}",
    )


@case
def dos_2_10_runs(run):
    run.start(QUIT, version=(2, 10))
    check_normal_end(run, [])


def run_case(options, name):
    run = Run(options, name)
    began = time.monotonic()
    try:
        CASES[name](run)
        return name, True, f"{time.monotonic() - began:.1f} s", run
    except Failed as failure:
        return name, False, str(failure), run
    except Exception as error:  # a broken snapshot or case: report, go on
        return name, False, f"{type(error).__name__}: {error}", run
    finally:
        if not options.keep:
            run.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", help="MORVELIN.COM")
    parser.add_argument("--tools", help="folder of SNAP.COM, KEYS.COM, FAULT.COM")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--case", action="append", help="run these cases only")
    parser.add_argument("--list", action="store_true", help="list the cases")
    parser.add_argument("--keep", action="store_true", help="keep the folders")
    options = parser.parse_args()
    if options.list:
        print("\n".join(CASES))
        return 0
    if not options.program or not options.tools:
        parser.error("--program and --tools are needed")
    names = options.case or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        parser.error(f"no such case: {', '.join(unknown)}")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for name, passed, detail, run in pool.map(
            lambda n: run_case(options, n), names
        ):
            print(f"{'ok  ' if passed else 'FAIL'} {name}: " + detail.split("\n")[0])
            if not passed:
                failed += 1
                print(detail)
                if options.keep:
                    folders = [run.folder] + [o.folder for o in run.others]
                    print("     files in " + " ".join(folders))
    print(f"{len(names) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
