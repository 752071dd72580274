"""The pseudo-terminal side shared by the benchmarks that set our program
beside dialog: the same environment for both, a start in a fresh 80x25
pseudo-terminal, and figures read from /proc/<pid>/status."""
import fcntl
import os
import struct
import termios
import time


def environment(home):
    return {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin",
            "HOME": home, "DOS_DRIVE_D": os.path.join(home, "cd")}


def status_number(pid, field):
    """The number on the line "field:" of /proc/<pid>/status, 0 when there is none."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def start(argv, home):
    """argv in a new pseudo-terminal of 80x25, working in home: its pid, the
    master side, and time.perf_counter() just before the fork."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    started = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.login_tty(slave)
            os.chdir(home)
            os.execve(argv[0], argv, environment(home))
        finally:
            os._exit(127)  # never back into the parent's code
    os.close(slave)
    return pid, master, started


def start_lean(argv, home):
    """argv in a new pseudo-terminal of 80x25 as a shell would start it:
    spawned directly (a new session that takes the terminal as its own),
    nothing of this interpreter running in the child before the exec; it
    works in the caller's folder, which the caller sets to home once. Its
    pid, the master side, and time.perf_counter() just before the spawn."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    name = os.ttyname(slave)
    actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
    started = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, environment(home), file_actions=actions, setsid=True)
    os.close(slave)
    return pid, master, started
