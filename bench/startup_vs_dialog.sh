#!/usr/bin/env bash
# Start-up to the first complete frame, ours against Debian's dialog and a
# floor, in one run: RUNS starts of each in a pseudo-terminal of 80x25,
# taken in turns.
#   bench/startup_vs_dialog.sh [path/to/tolvane-disk-utility]
# Ours: from the start until the status line "F1=Help" is written, then
# Alt+F4 (as xterm sends it), with Esc in between for the dialogs that
# start-up shows, until it has ended. dialog --msgbox hello 8 30:
# until its text is written (its last piece of the frame), then Enter.
# Peak memory is VmHWM of the running program, read just before it is told to
# end (wait4's ru_maxrss would count the forking Python interpreter too).
#
# Two harnesses, since what the child does before its exec is counted in
# every figure and pulls every ratio towards 1:
#   fork   the interpreter forks, and the child (still the interpreter) sets
#          up the terminal, changes folder and converts the environment
#          before it execs; the floor is a static program with our first
#          frame built in, written in one call.
#   spawn  posix_spawn straight into the program (a new session that opens
#          the terminal), as a shell starts it; the floor is a static
#          program that reads our first frame from a file and writes it in
#          one call.
# "exec alone" is a static program that writes the marker and nothing
# else: what each harness adds to every figure.
# With strace there: the system calls from the exec to the first frame's
# write (ours and the floor's), the write calls up to it, and the page
# faults up to it (the program stopped at its first write); without strace
# those lines say so.
# Targets: our median at most 0.8 of dialog's and at most 1.3 of the floor's,
# our peak no larger than dialog's; at most 60 system calls and at most 60
# page faults over the floor's. The spawn harness is the one to hold the
# times to: the fork harness adds some 4 ms to every start, which no
# program can take away and which makes every ratio look closer to 1.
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

def build_static(name, source_text):
    source = os.path.join(home, name + ".c")
    program = os.path.join(home, name)
    with open(source, "w") as f:
        f.write(source_text)
    subprocess.run([cc, "-O2", "-static", "-o", program, source], check=True)
    return program

def build_floor(frame):
    """A static program that writes frame, built in, in one call, then waits for a key."""
    return build_static("floor", "#include <unistd.h>\nstatic const char frame[] = {"
                        + ",".join(str(b) for b in frame)
                        + "};\nint main(void) { char c; write(1, frame, sizeof frame);"
                        " return read(0, &c, 1) < 0; }\n")

def build_file_floor(frame):
    """A static program that reads frame from a file, writes it in one call, then waits for a key."""
    path = os.path.join(home, "frame.bin")
    with open(path, "wb") as f:
        f.write(frame)
    program = build_static("file-floor", "#include <fcntl.h>\n#include <unistd.h>\nstatic char frame[1 << 20];\n"
                           "int main(int argc, char **argv) { char c; int fd = open(argv[1], O_RDONLY);"
                           " ssize_t n = fd < 0 ? 0 : read(fd, frame, sizeof frame); if (n > 0) write(1, frame, n);"
                           " return read(0, &c, 1) < 0; }\n")
    return program, path

def build_exec_alone(marker):
    return build_static("exec-alone", "#include <unistd.h>\nint main(void) { char c; write(1, \""
                        + "".join(f"\\x{b:02x}" for b in marker) + "\", " + str(len(marker))
                        + "); return read(0, &c, 1) < 0; }\n")

def run_lean(argv, marker, quit_keys):
    """one_run through the spawn harness."""
    saved = peer_pty.start
    peer_pty.start = peer_pty.start_lean
    try:
        return one_run(argv, marker, quit_keys)
    finally:
        peer_pty.start = saved

def traced(argv, options, marker):
    """argv under strace with options in the spawn harness until marker is
    written (marker None: not waited for); the log, strace's pid, the master
    side and the traced program's pid."""
    log = os.path.join(home, "trace.log")
    pid, master, _ = peer_pty.start_lean([strace, "-qq", "-o", log] + options + argv, home)
    seen = b""
    deadline = time.perf_counter() + 20
    while marker is not None and marker not in seen and time.perf_counter() < deadline:
        seen += drain(master, 0.5)
    # strace forks a short-lived child of its own first: the traced one is
    # the child that runs argv[0].
    child = None
    comm = os.path.basename(argv[0])[:15]
    while child is None and time.perf_counter() < deadline:
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                for c in f.read().split():
                    with open(f"/proc/{c}/comm") as g:
                        if g.read().strip() == comm:
                            child = int(c)
        except OSError:
            pass
        if child is None:
            time.sleep(0.002)
    return log, pid, master, child

def end_traced(pid, master):
    time.sleep(0.2)  # strace writes its line after the call returns
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(master)

