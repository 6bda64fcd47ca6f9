"""The web page in headless Chromium, driven over the DevTools protocol: the
screen read from the document (#screen, its rows and each cell's computed
colours), keys sent as the browser's key events, the speech captured where
the page schedules it on the audio graph. The start screen is compared cell
for cell with the POSIX build's in a real terminal (tmux).

usage: test_web.py MORVELIN --speak MORVELIN-SPEAK --page DIR
                   --faults-page DIR [unittest arguments]

Skips, saying why, where Chromium, Emscripten (no --page) or tmux is
missing.
"""

import base64
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import unittest
import urllib.request
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import cdp  # noqa: E402
import morvelin_e2e as e2e  # noqa: E402
from terminal_driver import ObservedPane  # noqa: E402
from morvelin_e2e import (BLUE, BREAK, HIT_ANY_KEY, LIGHT_GREY,  # noqa: E402
                          NOTICE, PROMPT, WELCOME, Cell, Terminal,
                          WorkspaceTestCase, echo_of, echo_rows,
                          final_screen_rows, start_screen_rows, typed_rows,
                          wait_until, window_rows)


class Programs:
    posix = None
    speak = None
    page = None
    faults_page = None


PROGRAMS = Programs()

# The PC's colours by number, as the page must show them.
PC_COLOURS = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00),
    (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA),
    (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55),
    (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
    (0xFF, 0xFF, 0xFF),
]


def terminal_colour(css):
    """A computed CSS colour as the terminal numbers the PC's colours (red
    and blue trade places); the text itself where it is none of the 16."""
    match = re.fullmatch(r"rgba?\((\d+), (\d+), (\d+)(?:, 1)?\)", css)
    rgb = tuple(int(v) for v in match.groups()) if match else None
    if rgb not in PC_COLOURS:
        return css
    pc = PC_COLOURS.index(rgb)
    return (pc & 0b1010) | ((pc & 1) << 2) | ((pc & 4) >> 2)


# What the tests watch in the page, installed before its own scripts run:
# every buffer of samples scheduled on the audio graph, and the audio clock
# each time the screen changes.
RECORDER = r"""
(() => {
  const record = { scheduled: [], changes: [], context: null };
  window.__record = record;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when, ...rest) {
    record.context = this.context;
    const data = this.buffer.getChannelData(0);
    record.scheduled.push({
      when: when || this.context.currentTime, rate: this.buffer.sampleRate,
      samples: Array.from(data, (v) => Math.round(v * 128 + 128)),
      wall: performance.now(),
    });
    return start.call(this, when, ...rest);
  };
  document.addEventListener("DOMContentLoaded", () => {
    const screen = document.getElementById("screen");
    new MutationObserver(() => {
      const prompts = [...screen.children]
          .filter((row) => row.textContent.startsWith(":-) ")).length;
      record.changes.push({
        prompts, wall: performance.now(),
        audio: record.context ? record.context.currentTime : null,
      });
    }).observe(screen, { subtree: true, childList: true, characterData: true });
  });
})();
"""

READ_SCREEN = r"""
[...document.getElementById("screen").children].map((row) => ({
  text: row.textContent,
  cells: [...row.children].map((cell) => {
    const style = getComputedStyle(cell);
    return [cell.textContent, style.color, style.backgroundColor];
  }),
}))
"""

READ_CURSOR = r"""
(() => {
  const cursor = document.getElementById("cursor");
  const first = document.getElementById("screen").children[0].children[0];
  const cell = first.getBoundingClientRect();
  const at = cursor.getBoundingClientRect();
  const shape = ["underline", "block", "hidden"]
      .find((name) => cursor.classList.contains(name));
  return {
    shape,
    // The underline sits in the cell's lowest eighth.
    row: Math.floor((at.top - cell.top + 0.5) / cell.height) + 1,
    column: Math.round((at.left - cell.left) / cell.width) + 1,
    blinks: getComputedStyle(cursor).animationName,
    cell: [cell.left, cell.top, cell.width, cell.height],
    box: [at.left, at.top, at.width, at.height],
    ratio: window.devicePixelRatio,
  };
})()
"""

