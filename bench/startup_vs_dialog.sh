#!/usr/bin/env bash
# Start-up to the first complete frame, ours against Debian's dialog, in one
# run: RUNS starts of each in a pseudo-terminal of 80x25, taken in turns.
#   bench/startup_vs_dialog.sh [path/to/tolvane-disk-utility]
# Ours: from the start until the status line "F1=Help" is written, then
# Alt+F4 (as xterm sends it), with Esc in between for the dialogs that
# start-up shows, until it has ended. dialog --msgbox hello 8 30:
# until its text is written (its last piece of the frame), then Enter.
# Peak memory is VmHWM of the running program, read just before it is told to
# end (wait4's ru_maxrss would count the forking Python interpreter too).
# Targets: our median no slower than dialog's, our peak no larger.
set -euo pipefail
bin=${1:-build/tolvane-disk-utility}
[ -x "$bin" ] || { echo "no program at $bin (build the target tolvane-disk-utility)" >&2; exit 2; }
dialog_bin=$(command -v dialog || true)
[ -n "$dialog_bin" ] || { echo "dialog is missing: apt-get install -y dialog" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 2; }
runs=${RUNS:-30}

dir=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-startup-XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/cd"

python3 - "$(realpath "$bin")" "$dialog_bin" "$runs" "$dir" <<'PY'
import fcntl, os, select, signal, statistics, struct, sys, termios, time

ours, dialog, runs, home = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin",
       "HOME": home, "DOS_DRIVE_D": os.path.join(home, "cd")}

def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0

def drain(fd, timeout):
    r, _, _ = select.select([fd], [], [], timeout)
    if not r:
        return b""
    try:
        return os.read(fd, 65536)
    except OSError:
        return b""

def one_run(argv, marker, quit_keys):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.login_tty(slave)
        os.chdir(home)
        os.execve(argv[0], argv, env)
    os.close(slave)
    seen = b""
    deadline = start + 20
    while marker not in seen:
        if time.perf_counter() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(master)
            raise SystemExit(f"{argv[0]}: no frame within 20 s")
        seen += drain(master, 0.5)
    frame_ms = (time.perf_counter() - start) * 1000
    peak = peak_kib(pid)
    # Ask it to end; a dialog that keeps the request to itself is closed
    # with Esc first, as a user would.
    ended = False
    for attempt in range(40):
        os.write(master, quit_keys if attempt % 2 == 0 else b"\x1b")
        until = time.perf_counter() + 0.2
        while time.perf_counter() < until:
            if os.waitpid(pid, os.WNOHANG)[0]:
                ended = True
                break
            drain(master, 0.02)
        if ended:
            break
    if not ended:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(master)
    return frame_ms, peak

tools = {
    "tolvane": ([ours], b"F1=Help", b"\x1b[1;3S"),
    "dialog": ([dialog, "--msgbox", "hello", "8", "30"], b"hello", b"\r"),
}
times = {k: [] for k in tools}
peaks = {k: [] for k in tools}
for _ in range(runs):
    for name, (argv, marker, keys) in tools.items():
        ms, kib = one_run(argv, marker, keys)
        times[name].append(ms)
        peaks[name].append(kib)

for name in tools:
    print(f"{name:8s} first frame median {statistics.median(times[name]):7.2f} ms"
          f"  (min {min(times[name]):.2f}, max {max(times[name]):.2f})"
          f"  peak RSS median {statistics.median(peaks[name]):.0f} KiB")
ratio = statistics.median(times["tolvane"]) / statistics.median(times["dialog"])
mem = statistics.median(peaks["tolvane"]) / statistics.median(peaks["dialog"])
print(f"ratio tolvane/dialog: time {ratio:.2f}, peak memory {mem:.2f}  ({runs} runs each)")
PY
