"""Runs a command as a job of its own, the way an interactive shell with job
control does: in its own process group, which owns the terminal while it
runs. Only then does a stop signal really stop the program (a process group
whose parent shares it would be orphaned, and the system ignores stops
there). Waits through stops; exits with the command's status.

usage: job_control.py command [argument...]
"""

import os
import signal
import sys


def give_terminal_to(group):
    # Asked from outside the terminal's process group, this would stop us.
    previous = signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    try:
        os.tcsetpgrp(0, group)
    finally:
        signal.signal(signal.SIGTTOU, previous)


def main():
    command = sys.argv[1:]
    child = os.fork()
    if child == 0:
        os.setpgid(0, 0)
        give_terminal_to(os.getpgrp())
        os.execvp(command[0], command)
    try:
        os.setpgid(child, child)
    except OSError:
        pass  # the child did it first, or has already gone on to exec
    while True:
        _, status = os.waitpid(child, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            break
    give_terminal_to(os.getpgrp())
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status)
             else 128 + os.WTERMSIG(status))


if __name__ == "__main__":
    main()
