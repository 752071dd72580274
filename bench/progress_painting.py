"""Progress painting through the program beside the writer alone: the same
three images written and verified into the same image file, once by the
writer run alone and once by the program's Make Disks run in an 80x25
pseudo-terminal, which shows the progress line while the writer reports.
Prints both times, their ratio, and the bytes the program sent to the
terminal for one percent step."""
import os
import select
import shutil
import statistics
import subprocess
import sys
import time

import peer_pty

FLOPPY = 1474560
IMAGES = ["images/1.00/boot0001.img", "images/rootdisk.img", "images/rescue.img"]


def make_cd(cd):
    os.makedirs(os.path.join(cd, "images", "1.00"), exist_ok=True)
    os.makedirs(os.path.join(cd, "dos"), exist_ok=True)
    with open(os.path.join(cd, "images", "version"), "w") as f:
        f.write("1.00\n")
    with open(os.path.join(cd, "images", "1.00", "image.idx"), "w") as f:
        f.write("#\n0001; None; None; Acme CD\n")
    for n, name in enumerate(IMAGES):
        with open(os.path.join(cd, name), "wb") as f:
            f.write(bytes([n + 1]) * FLOPPY)
    # The CD's writer is a DOS program, as on the real CD: the program runs
    # its own writer, the one beside it, in its place.
    with open(os.path.join(cd, "dos", "rawrite.exe"), "wb") as f:
        f.write(b"MZ\x90\x00\x03\x00stand-in")


def writer_alone(writer, cd, target):
    env = dict(peer_pty.environment(os.path.dirname(cd)), DOS_DRIVE_A=target)
    start = time.perf_counter()
    for name in IMAGES:
        subprocess.run([writer, "-f", os.path.join(cd, name), "-d", "A:", "-n"], env=env, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


class Screen:
    def __init__(self, master):
        self.master = master
        self.seen = b""
        self.chunks = []

    def until(self, text, limit=60):
        end = time.perf_counter() + limit
        while text.encode() not in self.seen:
            left = end - time.perf_counter()
            if left <= 0:
                raise SystemExit(f"never saw {text!r}")
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                chunk = os.read(self.master, 65536)
                self.seen += chunk
                self.chunks.append(chunk)

    def send(self, keys):
        os.write(self.master, keys.encode())

    def to_boot_question(self):
        """From the introduction to the boot floppy's question: A and D, no cards, the first CD-ROM drive."""
        self.until("Welcome to the Tolvane")
        for keys, next_text in [("\r", "Select Your Drives"), ("a\td\r", "SCSI card?"), ("n", "ethernet card?"),
                                ("n", "Select CD-Rom Device"), ("\t\r", "'Tolvane Boot' disk")]:
            self.send(keys)
            self.until(next_text)


def through_program(program, home, target):
    env_before = peer_pty.environment
    peer_pty.environment = lambda h: dict(env_before(h), DOS_DRIVE_A=target)
    try:
        pid, master, _ = peer_pty.start([program], home)
    finally:
        peer_pty.environment = env_before
    s = Screen(master)
    s.to_boot_question()
    spent = 0.0
    for question_after in ["'Tolvane Root' disk", "'Tolvane Recovery' disk", None]:
        s.seen = b""
        s.chunks = []
        start = time.perf_counter()
        s.send("y")
        s.until("Disk Created Successfully")
        spent += time.perf_counter() - start
        s.send("\r")
        if question_after:
            s.until(question_after)
    os.kill(pid, 15)
    os.waitpid(pid, 0)
    os.close(master)
    return spent


# A writer that speaks the report channel and writes nothing: with steps it
# reports every percentage of both phases, without them only its end.
FAKE = """#!/bin/sh
echo "phase check" >&3
if [ "$STEPS" = 1 ]; then
  for phase in write verify; do
    echo "phase $phase" >&3
    i=0; while [ $i -le 100 ]; do echo "percent $i" >&3; i=$((i+1)); done
  done
fi
echo "end 0 done" >&3
"""


def bytes_for_one_floppy(home, steps):
    """The bytes the program sends from the Yes of the boot floppy to its box."""
    folder = os.path.join(home, f"fake-{steps}")
    os.makedirs(os.path.join(folder, "cd", "dos"))
    make_cd(os.path.join(folder, "cd"))
    fake = os.path.join(folder, "rawrite")
    with open(fake, "w") as f:
        f.write(FAKE)
    os.chmod(fake, 0o755)
    shutil.copy(fake, os.path.join(folder, "cd", "dos", "rawrite.exe"))
    shutil.copy(sys.argv[1], os.path.join(folder, "tolvane-disk-utility"))
    env_before = peer_pty.environment
    peer_pty.environment = lambda h: dict(env_before(h), STEPS=str(steps))
    try:
        pid, master, _ = peer_pty.start([os.path.join(folder, "tolvane-disk-utility")], folder)
    finally:
        peer_pty.environment = env_before
    s = Screen(master)
    s.to_boot_question()
    s.seen = b""
    s.send("y")
    s.until("Disk Created Successfully")
    s.until("OK")
    os.kill(pid, 15)
    os.waitpid(pid, 0)
    os.close(master)
    return len(s.seen)


def main():
    program, writer, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    home = os.environ["BENCH_DIR"]
    cd = os.path.join(home, "cd")
    make_cd(cd)
    own = os.path.join(home, "program")
    os.makedirs(own)
    shutil.copy(program, os.path.join(own, "tolvane-disk-utility"))
    shutil.copy(writer, os.path.join(own, "rawrite"))
    target = os.path.join(home, "floppy.img")
    alone, through = [], []
    for _ in range(rounds):
        alone.append(writer_alone(writer, cd, target))
        through.append(through_program(os.path.join(own, "tolvane-disk-utility"), home, target))
    a, p = statistics.median(alone), statistics.median(through)
    print(f"three floppies, writer alone:      {a * 1000:8.1f} ms (median of {rounds})")
    print(f"three floppies, through the program: {p * 1000:6.1f} ms (median of {rounds})")
    print(f"ratio program / writer alone:      {p / a:8.3f}")
    # The percent steps of a floppy write: the notice and the box cost the
    # same with and without them, so the difference is the steps' own.
    with_steps = statistics.median(bytes_for_one_floppy(home, 1) for _ in range(1))
    without = bytes_for_one_floppy(home, 0)
    print(f"bytes to the terminal per percent step: {(with_steps - without) / 202:.1f} "
          f"({with_steps} bytes with 202 steps, {without} without)")


main()