def calls_to_frame(argv, marker):
    """System calls from the exec to the write that carries marker, by name."""
    log, pid, master, _ = traced(argv, ["-f", "-s", "65536", "-xx", "-e", "signal=none"], marker)
    end_traced(pid, master)
    wanted = "".join(f"\\x{b:02x}" for b in marker)
    counts = {}
    started = False
    with open(log) as f:
        for line in f:
            name = line.split(None, 1)[1].split("(", 1)[0] if " " in line else ""
            if not started:
                started = name == "execve"
                continue
            if not name or name.startswith(("+++", "---", "<...")):
                continue
            counts[name] = counts.get(name, 0) + 1
            if name == "write" and wanted in line:
                return counts
    return None

def faults_to_first_write(argv):
    """Page faults (minor + major) of argv from its exec until it is stopped
    as it enters its first write, which is the frame for ours and the floor."""
    log, pid, master, child = traced(argv, ["-e", "trace=write", "-e", "signal=none",
                                            "-e", "inject=write:signal=SIGSTOP:when=1"], None)
    # Stopped at the write once strace has logged it (it is stopped earlier,
    # at its exec, too). The counts go on across the exec: what the forked
    # child did before it is in both figures alike.
    faults = None
    deadline = time.perf_counter() + 10
    while child is not None and faults is None and time.perf_counter() < deadline:
        try:
            with open(log) as f:
                written = "write(" in f.read()
            with open(f"/proc/{child}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            break
        if written and fields[0] in ("t", "T"):
            faults = int(fields[7]) + int(fields[9])  # minflt, majflt
        else:
            time.sleep(0.002)
    # Stopped, it would outlive strace and stay stopped for ever.
    if child is not None:
        try:
            os.kill(child, signal.SIGKILL)
        except OSError:
            pass
    end_traced(pid, master)
    return faults

os.chdir(home)
captured = []
one_run([ours], b"F1=Help", b"\x1b[1;3S", captured)
frame = captured[0]
floor = build_floor(frame)
file_floor, frame_file = build_file_floor(frame)
exec_alone = build_exec_alone(b"F1=Help")
if strace:
    n = write_calls(b"F1=Help")
    print(f"write calls up to our first frame: {n}  (target at most 2)")
    ours_calls = calls_to_frame([ours], b"F1=Help")
    floor_calls = calls_to_frame([file_floor, frame_file], b"F1=Help")
    if ours_calls and floor_calls:
        top = ", ".join(f"{k} {v}" for k, v in sorted(ours_calls.items(), key=lambda kv: -kv[1])[:6])
        print(f"system calls from exec to the first frame: ours {sum(ours_calls.values())} ({top}), "
              f"floor {sum(floor_calls.values())}  (target: ours at most 60)")
    ours_faults = faults_to_first_write([ours])
    floor_faults = faults_to_first_write([file_floor, frame_file])
    if ours_faults is not None and floor_faults is not None:
        print(f"page faults to the first frame: ours {ours_faults}, floor {floor_faults}, "
              f"difference {ours_faults - floor_faults}  (target at most 60)")
else:
    print("system calls, write calls and page faults not counted: strace is missing")

tools = {
    "tolvane": ([ours], b"F1=Help", b"\x1b[1;3S"),
    "dialog": ([dialog, "--msgbox", "hello", "8", "30"], b"hello", b"\r"),
}
floors = {
    "fork": {"floor": ([floor], b"F1=Help", b"\r"), "exec alone": ([exec_alone], b"F1=Help", b"\r")},
    "spawn": {"floor": ([file_floor, frame_file], b"F1=Help", b"\r"),
              "exec alone": ([exec_alone], b"F1=Help", b"\r")},
}
harnesses = {"fork": one_run, "spawn": run_lean}
times = {h: {} for h in harnesses}
peaks = {}
for _ in range(runs):
    for harness, run in harnesses.items():
        for name, (argv, marker, keys) in list(tools.items()) + list(floors[harness].items()):
            ms, kib = run(argv, marker, keys)
            times[harness].setdefault(name, []).append(ms)
            if harness == "spawn":
                peaks.setdefault(name, []).append(kib)

med = statistics.median
for harness in harnesses:
    print(f"-- {harness} harness")
    for name, values in times[harness].items():
        extra = f"  peak RSS median {med(peaks[name]):.0f} KiB" if harness == "spawn" and name in tools else ""
        print(f"{name:10s} first frame median {med(values):7.2f} ms  (min {min(values):.2f}, max {max(values):.2f}){extra}")
    t = times[harness]
    above = med(t["tolvane"]) - med(t["exec alone"])
    print(f"ratio tolvane/dialog: time {med(t['tolvane']) / med(t['dialog']):.2f}"
          f"   tolvane/floor: time {med(t['tolvane']) / med(t['floor']):.2f}"
          f"   above exec alone: tolvane {above:.2f} ms, floor {med(t['floor']) - med(t['exec alone']):.2f} ms")
mem = med(peaks["tolvane"]) / med(peaks["dialog"])
print(f"targets (spawn harness): tolvane/dialog <= 0.8, tolvane/floor <= 1.3; peak memory tolvane/dialog {mem:.2f} (<= 1)"
      f"  ({runs} runs each, the floor writing our {len(frame)} bytes in one call)")
PY
