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
source "$(dirname "${BASH_SOURCE[0]}")/peer_pty.sh"
peer_setup startup "${1:-}"
runs=${RUNS:-30}

python3 - "$bin" "$dialog_bin" "$runs" "$dir" <<'PY'
import os, select, signal, statistics, sys, time

import peer_pty

ours, dialog, runs, home = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]

def peak_kib(pid):
    return peer_pty.status_number(pid, "VmHWM")

def drain(fd, timeout):
    r, _, _ = select.select([fd], [], [], timeout)
    if not r:
        return b""
    try:
        return os.read(fd, 65536)
    except OSError:
        return b""

def one_run(argv, marker, quit_keys):
    pid, master, start = peer_pty.start(argv, home)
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
