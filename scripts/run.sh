#!/usr/bin/env bash
# Builds everything and starts the utility on the bundled sample CD: the CD
# is drive D, and an image file in the build tree stands in for floppy A.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target tolvane-disk-utility rawrite sample_cd
export DOS_DRIVE_D="${DOS_DRIVE_D:-$PWD/build/sample-cd}"
export DOS_DRIVE_A="${DOS_DRIVE_A:-$PWD/build/floppy-a.img}"
exec build/tolvane-disk-utility
