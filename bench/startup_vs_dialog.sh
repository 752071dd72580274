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
# The floor: a static program, built here from our first frame as captured
# in a first run, that writes those bytes in one call and waits for a key;
# nothing can reach the frame much faster. With strace there, the write
# calls up to our first frame are counted in one more run.
# Targets: our median at most 0.8 of dialog's and at most 1.3 of the floor's,
# our peak no larger than dialog's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/peer_pty.sh"
peer_setup startup "${1:-}"
runs=${RUNS:-30}
cc_bin=$(command -v cc || command -v gcc || true)
[ -n "$cc_bin" ] || { echo "a C compiler is missing (cc)" >&2; exit 2; }

python3 - "$bin" "$dialog_bin" "$runs" "$dir" "$cc_bin" "$(command -v strace || true)" <<'PY'
import os, select, signal, statistics, subprocess, sys, time

import peer_pty

ours, dialog, runs, home, cc, strace = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6]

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

def one_run(argv, marker, quit_keys, keep=None):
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
    if keep is not None:
        keep.append(seen[:seen.index(marker) + len(marker)])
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

def build_floor(frame):
    """A static program that writes frame in one call, then waits for a key."""
    source = os.path.join(home, "floor.c")
    program = os.path.join(home, "floor")
    with open(source, "w") as f:
        f.write("#include <unistd.h>\nstatic const char frame[] = {")
        f.write(",".join(str(b) for b in frame))
        f.write("};\nint main(void) { char c; write(1, frame, sizeof frame);"
                " return read(0, &c, 1) < 0; }\n")
    subprocess.run([cc, "-O2", "-static", "-o", program, source], check=True)
    return program

def write_calls(marker):
    """write(2) calls of ours up to and including the one that carries marker."""
    log = os.path.join(home, "writes.log")
    pid, master, _ = peer_pty.start([strace, "-f", "-qq", "-e", "trace=write", "-e", "signal=none",
                                     "-s", "65536", "-xx", "-o", log, ours], home)
    seen = b""
    deadline = time.perf_counter() + 20
    while marker not in seen and time.perf_counter() < deadline:
        seen += drain(master, 0.5)
    time.sleep(0.2)  # strace writes its line after the call returns
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(master)
    wanted = "".join(f"\\x{b:02x}" for b in marker)
    calls = 0
    with open(log) as f:
        for line in f:
            if " write(1," not in line:
                continue
            calls += 1
            if wanted in line:
                return calls
    return None

captured = []
one_run([ours], b"F1=Help", b"\x1b[1;3S", captured)
floor = build_floor(captured[0])
if strace:
    n = write_calls(b"F1=Help")
    print(f"write calls up to our first frame: {n}  (target at most 2)")
else:
    print("write calls not counted: strace is missing")

tools = {
    "tolvane": ([ours], b"F1=Help", b"\x1b[1;3S"),
    "dialog": ([dialog, "--msgbox", "hello", "8", "30"], b"hello", b"\r"),
    "floor": ([floor], b"F1=Help", b"\r"),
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
floor_ratio = statistics.median(times["tolvane"]) / statistics.median(times["floor"])
print(f"ratio tolvane/dialog: time {ratio:.2f} (target <= 0.8), peak memory {mem:.2f}  ({runs} runs each)")
print(f"ratio tolvane/floor:  time {floor_ratio:.2f} (target <= 1.3), the floor writing our "
      f"{len(captured[0])} bytes in one call")
PY
