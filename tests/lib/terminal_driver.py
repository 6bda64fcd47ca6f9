"""A real terminal for the tests: tmux.

Tmux is one private tmux server on a socket of its own, owned by the test
(owned_processes: it ends with the test, however the test ends).
ObservedPane is a program in a detached pane of one server, read through a
second server whose pane is a read-only client of the first: tmux leaves
cells that were only erased out of a capture, colours and all, and the
observer's terminal, without back-colour erase, gets every cell drawn.
"""

import os
import shlex
import subprocess
import time

from owned_processes import (disown_tmux_server, end_tmux_server,
                             own_tmux_server)
from screen_cells import Screen, outside_problems, row_problems


def wait_until(condition, timeout, what, describe=None):
    """Polls condition() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    delay = 0.005
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            detail = f"\n{describe()}" if describe else ""
            raise AssertionError(
                f"timed out after {timeout} s waiting for {what}{detail}")
        time.sleep(delay)
        delay = min(delay * 2, 0.05)



class Tmux:
    """A private tmux server on its own socket, with its own configuration
    (by default only the status line switched off)."""

    def __init__(self, socket, config="set -g status off\n", env=None,
                 utf8=False):
        self.socket = socket
        self.env = env
        config_path = socket + ".conf"
        with open(config_path, "w") as out:
            out.write(config)
        self.base = ["tmux", *(["-u"] if utf8 else []), "-f", config_path,
                     "-S", socket]
        self.started = False

    def run(self, *args, check=True, timeout=20):
        """tmux's output; with check, an AssertionError when it fails."""
        result = subprocess.run(self.base + list(args), env=self.env,
                                capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)} failed: "
                                 f"{result.stderr.strip()}")
        return result.stdout

    def new_session(self, *args):
        """Starts the server with a detached session (new-session -d ARGS)
        and records it to be ended with the test."""
        self.run("new-session", "-d", *args)
        self.started = True
        pid = int(self.run("display-message", "-p", "#{pid}").strip())
        own_tmux_server(self.socket, pid)

    def wait_for(self, predicate, what, timeout=20.0):
        wait_until(predicate, timeout, what)

    def kill(self):
        """Ends the server and whatever still runs in its panes."""
        if not self.started:
            return
        self.started = False
        end_tmux_server(self.socket)
        disown_tmux_server(self.socket)


_INNER_CONF = """\
set -g default-terminal "xterm-256color"
set -g default-shell /bin/sh
set -g status off
set -g history-limit 100
"""
# The observer's terminal has no back-colour erase, so the attached client
# draws every erased cell as a blank in its colours, and capture-pane of
# the observer shows the background of every cell.
_OUTER_CONF = """\
set -g default-terminal "screen-256color"
set -g default-shell /bin/sh
set -g status off
"""


