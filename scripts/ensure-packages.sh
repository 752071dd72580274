#!/usr/bin/env bash
# Installs the Debian packages a command needs, when missing, and names them.
#   ensure-packages.sh run    what building and running the utility needs
#                             (scripts/run.sh)
#   ensure-packages.sh [test] that and what the tests, the benchmarks, the
#                             fuzz targets and the package need
#                             (scripts/test.sh)
set -euo pipefail
# To build and run: the compiler and CMake; the terminfo library
# (libncurses-dev); libarchive-dev gives the headers of the CD image reader
# (the program loads libarchive13 itself when it first reads an image),
# libseccomp-dev the filter that confines the image's reader process;
# nettle-dev hashes images for the checksum check; nasm and mtools make the
# sample CD's floppy images and xorriso its CD image.
run_packages=(g++ cmake make pkg-config libncurses-dev libarchive-dev libseccomp-dev nettle-dev
              nasm mtools xorriso)
# To test: GoogleTest, Google Benchmark and libvterm (the terminal tests);
# dialog is the benchmarks' peer; clang and libclang-rt-14-dev (libFuzzer's
# runtime) build the fuzz targets; man-db and groff-base check the manual
# pages; dpkg-dev builds the package; QEMU boots a sample floppy;
# libssl-dev makes the tests' own digests; file lets CPack find the
# package's shared-library dependencies; mount (losetup) and e2fsprogs
# (mke2fs) give the writer's tests loop devices; python3, strace and
# hyperfine run the benchmarks beside their peers; mmdebstrap makes the
# minimal root of scripts/fresh-root-check.sh; mawk is the awk that
# bench/parse_vs_awk.sh sets parseFile beside; fdisk (sfdisk) and
# qemu-utils (qemu-img) make the partition tables and virtual machine disks
# the writer's tests show it as targets.
test_packages=(libgtest-dev libbenchmark-dev libvterm-dev dialog
               clang libclang-rt-14-dev man-db groff-base dpkg-dev qemu-system-x86
               libssl-dev file mount e2fsprogs python3 strace hyperfine mmdebstrap mawk
               fdisk qemu-utils)
case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/ensure-packages.sh [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "Installing ${#missing[@]} packages: ${missing[*]}"
  # apt's own chatter (debconf's notes among it) only when it fails.
  apt_log=$(mktemp)
  trap 'rm -f "$apt_log"' EXIT
  apt-get update -qq >"$apt_log" 2>&1 || true
  if ! apt-get install -y -qq "${missing[@]}" >>"$apt_log" 2>&1; then
    cat "$apt_log" >&2
    exit 1
  fi
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
