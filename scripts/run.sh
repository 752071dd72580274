#!/usr/bin/env bash
# Builds everything and starts the utility on the bundled sample CD: the CD
# is drive D, and the folder build/floppies/ stands in for floppy drive A,
# which gets the three floppies as files side by side, ready for an emulator.
#   scripts/run.sh          the CD as a folder (a mounted CD)
#   scripts/run.sh --iso    the CD as its image, build/sample-cd.iso
set -euo pipefail
cd "$(dirname "$0")/.."
cd_form=folder
case "${1:-}" in
  --iso) cd_form=iso ;;
  "") ;;
  *) echo "usage: scripts/run.sh [--iso]" >&2; exit 2 ;;
esac
bash scripts/ensure-packages.sh
jobs=$(nproc 2>/dev/null || echo 2)
# TOLVANE_BUILD_DIR picks another build tree (the tests use their own).
build_dir="${TOLVANE_BUILD_DIR:-build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# One build at a time in a tree: two runs started together would race.
flock "$build_dir/.run-build.lock" \
  cmake --build "$build_dir" -j "$jobs" --target tolvane-disk-utility rawrite sample_cd >/dev/null
build_dir=$(cd "$build_dir" && pwd)
if [ "$cd_form" = iso ]; then
  export DOS_DRIVE_D="$build_dir/sample-cd.iso"
else
  export DOS_DRIVE_D="${DOS_DRIVE_D:-$build_dir/sample-cd}"
fi
if [ -z "${DOS_DRIVE_A:-}" ]; then
  mkdir -p "$build_dir/floppies"
  export DOS_DRIVE_A="$build_dir/floppies/"
fi
exec "$build_dir/tolvane-disk-utility"