# Keys as the browser reports them: (key, code, Windows key code).
NAMED = {
    "Enter": ("Enter", "Enter", 13), "BSpace": ("Backspace", "Backspace", 8),
    "DC": ("Delete", "Delete", 46), "IC": ("Insert", "Insert", 45),
    "Left": ("ArrowLeft", "ArrowLeft", 37),
    "Right": ("ArrowRight", "ArrowRight", 39),
    "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
    "Home": ("Home", "Home", 36), "End": ("End", "End", 35),
    "Escape": ("Escape", "Escape", 27), "Tab": ("Tab", "Tab", 9),
    "Pause": ("Pause", "Pause", 19), "F5": ("F5", "F5", 116),
}


class Server:
    """The page's folder served on 127.0.0.1 by the server ./start uses."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            cdp.die_with_parent([
                sys.executable,
                os.path.join(HERE, "..", "..", "platform", "web", "serve.py"),
                folder]),
            stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        if not re.fullmatch(r"http://127\.0\.0\.1:\d+/", self.url):
            self.close()
            raise AssertionError(f"serve.py printed {self.url!r}")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


class WebPage:
    """One tab with the page, the program started by a key."""

    def __init__(self, browser, url):
        self.browser = browser
        self.url = url
        self.page = browser.new_page()
        self.page.send("Page.addScriptToEvaluateOnNewDocument",
                       {"source": RECORDER})
        self.page.send("Network.enable")
        self.requests = []

    def open(self, query=""):
        self.page.send("Page.navigate", {"url": self.url + query})
        self.wait_state("gate")

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.page.target})

    def evaluate(self, expression):
        return self.page.evaluate(expression)

    def state(self):
        return self.evaluate("window.morvelin && window.morvelin.state")

    def wait_state(self, state, timeout=10):
        wait_until(lambda: self.state() == state, timeout,
                   f"the page in state {state!r}", self.describe)

    def status(self):
        return self.evaluate("document.getElementById('status').textContent")

    # Keys

    def _key(self, key, code, vk, text=None, modifiers=0):
        event = {"key": key, "code": code, "windowsVirtualKeyCode": vk,
                 "modifiers": modifiers}
        down = dict(event, type="keyDown")
        if text is not None:
            down["text"] = text
        self.page.send("Input.dispatchKeyEvent", down)
        self.page.send("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def type(self, text):
        for character in text:
            code = (f"Key{character.upper()}" if character.isascii()
                    and character.isalpha() else "")
            self._key(character, code, 0, text=character)

    def press(self, *names):
        for name in names:
            if name.startswith("C-"):
                letter = name[2:]
                self._key(letter, f"Key{letter.upper()}", ord(letter.upper()),
                          modifiers=2)
            else:
                self._key(*NAMED[name])

    def paste(self, text):
        """The text put on the clipboard and pasted with Ctrl-V."""
        self.page.send("Browser.grantPermissions", {
            "origin": self.url.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.evaluate(f"navigator.clipboard.writeText({text!r})")
        self.page.send("Input.dispatchKeyEvent", {
            "type": "keyDown", "key": "v", "code": "KeyV",
            "windowsVirtualKeyCode": 86, "modifiers": 2,
            "commands": ["paste"]})
        self.page.send("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": "v", "code": "KeyV",
            "windowsVirtualKeyCode": 86, "modifiers": 2})

    def start(self):
        """Opens the page and starts the program with a key; waits for the
        start screen."""
        self.open()
        self.assertStatus("Press a key or click to start")
        self.press("Enter")
        self.expect(start_screen_rows(), cursor=(11, 5))

    def assertStatus(self, text):
        wait_until(lambda: self.status() == text, 10,
                   f"the line under the screen to be {text!r}",
                   lambda: repr(self.status()))

    # Reading

    def screen(self):
        rows = self.evaluate(READ_SCREEN)
        screen = e2e.Screen("", 80, 25)
        if len(rows) != 25:
            raise AssertionError(f"#screen has {len(rows)} rows")
        for r, row in enumerate(rows):
            if len(row["cells"]) != 80 or len(row["text"]) != 80:
                raise AssertionError(f"row {r + 1} has {len(row['cells'])} "
                                     f"cells, text {row['text']!r}")
            for c, (ch, fg, bg) in enumerate(row["cells"]):
                screen.rows[r][c] = Cell(ch, terminal_colour(fg),
                                         terminal_colour(bg))
        return screen

    def cursor_state(self):
        return self.evaluate(READ_CURSOR)

    def cursor(self):
        state = self.cursor_state()
        return state["row"], state["column"]

    def describe(self):
        try:
            return (f"state {self.state()}, status {self.status()!r}, cursor "
                    f"{self.cursor_state()}\n{self.screen().dump()}")
        except (cdp.ProtocolError, AssertionError) as error:
            return f"(page unreadable: {error})"

    def expect(self, rows, cursor=None, timeout=10):
        """Waits until every row given as {row: (text, fg, bg)} is shown and
        the cursor is at (row, column) if given: the terminal driver's
        check, run on this page's screen, cursor and description."""
        return ObservedPane.expect(self, rows, cursor=cursor, timeout=timeout)

    def beeps(self):
        return self.evaluate("window.morvelin.beeps")

    def record(self):
        return self.evaluate("({scheduled: window.__record.scheduled.length,"
                             " changes: window.__record.changes})")

    def scheduled(self, first=0):
        return self.evaluate(f"window.__record.scheduled.slice({first})")

    def problems(self):
        return self.page.problems()


