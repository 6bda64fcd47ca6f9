"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe:
Chromium reads commands from its descriptor 3 and writes answers and events
to its descriptor 4, each one JSON message ended by a NUL byte. No web
socket, no package beyond Python's own.

Browser starts headless Chromium with a fresh profile; Browser.new_page()
opens a tab and gives a Page, whose send() runs a command in it and whose
events holds what the tab reported (console calls, exceptions).
"""

import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "lib"))
from owned_processes import die_with_parent  # noqa: E402

CHROMIUM = "/usr/bin/chromium"


def chromium_path():
    """The Chromium to drive, or None where there is none."""
    path = os.environ.get("MORVELIN_CHROMIUM", CHROMIUM)
    return path if os.access(path, os.X_OK) else None


class ProtocolError(Exception):
    pass



class Browser:
    def __init__(self, extra_flags=(), width=1280, height=800):
        self.profile = tempfile.mkdtemp(prefix="morvelin-chromium-")
        flags = [
            "--headless", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", f"--user-data-dir={self.profile}",
            "--remote-debugging-pipe", f"--window-size={width},{height}",
            *extra_flags
        ]
        # Chromium refuses to run as root inside its sandbox.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        to_chromium_read, self._to_chromium = os.pipe()
        self._from_chromium, from_chromium_write = os.pipe()
        # The child's descriptors 3 and 4 are set up after the fork, from
        # descriptors that stay open above them.
        def place_pipes():
            os.dup2(to_chromium_read, 3)
            os.dup2(from_chromium_write, 4)
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            die_with_parent([chromium_path() or CHROMIUM, *flags,
                             "about:blank"]),
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            pass_fds=(3, 4, to_chromium_read, from_chromium_write),
            preexec_fn=place_pipes, start_new_session=True)
        os.close(to_chromium_read)
        os.close(from_chromium_write)
        self._buffer = b""
        self._next_id = 0
        self._pending = []  # messages read while waiting for another
        self.pages = {}

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("Browser.close", timeout=5)
            except (ProtocolError, OSError):
                pass
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        for fd in (self._to_chromium, self._from_chromium):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def _write(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self._to_chromium, data)
            data = data[written:]

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError("no answer from Chromium in time")
            ready, _, _ = select.select([self._from_chromium], [], [], left)
            if not ready:
                continue
            chunk = os.read(self._from_chromium, 1 << 20)
            if not chunk:
                raise ProtocolError("Chromium has gone:\n" + self.output())
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def _dispatch(self, message):
        page = self.pages.get(message.get("sessionId"))
        if page is not None and "method" in message:
            page.events.append(message)

    def send(self, method, params=None, session=None, timeout=30):
        self._next_id += 1
        ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._write(message)
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == ident:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self._dispatch(answer)

    def pump(self, seconds=0.0):
        """Takes in the events that have arrived, waiting up to `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            ready, _, _ = select.select([self._from_chromium], [], [],
                                        max(0.0, deadline - time.monotonic()))
            if not ready and b"\0" not in self._buffer:
                return
            if ready:
                chunk = os.read(self._from_chromium, 1 << 20)
                if not chunk:
                    raise ProtocolError("Chromium has gone")
                self._buffer += chunk
            while b"\0" in self._buffer:
                message, self._buffer = self._buffer.split(b"\0", 1)
                self._dispatch(json.loads(message))
            if time.monotonic() >= deadline:
                return

    def new_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})
        attached = self.send("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True})
        page = Page(self, attached["sessionId"], target["targetId"])
        self.pages[page.session] = page
        for domain in ("Page", "Runtime", "Log"):
            page.send(f"{domain}.enable")
        return page


class Page:
    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target
        self.events = []

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, self.session, timeout)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression (a promise is awaited)."""
        result = self.send("Runtime.evaluate", {
            "expression": expression, "awaitPromise": True,
            "returnByValue": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details
            raise ProtocolError(f"{expression[:60]}...: {text}")
        return result["result"].get("value")

    def problems(self):
        """Console errors and uncaught exceptions the page has reported."""
        self.browser.pump()
        found = []
        for event in self.events:
            if event["method"] == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                found.append("uncaught: " + str(
                    details.get("exception", {}).get("description")
                    or details.get("text")))
            elif (event["method"] == "Runtime.consoleAPICalled"
                  and event["params"]["type"] in ("error", "assert")):
                found.append("console.error: " + " ".join(
                    str(a.get("value", a.get("description")))
                    for a in event["params"]["args"]))
            elif (event["method"] == "Log.entryAdded"
                  and event["params"]["entry"]["level"] == "error"):
                found.append("log: " + event["params"]["entry"]["text"])
        return found