class ObservedPane:
    """A command in a width x height pane of a tmux server of its own,
    watched by an observer server's read-only client. The sockets are
    folder/NAME-in.sock and folder/NAME-out.sock; env is the environment
    of both servers (and so of the command)."""

    def __init__(self, folder, name, command, env, cwd, width=80, height=25,
                 raw_path=None):
        self.env = env
        self.width = width
        self.height = height
        self._inner = Tmux(os.path.join(folder, name + "-in.sock"),
                           _INNER_CONF, env, utf8=True)
        self._outer = Tmux(os.path.join(folder, name + "-out.sock"),
                           _OUTER_CONF, env, utf8=True)
        self.started = False
        try:
            self._inner.new_session("-s", "m", "-x", str(width), "-y",
                                    str(height), "-c", cwd, command)
            self.started = True
            attach = shlex.join(["env", "-u", "TMUX", *self._inner.base,
                                 "attach", "-r", "-t", "m"])
            self._outer.new_session("-s", "o", "-x", str(width), "-y",
                                    str(height), attach)
            wait_until(lambda: self._tmux(self._inner, "list-clients").strip(),
                       10, "the observer to attach")
            if raw_path:
                self._tmux(self._inner, "pipe-pane", "-t", "m", "-o",
                           f"cat >> {shlex.quote(raw_path)}")
        except BaseException:
            self.close()
            raise

    def _tmux(self, server, *args):
        return server.run(*args)

    def close(self):
        for server in (self._outer, self._inner):
            server.kill()

    # Typing

    def type(self, text):
        """Types text as it stands (UTF-8), no key names."""
        if not text:
            return
        self._tmux(self._inner, "send-keys", "-t", "m", "-l", "--", text)

    def send_bytes(self, data):
        """Sends raw bytes to the program, as one burst."""
        self._tmux(self._inner, "send-keys", "-t", "m", "-H",
                   *[f"{b:02x}" for b in data])

    def press(self, *keys):
        """Presses named keys: Enter, BSpace, DC, IC, Left, Home, C-c, ..."""
        self._tmux(self._inner, "send-keys", "-t", "m", *keys)

    # Reading

    def screen(self):
        capture = self._tmux(self._outer, "capture-pane", "-p", "-e", "-N",
                             "-t", "o")
        return Screen(capture, self.width, self.height)

    def resize(self, width, height):
        """Makes the program's terminal width x height (the observer's pane
        stays as it is)."""
        self._tmux(self._inner, "resize-window", "-t", "m", "-x", str(width),
                   "-y", str(height))

    def inner_text(self):
        """The program's terminal as plain text, at whatever size it is."""
        return self._tmux(self._inner, "capture-pane", "-p", "-t", "m")

    def wait_for_inner(self, condition, what, timeout=10):
        """Polls condition(text of the program's terminal); gives the text."""
        def check():
            text = self.inner_text()
            return text if condition(text) else None
        return wait_until(check, timeout, what, self.inner_text)

    def inner_cells(self):
        """The program's terminal cell by cell as tmux holds it, colours as
        they were sent (24-bit ones included)."""
        capture = self._tmux(self._inner, "capture-pane", "-p", "-e", "-N",
                             "-t", "m")
        return Screen(capture, self.width, self.height)

    def cursor(self):
        """(row, column) of the cursor, from 1."""
        x, y = self._tmux(self._inner, "display", "-p", "-t", "m",
                          "#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1

    def pane_modes(self):
        names = ["cursor_flag", "scroll_region_upper", "scroll_region_lower",
                 "alternate_on", "insert_flag"]
        values = self._tmux(self._inner, "display", "-p", "-t", "m",
                            " ".join("#{%s}" % n for n in names)).split()
        return dict(zip(names, values))

    def pane_tty(self):
        """The terminal device of the pane."""
        return self._tmux(self._inner, "display", "-p", "-t", "m",
                          "#{pane_tty}").strip()

    def describe(self):
        try:
            return (f"cursor at {self.cursor()}\n{self.screen().dump()}")
        except AssertionError as error:
            return f"(screen unreadable: {error})"

    def wait_for(self, condition, what, timeout=10):
        """Polls condition(screen) until it holds; gives the screen."""
        def check():
            screen = self.screen()
            return screen if condition(screen) else None
        return wait_until(check, timeout, what, self.describe)

    def wait_for_text(self, needle, timeout=10):
        return self.wait_for(lambda s: s.find(needle), repr(needle), timeout)

    def expect(self, rows, cursor=None, columns=80, outside=False,
               starts=None, timeout=10):
        """Waits until every row given as {row: (text, fg, bg)} is shown
        exactly (columns 1 to columns), every row given in starts as
        {row: text} begins with that text, the cursor is at (row, column) if
        given, and, with outside, nothing past the columns x 25 area is
        coloured. Fails with every difference and the screen."""
        last = []

        def check():
            screen = self.screen()
            problems = []
            for row, (text, fg, bg) in sorted(rows.items()):
                problems += row_problems(screen, row, text, fg, bg, columns)
            for row, text in sorted((starts or {}).items()):
                if not screen.text(row).startswith(text):
                    problems.append(f"row {row} is {screen.text(row)!r}, "
                                    f"wanted it to start with {text!r}")
            if outside:
                problems += outside_problems(screen, columns)
            if cursor is not None and self.cursor() != tuple(cursor):
                problems.append(f"cursor at {self.cursor()}, wanted {cursor}")
            last[:] = problems
            return screen if not problems else None

        return wait_until(check, timeout, "the expected screen",
                          lambda: "\n".join(last) + "\n" + self.describe())

