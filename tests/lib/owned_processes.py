"""Processes a test starts end with the test, however it ends.

A direct child is started as die_with_parent(command): the kernel kills it
when the test process dies. A tmux server leaves its parent (it forks away
from the client that starts it), so every server a test starts is recorded
with own_tmux_server(): on a normal exit, SIGTERM, SIGHUP or SIGINT the test
kills its servers and every process in their panes' sessions itself, and
against SIGKILL a watchdog (a detached process, out of reach of a kill of the
test's process tree) waits for the test process to go and does the same.

The records are files in RECORDS/<test pid> (RECORDS is per user), one per
server:
"<socket path>\\n<server pid> <server start time>\\n".
"""

import atexit
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RECORDS = os.path.join(tempfile.gettempdir(),
                       f"morvelin-test-processes-{os.getuid()}")


def die_with_parent(command):
    """The command run so that the kernel kills it (SIGKILL) when the thread
    that started it, the test, ends: through setpriv --pdeathsig, which
    sets that and execs the command, so that nothing of Python runs between
    fork and exec (the tests start processes from several threads)."""
    if shutil.which("setpriv") is None:
        return list(command)  # util-linux is in the packages CI installs
    return ["setpriv", "--pdeathsig", "KILL", "--", *command]


def _stat_field(pid, index):
    """A number from /proc/PID/stat, counted from the state (0), or None
    once the process is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[index])
    except (OSError, IndexError, ValueError):
        return None


def start_time(pid):
    """The process's start time in clock ticks since boot, or None once it
    is gone: a pid with another start time is another process."""
    return _stat_field(pid, 19)


def _session_of(pid):
    return _stat_field(pid, 3)


def kill_sessions(sessions):
    """SIGKILLs every process in these sessions."""
    if not sessions:
        return
    for name in os.listdir("/proc"):
        if name.isdigit() and _session_of(int(name)) in sessions:
            try:
                os.kill(int(name), signal.SIGKILL)
            except OSError:
                pass


def _pane_sessions(socket):
    try:
        out = subprocess.run(
            ["tmux", "-S", socket, "list-panes", "-a", "-F", "#{pane_pid}"],
            capture_output=True, text=True, timeout=5).stdout
    except (OSError, subprocess.SubprocessError):
        return set()
    sessions = set()
    for word in out.split():
        if word.isdigit():
            session = _session_of(int(word))
            if session is not None:
                sessions.add(session)
    return sessions


def end_tmux_server(socket, pid=None, started=None):
    """Ends a tmux server and everything in its panes' sessions."""
    sessions = _pane_sessions(socket)
    if pid is not None and started is not None and start_time(pid) == started:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    else:
        subprocess.run(["tmux", "-S", socket, "kill-server"],
                       capture_output=True, timeout=5, check=False)
    kill_sessions(sessions)
    try:
        os.unlink(socket)
    except OSError:
        pass


def end_recorded(folder):
    """Ends every server recorded in a test's folder and removes it."""
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        path = os.path.join(folder, name)
        try:
            with open(path) as f:
                socket, ids = f.read().splitlines()[:2]
            pid, started = (int(n) for n in ids.split())
        except (OSError, ValueError):
            continue
        end_tmux_server(socket, pid, started)
        try:
            os.unlink(path)
        except OSError:
            pass
    shutil.rmtree(folder, ignore_errors=True)


class _Owner:
    """The test process's own record of its servers."""

    def __init__(self):
        self.pid = os.getpid()
        self.folder = os.path.join(RECORDS, str(self.pid))
        self.servers = {}  # socket -> record file
        self.watchdog_started = False
        shutil.rmtree(self.folder, ignore_errors=True)  # an earlier pid's
        os.makedirs(self.folder, exist_ok=True)
        atexit.register(self.end_all)
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            try:
                if signal.getsignal(number) in (signal.SIG_DFL,
                                                signal.default_int_handler):
                    signal.signal(number, self._on_signal)
            except ValueError:
                pass  # not the main thread: the watchdog still covers it

    def _on_signal(self, number, frame):
        self.end_all()
        signal.signal(number, signal.SIG_DFL)
        os.kill(os.getpid(), number)

    def _start_watchdog(self):
        # Started through an intermediate process that ends at once, so the
        # watchdog is no descendant of the test.
        subprocess.run([sys.executable, "-B", os.path.abspath(__file__),
                        "--watch", str(self.pid), str(start_time(self.pid)),
                        self.folder],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, start_new_session=True,
                       check=True, timeout=20)
        self.watchdog_started = True

    def own(self, socket, pid):
        record = os.path.join(self.folder, f"{len(self.servers) + 1}")
        while os.path.exists(record):
            record += "x"
        with open(record, "w") as f:
            f.write(f"{socket}\n{pid} {start_time(pid)}\n")
        self.servers[socket] = record
        if not self.watchdog_started:
            self._start_watchdog()

    def disown(self, socket):
        record = self.servers.pop(socket, None)
        if record:
            try:
                os.unlink(record)
            except OSError:
                pass

    def end_all(self):
        if os.getpid() != self.pid:
            return  # a forked child has no servers of its own
        self.servers.clear()
        end_recorded(self.folder)


_owner = None


def own_tmux_server(socket, pid):
    """Records a server the test started, to be ended with the test."""
    global _owner
    if _owner is None or _owner.pid != os.getpid():
        _owner = _Owner()
    _owner.own(socket, pid)


def disown_tmux_server(socket):
    """Forgets a server the test has ended itself."""
    if _owner is not None and _owner.pid == os.getpid():
        _owner.disown(socket)


def _watch(pid, started, folder):
    if os.fork():
        os._exit(0)
    os.setsid()
    try:
        fd = os.pidfd_open(pid)
    except (AttributeError, OSError):
        fd = None
    if fd is not None and start_time(pid) == started:
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        poller.poll()
    else:
        while start_time(pid) == started:
            time.sleep(0.5)
    end_recorded(folder)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--watch":
        _watch(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    else:
        sys.exit(f"usage: {sys.argv[0]} --watch PID START-TIME FOLDER")
