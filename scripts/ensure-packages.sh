#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# clang and libclang-rt-14-dev (libFuzzer's runtime) build the fuzz targets;
# man-db and groff-base check the manual pages; dpkg-dev builds the package;
# nasm and mtools make the sample CD's floppy images, and QEMU boots one;
# libarchive-dev gives the headers of the CD image reader (the program loads
# libarchive13 itself when it first reads an image), libseccomp-dev the
# filter that confines the image's reader process;
# nettle-dev hashes images for the checksum check (libssl-dev makes the
# tests' own digests); xorriso makes the sample
# CD image.
# file lets CPack find the package's shared-library dependencies; mount
# (losetup) and e2fsprogs (mke2fs) give the writer's tests loop devices;
# python3, strace and hyperfine run the benchmarks beside their peers;
# mmdebstrap makes the minimal root of scripts/fresh-root-check.sh;
# mawk is the awk that bench/parse_vs_awk.sh sets parseFile beside.
packages=(g++ cmake make pkg-config libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev dialog
          clang libclang-rt-14-dev man-db groff-base dpkg-dev nasm mtools qemu-system-x86
          libarchive-dev libseccomp-dev nettle-dev libssl-dev xorriso
          file mount e2fsprogs python3 strace hyperfine mmdebstrap mawk)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
