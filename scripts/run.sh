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
# Only what building and running the utility needs: the test command
# brings the rest.
bash scripts/ensure-packages.sh run
jobs=$(nproc 2>/dev/null || echo 2)
# TOLVANE_BUILD_DIR picks another build tree (the tests use their own).
build_dir="${TOLVANE_BUILD_DIR:-build}"
mkdir -p "$build_dir"
# What the build tools say (xorriso's banner among it) goes to a log, shown
# only when the build fails.
log="$build_dir/run-build.log"
built() {
  "$@" >"$log" 2>&1 && return 0
  tail -n 30 "$log" >&2
  echo "The build failed; its whole log is $log." >&2
  exit 1
}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  # A tree of its own for the run command: no tests, no benchmarks, so none
  # of their packages is needed.
  built cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_TESTS=OFF -DTOLVANE_BENCH=OFF
fi
echo "Building the utility, its writer, its help files and the sample CD in $build_dir ..."
# One build at a time in a tree: two runs started together would race.
built flock "$build_dir/.run-build.lock" \
  cmake --build "$build_dir" -j "$jobs" --target tolvane-disk-utility rawrite help_files sample_cd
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