def png_pixels(data):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, line = line[0], bytearray(line[1:])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (
                    up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3])
                     for x in range(width)])
        previous = line
    return width, height, rows


def wav_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[36:40] == b"data"
    return list(data[44:44 + struct.unpack("<I", data[40:44])[0]])


def skip_reason():
    if cdp.chromium_path() is None:
        return "chromium is not installed (/usr/bin/chromium)"
    if not PROGRAMS.page:
        return "emscripten is not installed: the page was not built"
    return None


class WebTestCase(WorkspaceTestCase):
    page_folder = "page"

    @classmethod
    def setUpClass(cls):
        reason = skip_reason()
        if reason:
            raise unittest.SkipTest(reason)
        folder = getattr(PROGRAMS, cls.page_folder)
        cls.server = Server(folder)
        cls.browser = cdp.Browser(
            ["--autoplay-policy=no-user-gesture-required"])

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def setUp(self):
        super().setUp()
        self.web = WebPage(self.browser, self.server.url)
        self.addCleanup(self.web.close)
        self.allowed_problems = []
        self.addCleanup(self.assertNoPageProblems)

    def assertNoPageProblems(self):
        problems = [p for p in self.web.problems()
                    if not any(a in p for a in self.allowed_problems)]
        self.assertEqual(problems, [], "console errors or uncaught exceptions")

    def say(self, lines, typed, echo, cut_short=False, on_the_line=""):
        """Types a phrase and Enter; checks the echo and the next prompt.
        With cut_short, Ctrl-C stops the speech once the echo is shown.
        on_the_line: what the line already holds."""
        self.web.type(typed)
        lines[-1:] = typed_rows(on_the_line + typed)
        lines += echo_rows(echo)
        self.web.press("Enter")
        if cut_short:
            self.web.expect(window_rows(lines + [""]))
            self.web.press("C-c")
        lines += ["", PROMPT]
        self.web.expect(window_rows(lines), timeout=20)


class StartScreenTest(WebTestCase):

    def test_the_start_screen_equals_the_terminal_builds_cell_for_cell(self):
        if shutil.which("tmux") is None:
            self.skipTest("tmux is not installed")
        term = Terminal(self.ws, [PROGRAMS.posix], self.ws.env())
        self.addCleanup(term.close)
        posix = term.expect(start_screen_rows(), cursor=(11, 5))
        self.web.start()
        web = self.web.screen()
        found = []
        for row in range(1, 26):
            for col in range(1, 81):
                p, w = posix.cell(row, col), web.cell(row, col)
                if (p.ch, p.bg) != (w.ch, w.bg) or (
                        p.ch != " " and p.fg != w.fg):
                    found.append(f"row {row} col {col}: {w!r} in the page, "
                                 f"{p!r} in the terminal")
        self.assertEqual(found[:5], [])
        self.assertEqual(self.web.cursor(), term.cursor())
        cursor = self.web.cursor_state()
        self.assertEqual((cursor["shape"], cursor["blinks"]),
                         ("underline", "blink"))

    def test_without_javascript_the_page_says_so_in_one_line(self):
        self.web.page.send("Emulation.setScriptExecutionDisabled",
                           {"value": True})
        self.web.page.send("Page.navigate", {"url": self.web.url})
        wait_until(lambda: "JavaScript" in self.web.evaluate(
            "document.body ? document.body.innerText : ''"), 10,
            "the line for a browser without JavaScript")
        text = self.web.evaluate("document.body.innerText").strip()
        self.assertEqual(len(text.splitlines()), 1, text)

    def test_the_page_loads_nothing_from_outside_its_folder(self):
        self.web.start()
        self.web.browser.pump()
        urls = [e["params"]["request"]["url"] for e in self.web.page.events
                if e["method"] == "Network.requestWillBeSent"]
        self.assertTrue(urls)
        outside = [u for u in urls if not u.startswith(self.web.url)]
        self.assertEqual(outside, [])

    def test_an_uncaught_error_is_shown_on_one_line(self):
        self.allowed_problems = ["planted fault"]
        self.web.start()
        self.web.evaluate("setTimeout(() => { throw new Error("
                          "'planted fault'); }, 0), 1")
        self.web.assertStatus("MORVELIN has stopped: Uncaught Error: "
                              "planted fault")
        self.assertEqual(self.web.state(), "failed")


