"""The program in a real terminal emulator besides tmux: xterm on a virtual
X display (Xvfb), typed to with xdotool, its window photographed (PNG) and
looked at pixel by pixel: the blue of a blank cell, the corner of the title
box, and the cursor, an underline in overwrite mode and a block once Ins is
pressed. The font is a fixed bitmap font and the geometry fixed, so every
cell has known pixels."""

import os
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (OPTIONS, WorkspaceTestCase, main,  # noqa: E402
                          wait_until)

TOOLS = {"Xvfb": "xvfb", "xterm": "xterm", "xdotool": "xdotool",
         "import": "imagemagick", "convert": "imagemagick"}
# The PC's colours, given to xterm as its palette; and a cursor colour of
# its own so the cursor can be told from the text.
BLUE = (0x00, 0x00, 0xAA)
LIGHT_GREY = (0xAA, 0xAA, 0xAA)
CURSOR = (0xFF, 0x00, 0x00)
BORDER = 2  # xterm's inner border, in pixels


def missing_tools():
    return [f"{tool} (Debian package {package})"
            for tool, package in TOOLS.items() if shutil.which(tool) is None]


class Picture:
    """A screenshot: width, height and RGB pixels."""

    def __init__(self, png):
        ppm = subprocess.run(["convert", png, "-depth", "8", "ppm:-"],
                             capture_output=True, check=True,
                             timeout=30).stdout
        fields = []
        at = 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        assert fields[0] == b"P6", fields
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = ppm[at + 1:]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])


