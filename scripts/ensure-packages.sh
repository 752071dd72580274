#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# clang and libclang-rt-14-dev (libFuzzer's runtime) build the fuzz targets;
# man-db and groff-base check the manual pages; dpkg-dev builds the package.
# mawk is the awk that bench/parse_vs_awk.sh sets parseFile beside.
packages=(g++ cmake make pkg-config libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev dialog
          clang libclang-rt-14-dev man-db groff-base dpkg-dev mawk)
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