class DialogueTest(WebTestCase):

    def test_phrases_editor_keys_a_long_line_and_the_quit_phrase(self):
        web = self.web
        web.start()
        lines = WELCOME + ["", PROMPT]
        with self.subTest("the cursor: underline, a block in insert mode"):
            for keys, shape in ((("IC",), "block"), (("IC",), "underline"),
                                (("IC", "Enter"), "underline")):
                web.press(*keys)
                wait_until(lambda: web.cursor_state()["shape"] == shape, 5,
                           f"the cursor as {shape}", web.describe)
            lines[-1:] = typed_rows("")
            lines += echo_rows("") + ["", PROMPT]
            web.expect(window_rows(lines), timeout=15)
        self.say(lines, "Hello there", "EREHT OLLEH")
        # (name, keys: text or key names, the line typed, its echo)
        cases = [
            ("Ins inserts, Home goes to the start",
             ["abcdef", ("Home", "IC"), "XY"], "XYabcdef", "FEDCBAYX"),
            ("Backspace and Del",
             ["abcdef", ("Left", "Left", "BSpace", "Home", "DC")], "bcef",
              "FECB"),
            ("Left, Right and End",
             ["abcdef", ("Left", "Left", "Left"), "X", ("Right",), "Y",
              ("Home", "End"), "Z"], "abcXeYZ", "ZYEXCBA"),
            ("Tab", ["ab", ("Tab",), "c"], "ab      c", "C      BA"),
            ("Esc erases the line", ["abc", ("Escape",), "xy"], "xy", "YX"),
            ("Ctrl-A, Ctrl-E, Ctrl-B, Ctrl-F, Ctrl-D",
             ["abcd", ("C-a", "C-f", "C-d", "C-e", "C-b"), "X"], "acX",
             "XCA"),
            ("Ctrl-U erases the line", ["abc", ("C-u",), "z"], "z", "Z"),
            ("Ctrl-L redraws and types nothing", ["ab", ("C-l",), "c"],
             "abc", "CBA"),
            ("\u00e9 is CP437's 0x82", ["caf\u00e9"], "caf\u00e9",
             "\u00e9FAC"),
            ("CP437's other characters", ["\u00bd \u2591 \u00c7"],
             "\u00bd \u2591 \u00c7", "\u00c7 \u2591 \u00bd"),
        ]
        for name, keys, shown, echo in cases:
            with self.subTest(name):
                for key in keys:
                    if isinstance(key, str):
                        web.type(key)
                    else:
                        web.press(*key)
                web.expect(window_rows(lines[:-1] + typed_rows(shown)))
                web.press("Enter")
                lines[-1:] = typed_rows(shown)
                lines += echo_rows(echo) + ["", PROMPT]
                web.expect(window_rows(lines))

        with self.subTest("a character past CP437 is refused with a beep"):
            beeps = web.beeps()
            web.type("a\u20acb")
            wait_until(lambda: web.beeps() == beeps + 1, 5, "one beep")
            web.press("Enter")
            lines[-1:] = typed_rows("ab")
            lines += echo_rows("BA") + ["", PROMPT]
            web.expect(window_rows(lines))

        with self.subTest("a long line wraps"):
            long_line = "".join(str(i % 10) for i in range(130))
            self.say(lines, long_line, long_line[::-1], cut_short=True)

        with self.subTest("255 characters, then a beep for the 256th"):
            beeps = web.beeps()
            full = "x" * 255
            web.type(full + "y")
            wait_until(lambda: web.beeps() == beeps + 1, 5, "one beep")
            web.expect(window_rows(lines[:-1] + typed_rows(full)))
            web.press("BSpace")
            self.say(lines, "", full[:-1].upper(), cut_short=True,
                     on_the_line=full[:-1])

        web.type("i quit")
        web.press("Enter")
        web.expect(final_screen_rows(), timeout=15)
        web.assertStatus("Press a key to run again")
        self.assertEqual(web.state(), "ended")
        self.assertEqual(web.cursor_state()["shape"], "hidden")

        with self.subTest("run again"):
            web.press("Enter")
            web.expect(start_screen_rows(), cursor=(11, 5), timeout=15)
            self.assertEqual(web.evaluate("window.morvelin.runs"), 2)
            self.assertEqual(web.status(), "")
            self.say(WELCOME + ["", PROMPT], "again", "NIAGA")

    def test_break_at_the_prompt_then_any_key(self):
        for key in ("C-c", "Pause"):
            with self.subTest(key):
                web = self.web
                web.start()
                web.type("abc")
                web.press(key)
                lines = WELCOME + ["", PROMPT + "abc" + BREAK, HIT_ANY_KEY]
                web.expect(window_rows(lines))
                self.assertEqual(web.state(), "running")
                web.type("q")
                web.assertStatus("Press a key to run again")
                web.expect(window_rows(lines))

    def test_a_paste_types_its_text_as_keys(self):
        web = self.web
        web.start()
        web.paste("pasted\ttext\nsecond")
        lines = WELCOME + ["", PROMPT]
        lines[-1:] = typed_rows("pasted  text")
        lines += echo_rows("TXET  DETSAP") + ["", PROMPT + "second"]
        web.expect(window_rows(lines))

    def test_browser_shortcuts_are_left_to_the_browser(self):
        web = self.web
        web.start()
        shortcuts = [("t", True), ("w", True), ("r", True), ("F5", False),
                     ("F11", False), ("F12", False)]
        for key, ctrl in shortcuts:
            with self.subTest(key):
                taken = web.evaluate(
                    f"(() => {{ const e = new KeyboardEvent('keydown', "
                    f"{{key: {key!r}, ctrlKey: {str(ctrl).lower()}, "
                    f"cancelable: true, bubbles: true}}); "
                    f"document.dispatchEvent(e); return e.defaultPrevented; "
                    f"}})()")
                self.assertFalse(taken)
        web.type("x")
        web.expect({11: (PROMPT + "x", LIGHT_GREY, BLUE)})

    def test_the_screen_in_a_screenshot(self):
        web = self.web
        web.start()
        cursor = web.cursor_state()
        left, top, width, height = cursor["cell"]
        ratio = cursor["ratio"]

        def pixel(rows, x, y):
            return rows[int(y * ratio)][int(x * ratio)]

        def cursor_seen():
            shot = web.page.send("Page.captureScreenshot", {"format": "png"})
            _, _, rows = png_pixels(base64.b64decode(shot["data"]))
            x, y = cursor["box"][0], cursor["box"][1]
            under = pixel(rows, x + cursor["box"][2] / 2,
                          y + cursor["box"][3] / 2)
            return rows if under == PC_COLOURS[7] else None

        rows = wait_until(cursor_seen, 5, "the cursor in a screenshot")
        # A blank cell of the window, in the middle: all blue.
        self.assertEqual(pixel(rows, left + width * 40.5, top + height * 20.5),
                         PC_COLOURS[1])
        # The box's top left corner: its lines light grey, right of and
        # below the corner, reaching the next cells without a gap.
        corner_x = corner_y = None
        for dy in range(int(height * ratio)):
            for dx in range(int(width * ratio)):
                if rows[int(top * ratio) + dy][int(left * ratio) + dx] == \
                        PC_COLOURS[7]:
                    corner_x, corner_y = dx, dy
                    break
            if corner_x is not None:
                break
        self.assertIsNotNone(corner_x, "no line in the box's corner cell")
        x0, y0 = int(left * ratio), int(top * ratio)
        line_y = y0 + corner_y
        self.assertTrue(all(
            rows[line_y][x] != PC_COLOURS[1]
            for x in range(x0 + corner_x + 2, x0 + int(3 * width * ratio))),
            "the top line has a gap")
        line_x = x0 + corner_x
        self.assertTrue(all(
            rows[y][line_x] != PC_COLOURS[1]
            for y in range(line_y + 2, y0 + int(2.5 * height * ratio))),
            "the left line has a gap")

    def test_the_screen_keeps_its_shape_in_any_window(self):
        web = self.web
        web.start()
        shapes = []
        for width, height in ((1280, 800), (800, 900), (1920, 600)):
            web.page.send("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1,
                "mobile": False})
            wait_until(lambda: web.evaluate("innerWidth") == width, 5,
                       "the window resized")
            frame = "(() => { const r = document.getElementById('screen')" \
                ".getBoundingClientRect(); return [r.left, r.top, r.right," \
                " r.bottom]; })()"
            wait_until(lambda: web.evaluate(frame)[2] <= width and
                       web.evaluate(frame)[3] <= height, 5,
                       f"the screen inside {width} x {height}",
                       lambda: repr(web.evaluate(frame)))
            left, top, right, bottom = web.evaluate(frame)
            self.assertGreaterEqual(min(left, top), 0)
            # It fills the window's width or its height.
            self.assertGreater(max((right - left) / width,
                                   (bottom - top) / height), 0.85)
            cell = web.cursor_state()["cell"]
            shapes.append(cell[3] / cell[2])
        self.assertLess(max(shapes) - min(shapes), 0.15, shapes)


