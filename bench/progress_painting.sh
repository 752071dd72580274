#!/usr/bin/env bash
# Progress painting costs the user nothing: three floppies written and
# verified into an image file by the writer alone and through the program's
# Make Disks run with its progress line, in one run, and the bytes the
# program sends to the terminal for one percent step.
#   bench/progress_painting.sh [build dir] [rounds]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
program=$(realpath "$build/tolvane-disk-utility")
writer=$(realpath "$build/rawrite/rawrite")
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 2; }
BENCH_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-progress-XXXXXX")
trap 'rm -rf "$BENCH_DIR"' EXIT
export BENCH_DIR
PYTHONPATH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH} \
  python3 "$(dirname "${BASH_SOURCE[0]}")/progress_painting.py" "$program" "$writer" "$rounds"
