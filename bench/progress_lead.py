"""The writer's progress against the device's own count, on a throttled
loop device. See progress_lead.sh."""
import os
import subprocess
import sys
import tempfile
import threading
import time

TARGET_SECONDS = 1.0


def skip(why):
    print(f"progress_lead: skipped: {why}")
    sys.exit(0)


class Throttle:
    """A cgroup that holds the writer to a write rate on one device."""

    def __init__(self, device, rate):
        st = os.stat(device)
        self.dev = f"{os.major(st.st_rdev)}:{os.minor(st.st_rdev)}"
        self.path = None
        v1 = "/sys/fs/cgroup/blkio"
        if os.path.exists(os.path.join(v1, "blkio.throttle.write_bps_device")):
            self.path = tempfile.mkdtemp(prefix="tolvane-lead-", dir=v1)
            self._write("blkio.throttle.write_bps_device", f"{self.dev} {rate}")
            self.kind = "cgroup v1 blkio.throttle.write_bps_device"
            return
        v2 = self._v2_root()
        if v2 is None:
            skip("neither a cgroup v1 blkio controller nor a cgroup v2 io controller here")
        try:
            with open(os.path.join(v2, "cgroup.subtree_control"), "w") as f:
                f.write("+io")
        except OSError:
            pass
        self.path = tempfile.mkdtemp(prefix="tolvane-lead-", dir=v2)
        if not os.path.exists(os.path.join(self.path, "io.max")):
            os.rmdir(self.path)
            self.path = None
            skip("the cgroup v2 io controller cannot be enabled here")
        self._write("io.max", f"{self.dev} wbps={rate}")
        self.kind = "cgroup v2 io.max"

    @staticmethod
    def _v2_root():
        with open("/proc/self/mounts") as mounts:
            for line in mounts:
                fields = line.split()
                if fields[2] == "cgroup2":
                    with open(os.path.join(fields[1], "cgroup.controllers")) as c:
                        if "io" in c.read().split():
                            return fields[1]
        return None

    def _write(self, name, text):
        with open(os.path.join(self.path, name), "w") as f:
            f.write(text + "\n")

    def enter(self):
        """Puts the calling process (the writer, before its exec) in."""
        with open(os.path.join(self.path, "cgroup.procs"), "w") as f:
            f.write(str(os.getpid()))

    def close(self):
        if self.path:
            os.rmdir(self.path)


def written_bytes(name):
    with open(f"/sys/block/{name}/stat") as f:
        return int(f.read().split()[6]) * 512


def measure(writer, image, size, loop, rate):
    name = os.path.basename(loop)
    throttle = Throttle(loop, rate)
    try:
        samples = []
        done = threading.Event()

        def sample():
            while not done.is_set():
                samples.append((time.monotonic(), written_bytes(name)))
                time.sleep(0.001)

        sampler = threading.Thread(target=sample)
        sampler.start()
        read_end, write_end = os.pipe()
        env = dict(os.environ, TOLVANE_REPORT_FD=str(write_end), DOS_DRIVE_A=loop)
        child = subprocess.Popen([writer, "-f", image, "-d", "A:", "-n"], env=env, pass_fds=(write_end,),
                                 preexec_fn=throttle.enter, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(write_end)
        reports, pending = [], b""
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while chunk := pipe.read(4096):
                now = time.monotonic()
                pending += chunk
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    reports.append((now, line.decode()))
        status = child.wait()
        done.set()
        sampler.join()
        if status != 0:
            print(child.stderr.read().decode(), file=sys.stderr)
            sys.exit(f"progress_lead: the writer failed with status {status}")
        base = samples[0][1]
        phase, worst, write_start, write_end_at = None, 0.0, None, None
        for at, line in reports:
            words = line.split()
            if words[0] == "phase":
                phase = words[1]
                if phase == "write":
                    write_start = at
            if phase == "write" and words[0] == "percent":
                shown = int(words[1]) * size // 100
                landed = next((t for t, b in samples if b - base >= shown), samples[-1][0])
                worst = max(worst, landed - at)
                write_end_at = at
        return throttle.kind, worst, write_end_at - write_start
    finally:
        throttle.close()


def main():
    if os.geteuid() != 0:
        skip("needs root for loop devices and cgroups")
    writer, size, rates = sys.argv[1], int(sys.argv[2]), [int(r) for r in sys.argv[3:]]
    with tempfile.TemporaryDirectory(prefix="tolvane-lead-") as work:
        image = os.path.join(work, "image.img")
        backing = os.path.join(work, "backing.img")
        with open(image, "wb") as f:
            f.write(os.urandom(size))
        for rate in rates:
            with open(backing, "wb") as f:
                f.truncate(size)
            try:
                loop = subprocess.check_output(["losetup", "--find", "--show", backing], text=True,
                                               stderr=subprocess.DEVNULL).strip()
            except (OSError, subprocess.CalledProcessError):
                skip("no loop device can be had here")
            try:
                kind, worst, seconds = measure(writer, image, size, loop, rate)
            finally:
                subprocess.run(["losetup", "--detach", loop], check=False)
            verdict = "met" if worst <= TARGET_SECONDS else "NOT met"
            print(f"{size} bytes to a loop device throttled to {rate / 1000:g} KB/s ({kind}): "
                  f"written in {seconds:.2f} s, progress at most {worst:.3f} s ahead of the device "
                  f"(target <= {TARGET_SECONDS:g} s): {verdict}")


if __name__ == "__main__":
    main()