class SpeechTest(WebTestCase):

    def test_the_samples_are_the_engines_and_the_prompt_waits_for_them(self):
        web = self.web
        web.start()
        phrase = "Speak to me"
        before = web.record()
        web.type(phrase)
        web.press("Enter")
        lines = WELCOME + ["", PROMPT]
        lines[-1:] = typed_rows(phrase)
        lines += echo_rows(echo_of(phrase)) + ["", PROMPT]
        web.expect(window_rows(lines), timeout=20)
        scheduled = web.scheduled(before["scheduled"])
        text = self.ws.path("phrase.txt")
        with open(text, "wb") as f:
            f.write(echo_of(phrase).encode("cp437") + b"\r\n")
        wav = self.ws.path("phrase.wav")
        subprocess.run([PROGRAMS.speak, text, "--wav", wav], check=True)
        played = [s for piece in scheduled for s in piece["samples"]]
        self.assertEqual(played, wav_samples(wav))
        self.assertTrue(all(p["rate"] == 11025 for p in scheduled))
        for earlier, later in zip(scheduled, scheduled[1:]):
            self.assertAlmostEqual(
                later["when"],
                earlier["when"] + len(earlier["samples"]) / earlier["rate"],
                delta=1e-6, msg="a gap or an overlap between two pieces")
        end = scheduled[-1]["when"] + len(scheduled[-1]["samples"]) / 11025
        changes = web.record()["changes"]
        prompt = next(c for c in changes
                      if c["wall"] > scheduled[0]["wall"]
                      and c["prompts"] > before["changes"][-1]["prompts"])
        self.assertGreaterEqual(prompt["audio"], end - 0.003,
                                "the prompt came before the speech ended")

    def test_ctrl_c_during_speech_stops_it_and_the_dialogue_goes_on(self):
        web = self.web
        web.start()
        before = web.record()["scheduled"]
        phrase = "a rather long phrase that takes some seconds to say aloud"
        web.type(phrase)
        web.press("Enter")
        wait_until(lambda: web.record()["scheduled"] > before, 5,
                   "the speech to start")
        started = web.scheduled(before)[0]["wall"]
        web.press("C-c")
        text = self.ws.path("phrase.txt")
        with open(text, "wb") as f:
            f.write(echo_of(phrase).encode("cp437") + b"\r\n")
        wav = self.ws.path("phrase.wav")
        subprocess.run([PROGRAMS.speak, text, "--wav", wav], check=True)
        self.assertGreater(len(wav_samples(wav)) / 11025, 3,
                           "the phrase is too short to be cut short")
        lines = WELCOME + ["", PROMPT]
        lines[-1:] = typed_rows(phrase)
        lines += echo_rows(echo_of(phrase)) + ["", PROMPT]
        web.expect(window_rows(lines), timeout=3)
        prompt_at = web.record()["changes"][-1]["wall"]
        self.assertLess(prompt_at - started, 2000,
                        "the prompt waited for the whole speech")
        # Ctrl-C at the next prompt is Break again, not a stop of speech.
        web.press("C-c")
        lines[-1] = PROMPT + BREAK
        web.expect(window_rows(lines + [HIT_ANY_KEY]))

    def test_the_browser_voice_is_asked_for_with_voice_browser(self):
        # (the browser's voices, what speaks, what the browser voice said)
        cases = [
            ("[{name: 'a voice'}]", "the browser",
             ["morvelin two point five, keldorway", "\u00e9CBA"]),
            ("[]", "the engine", []),
        ]
        for voices, speaker, spoken in cases:
            with self.subTest(speaker):
                web = self.web
                web.open("?voice=browser")
                web.evaluate(
                    f"speechSynthesis.getVoices = () => {voices};"
                    " window.__spoken = []; speechSynthesis.speak = (u) => {"
                    " window.__spoken.push(u.text);"
                    " setTimeout(() => u.onend(), 10); }, 1")
                web.press("Enter")
                web.expect(start_screen_rows(), cursor=(11, 5))
                self.say(WELCOME + ["", PROMPT], "abc\u00e9", "\u00e9CBA")
                self.assertEqual(web.evaluate("window.__spoken"), spoken)
                self.assertEqual(web.record()["scheduled"] > 0, not spoken)