class Cells:
    """Where a cell of the 80 x 25 screen is in the picture."""

    def __init__(self, picture):
        self.picture = picture
        self.width = (picture.width - 2 * BORDER) // 80
        self.height = (picture.height - 2 * BORDER) // 25

    def origin(self, row, column):
        return (BORDER + (column - 1) * self.width,
                BORDER + (row - 1) * self.height)

    def pixels(self, row, column, xs, ys):
        """The colours at fractions xs, ys (0 to 1) of a cell."""
        x0, y0 = self.origin(row, column)
        found = set()
        for fx in xs:
            for fy in ys:
                x = x0 + min(int(fx * self.width), self.width - 1)
                y = y0 + min(int(fy * self.height), self.height - 1)
                found.add(self.picture.at(x, y))
        return found

    def centre(self, row, column):
        x0, y0 = self.origin(row, column)
        return self.picture.at(x0 + self.width // 2, y0 + self.height // 2)


class XtermTest(WorkspaceTestCase):

    def setUp(self):
        missing = missing_tools()
        if missing:
            self.skipTest("needs " + ", ".join(missing))
        super().setUp()
        xterm = ["xterm", "-fn", "fixed", "-geometry", "80x25+0+0",
                 "-bw", "0", "-b", str(BORDER), "+sb", "-fg", "white",
                 "-bg", "black", "-cr", "#ff0000",
                 "-xrm", "XTerm*color4: #0000aa",
                 "-xrm", "XTerm*color7: #aaaaaa",
                 "-xrm", "XTerm*cursorBlink: false",
                 "-e", "sh", "-c", 'cd "$1" && exec "$2"', "sh", self.ws.cwd,
                 OPTIONS.binary]
        # With many servers starting and ending at once, xterm now and then
        # cannot open the display it is given and ends at once; it is then
        # given a new server.
        for attempt in range(3):
            server, self.display = self.start_display()
            self.env = self.ws.env(DISPLAY=self.display)
            errors = self.ws.path(f"xterm-{attempt}.err")
            with open(errors, "w") as error_file:
                self.xterm = subprocess.Popen(xterm, env=self.env,
                                              cwd=self.ws.cwd,
                                              stdout=subprocess.DEVNULL,
                                              stderr=error_file)
            self.addCleanup(self.stop, self.xterm)
            self.window = wait_until(
                lambda: self.find_window() or self.xterm.poll() is not None,
                20, "the xterm window")
            if self.window is not True:
                break
            self.stop(server)
        else:
            with open(errors) as error_file:
                self.fail(f"xterm could not open a display: "
                          f"{error_file.read().strip()}")
        # No window manager: the keyboard goes where the pointer is.
        self.xdotool("mousemove", "--window", self.window, "100", "100")

    def start_display(self):
        # Xvfb picks a free display number itself and writes it to the
        # pipe once it listens, so runs at once never share a display.
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "800x600x24", "-nolisten", "tcp"], pass_fds=(write_end,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.addCleanup(self.stop, server)
        with os.fdopen(read_end) as announced:
            ready, _, _ = select.select([announced], [], [], 20)
            number = announced.readline().strip() if ready else ""
        if not number.isdigit():
            self.fail("Xvfb did not start")
        return server, f":{number}"

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env,
                              capture_output=True, text=True,
                              timeout=20).stdout

    def find_window(self):
        found = self.xdotool("search", "--onlyvisible", "--pid",
                             str(self.xterm.pid)).split()
        return found[-1] if found else None

    def shot(self):
        """The window as a PNG, looked at; None while it cannot be taken
        (the window not yet shown)."""
        path = self.ws.path("screen.png")
        taken = subprocess.run(["import", "-window", self.window, path],
                               env=self.env, capture_output=True, timeout=30)
        if taken.returncode != 0:
            return None
        return Cells(Picture(path))

    def wait_for(self, condition, what, timeout=15):
        last = []

        def check():
            cells = self.shot()
            if cells is None:
                return None
            last[:] = [cells]
            return cells if condition(cells) else None
        return wait_until(check, timeout, what,
                          lambda: self.describe(last[0]) if last else "")

    @staticmethod
    def describe(cells):
        return (f"picture {cells.picture.width}x{cells.picture.height}, "
                f"cells {cells.width}x{cells.height}; centre of (10, 40) "
                f"{cells.centre(10, 40)}, of (1, 1) {cells.centre(1, 1)}, "
                f"of (11, 5) {cells.centre(11, 5)}")

    def test_start_screen_and_the_cursor_in_insert_mode(self):
        # Drawn in full once the cursor waits at the prompt: xterm may show
        # a frame while it is still taking in the program's output.
        def start_screen(cells):
            return (cells.centre(10, 40) == BLUE
                    and CURSOR in cells.pixels(11, 5, [0.5], [0.99])
                    and cells.centre(2, 4) in (BLUE, LIGHT_GREY)
                    and LIGHT_GREY in cells.pixels(2, 4, [i / 8 for i in
                                                          range(8)],
                                                   [i / 13 for i in
                                                    range(13)]))
        cells = self.wait_for(start_screen, "the start screen")
        self.assertEqual((cells.width, cells.height), (6, 13),
                         "the fixed font is 6 x 13")
        # A blank cell of the window is the PC's blue, to its edges.
        self.assertEqual(cells.pixels(15, 40, [0, 0.5, 0.99], [0, 0.5, 0.99]),
                         {BLUE})
        # The top-left corner of the box: a line from the middle to the
        # right edge and down to the bottom edge, nothing left of it or
        # above it.
        self.assertEqual(cells.pixels(1, 1, [0, 0.2], [0, 0.2]), {BLUE})
        right_edge = cells.pixels(1, 1, [0.99], [i / 13 for i in range(13)])
        bottom_edge = cells.pixels(1, 1, [i / 6 for i in range(6)], [0.99])
        self.assertIn(LIGHT_GREY, right_edge)
        self.assertIn(LIGHT_GREY, bottom_edge)
        # The line goes on through the next cells.
        self.assertIn(LIGHT_GREY, cells.pixels(1, 2, [0, 0.5, 0.99],
                                               [i / 13 for i in range(13)]))
        # Overwrite mode: an underline at the prompt, the cell's middle blue.
        cells = self.wait_for(
            lambda c: CURSOR in c.pixels(11, 5, [0.5], [0.99]),
            "the underline cursor")
        self.assertEqual(cells.centre(11, 5), BLUE)
        # Insert mode: a block, the cell's middle in the cursor's colour.
        self.xdotool("key", "Insert")
        cells = self.wait_for(lambda c: c.centre(11, 5) == CURSOR,
                              "the block cursor")
        self.assertEqual(cells.pixels(11, 5, [0.2, 0.5, 0.8], [0.2, 0.5, 0.8]),
                         {CURSOR})
        self.xdotool("type", "--delay", "20", "i quit")
        self.xdotool("key", "Return")
        self.assertEqual(self.xterm.wait(timeout=20), 0)


if __name__ == "__main__":
    main()
