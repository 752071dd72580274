#!/usr/bin/env bash
# Idle cost, ours against Debian's dialog, each waiting in a pseudo-terminal
# of 80x25 with nothing happening: wake-ups and bytes written per 10 seconds.
#   bench/idle_vs_dialog.sh [path/to/tolvane-disk-utility]
# Ours waits on its main screen (the start-up dialogs closed with Esc);
# dialog --msgbox hello 8 30 waits for its OK. After a settling second the
# counters are read, then again 10 seconds later (SECONDS_IDLE to change):
#   wake-ups   voluntary context switches of the process (/proc/<pid>/status):
#              each time it slept in poll/select and was woken
#   syscalls   poll, select, pselect6 and ppoll calls, counted by strace -c
#              attached for a second window of the same length (when strace
#              is there; its stops would count as switches in the first)
#   bytes      what the terminal received, read off the pty's master side
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/peer_pty.sh"
peer_setup idle "${1:-}"
strace_bin=$(command -v strace || true)
seconds=${SECONDS_IDLE:-10}

python3 - "$bin" "$dialog_bin" "$seconds" "$dir" "$strace_bin" <<'PY'
import os, re, select, signal, subprocess, sys, time

import peer_pty

ours, dialog, seconds, home, strace = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5]

def switches(pid):
    return peer_pty.status_number(pid, "voluntary_ctxt_switches")

def read_for(fd, secs):
    got, until = 0, time.monotonic() + secs
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return got
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                got += len(os.read(fd, 65536))
            except OSError:
                return got

def wait_for(fd, marker, secs):
    seen, until = b"", time.monotonic() + secs
    while marker not in seen and time.monotonic() < until:
        r, _, _ = select.select([fd], [], [], 0.2)
        if r:
            seen += os.read(fd, 65536)
    return marker in seen

def one(argv, ready, settle_keys):
    pid, master, _ = peer_pty.start(argv, home)
    if not wait_for(master, ready, 20):
        os.kill(pid, signal.SIGKILL)
        raise SystemExit(f"{argv[0]}: no frame within 20 s")
    for keys in settle_keys:
        time.sleep(0.3)
        os.write(master, keys)
    read_for(master, 1.0)
    # First the counters alone (a tracer's stops would count as switches),
    # then the same length of time again under strace.
    before = switches(pid)
    written = read_for(master, seconds)
    woken = switches(pid) - before
    calls = None
    if strace:
        tracer = subprocess.Popen([strace, "-c", "-f", "-e", "trace=poll,ppoll,select,pselect6,epoll_wait",
                                   "-p", str(pid)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        time.sleep(0.3)
        read_for(master, seconds)
        tracer.send_signal(signal.SIGINT)
        report = tracer.communicate(timeout=10)[1]
        m = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?total$", report, re.M)
        calls = int(m.group(1)) if m else 0
    os.kill(pid, signal.SIGTERM)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    os.close(master)
    return woken, calls, written

rows = {
    "tolvane": one([ours], b"F1=Help", [b"\x1b", b"\x1b"]),
    "dialog": one([dialog, "--msgbox", "hello", "8", "30"], b"hello", []),
}
scale = 10.0 / seconds
for name, (woken, calls, written) in rows.items():
    c = "n/a" if calls is None else f"{calls * scale:.0f}"
    print(f"{name:8s} per 10 idle seconds: wake-ups {woken * scale:4.0f}   poll/select calls {c:>4s}"
          f"   bytes written {written * scale:6.0f}")
PY