class FaultsTest(WebTestCase):
    page_folder = "faults_page"

    def test_the_notice_from_a_failing_file_system(self):
        web = self.web
        web.start()
        self.assertEqual(
            self.web.evaluate("typeof window.morvelin.failNext"), "function")
        lines = WELCOME + ["", PROMPT]
        # A file that could not be made cannot be written or closed either:
        # three notices.
        notices = {"create": 3, "write": 1, "close": 1, "reader": 1,
                   "delete": 1}
        for operation, count in notices.items():
            with self.subTest(operation):
                self.assertTrue(web.evaluate(
                    f"window.morvelin.failNext({operation!r})"))
                web.type(operation)
                web.press("Enter")
                lines[-1:] = typed_rows(operation)
                lines += echo_rows(echo_of(operation))
                shown = lines + NOTICE * count + ["", PROMPT]
                web.expect(window_rows(shown))
                lines = shown
                self.say(lines, "fine", "ENIF")

    def test_the_users_page_has_no_failing_file_system(self):
        if not PROGRAMS.page:
            self.skipTest("no users' page")
        server = Server(PROGRAMS.page)
        self.addCleanup(server.close)
        users = WebPage(self.browser, server.url)
        self.addCleanup(users.close)
        users.open()
        self.assertEqual(users.evaluate("typeof window.morvelin.failNext"),
                         "undefined")
        with open(os.path.join(PROGRAMS.page, "morvelin.wasm"), "rb") as f:
            self.assertNotIn(b"morvelin_fail_next", f.read())


