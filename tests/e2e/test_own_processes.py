"""A test's own processes end with it, however it ends: a test process that
has the program running in a terminal (two tmux servers, the program, a
reader that never returns) is killed, and nothing it started stays."""

import json
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from morvelin_e2e import (OPTIONS, Workspace, Terminal, main,  # noqa: E402
                          start_screen_rows, wait_until)

# The test process: the program in a terminal, the phrase said and its
# reader held; it reports its processes and waits to be killed.
HELD_TEST = r"""
import json, os, sys, time
sys.path.insert(0, sys.argv[1])
import morvelin_e2e as e2e
e2e.OPTIONS.binary = sys.argv[2]
ws = e2e.Workspace()
open(ws.path("log", "release-1"), "w").close()  # the banner is spoken
term = e2e.Terminal(ws, [e2e.OPTIONS.binary], ws.env(reader="block"))
term.expect(e2e.start_screen_rows(), cursor=(11, 5))
term.type("held")
term.press("Enter")
e2e.wait_until(lambda: os.path.exists(ws.path("log", "waiting-2")), 10,
               "the reader to start")
servers = [int(server.run("display-message", "-p", "#{pid}"))
           for server in (term._inner, term._outer)]
report = {"program": term.program_pid(), "servers": servers,
          "sockets": [term._inner.socket, term._outer.socket],
          "cwd": ws.cwd}
with open(sys.argv[3] + ".part", "w") as f:
    json.dump(report, f)
os.rename(sys.argv[3] + ".part", sys.argv[3])
while True:
    time.sleep(60)
"""


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def processes_in(cwd):
    """Processes whose current directory is cwd (the program, the reader)."""
    found = []
    for name in os.listdir("/proc"):
        try:
            if name.isdigit() and os.readlink(f"/proc/{name}/cwd") == cwd:
                found.append(int(name))
        except OSError:
            continue
    return found


class TestProcessesEndWithTheTest(unittest.TestCase):

    def test_killed_test_leaves_nothing_running(self):
        for number in (signal.SIGKILL, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signal.Signals(number).name):
                ws = Workspace()
                self.addCleanup(ws.close)
                report_path = ws.path("report.json")
                test = subprocess.Popen(
                    [sys.executable, "-c", HELD_TEST,
                     os.path.dirname(os.path.abspath(__file__)),
                     OPTIONS.binary, report_path])
                try:
                    wait_until(lambda: os.path.exists(report_path)
                               or test.poll() is not None, 30,
                               "the test process to start the program")
                    self.assertIsNone(test.poll(), "the test process ended")
                    with open(report_path) as f:
                        report = json.load(f)
                    cwd = os.path.realpath(report["cwd"])
                    self.assertTrue(alive(report["program"]))
                    self.assertTrue(processes_in(cwd))
                finally:
                    test.send_signal(number)
                    test.wait(timeout=30)
                wait_until(lambda: not any(alive(pid) for pid in
                                           [report["program"],
                                            *report["servers"],
                                            *processes_in(cwd)]),
                           15, "the program and tmux to end",
                           lambda: f"still running: {processes_in(cwd)} "
                                   f"{[p for p in report['servers'] if alive(p)]}")
                # The watchdog removes the sockets after it has ended the
                # servers.
                wait_until(lambda: not any(os.path.exists(socket) for socket
                                           in report["sockets"]),
                           15, "the tmux sockets to be removed",
                           lambda: f"left: {report['sockets']}")


if __name__ == "__main__":
    main()
