#!/usr/bin/env bash
# How far the writer's progress runs ahead of what has reached the device, on
# a loop device throttled by a blkio cgroup (cgroup v1
# blkio.throttle.write_bps_device, else cgroup v2 io.max) at 60 KB/s and
# 300 KB/s: each percentage the writer reports is set beside the moment the
# device's own count of written sectors reached it. Target: at most 1 s
# ahead. Needs root, loop devices and one of the two controllers; skips with
# a message where they cannot be had.
#   bench/progress_lead.sh [WRITER]      (default: build/rawrite/rawrite)
#   RATES="60000 300000" IMAGE_BYTES=1474560 bench/progress_lead.sh
set -euo pipefail
writer=${1:-build/rawrite/rawrite}
[[ -x $writer ]] || { echo "progress_lead: no writer at $writer (give its path)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "progress_lead: python3 is missing" >&2; exit 2; }
exec python3 "$(dirname "${BASH_SOURCE[0]}")/progress_lead.py" "$(realpath "$writer")" \
    "${IMAGE_BYTES:-1474560}" ${RATES:-60000 300000}