class StartTest(unittest.TestCase):
    """./start --web as a user runs it: it builds, prints the address on a
    line of its own, serves the page there and ends at Ctrl-C."""

    def test_start_web_serves_the_page_until_ctrl_c(self):
        if not PROGRAMS.page or shutil.which("emcc") is None:
            self.skipTest("emscripten is not installed")
        start = os.path.join(HERE, "..", "..", "start")
        process = subprocess.Popen(cdp.die_with_parent(["sh", start, "--web"]),
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True,
                                   start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and os.killpg(
            process.pid, signal.SIGKILL))
        line = process.stdout.readline()
        self.assertRegex(line, r"^http://127\.0\.0\.1:\d+/\n$")
        url = line.strip()
        with urllib.request.urlopen(url, timeout=10) as answer:
            self.assertIn(b'<div id="screen"', answer.read())
        with urllib.request.urlopen(url + "morvelin.wasm",
                                    timeout=10) as answer:
            self.assertEqual(answer.headers["Content-Type"],
                             "application/wasm")
        os.killpg(process.pid, signal.SIGINT)
        self.assertEqual(process.wait(timeout=10), 0)
        process.stdout.close()

    def test_a_bad_port_is_refused(self):
        start = os.path.join(HERE, "..", "..", "start")
        for arguments in (["--port", "x"], ["--port"], ["--bogus", "1"]):
            with self.subTest(arguments):
                result = subprocess.run(["sh", start, "--web", *arguments],
                                        capture_output=True, text=True,
                                        timeout=30)
                self.assertEqual(result.returncode, 2)
                self.assertRegex(result.stderr, r"^start: ")


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    PROGRAMS.posix = os.path.realpath(args.pop(0))
    e2e.OPTIONS.binary = PROGRAMS.posix
    while args[:1] and args[0] in ("--speak", "--page", "--faults-page"):
        setattr(PROGRAMS, args[0][2:].replace("-", "_"),
                os.path.realpath(args[1]))
        del args[:2]
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
