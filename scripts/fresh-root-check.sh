#!/usr/bin/env bash
# Runs `bash .ci/run` as CI does on a new machine: in a minimal Debian 12
# root made with mmdebstrap, on a clean clone of one commit, as root, with
# CI=true and no standard input. Prints the test summary at the end.
#   scripts/fresh-root-check.sh [REF]     REF: a branch or commit (main)
# The root's tarball is kept per day in $FRESH_ROOT_CACHE
# (/var/cache/tolvane-fresh-root), so a second run the same day skips the
# bootstrap. Needs root (chroot, mounts); not part of .ci/run.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ref=${1:-main}
cache=${FRESH_ROOT_CACHE:-/var/cache/tolvane-fresh-root}

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root-check: needs root (mmdebstrap, chroot and mounts)" >&2
  exit 2
fi
commit=$(git -C "$repo" rev-parse --verify "$ref^{commit}") || {
  echo "fresh-root-check: no such ref: $ref" >&2
  exit 2
}
command -v mmdebstrap >/dev/null || bash "$repo/scripts/ensure-packages.sh"

mkdir -p "$cache"
tarball="$cache/bookworm-apt-$(date +%Y%m%d).tar"
if [ ! -s "$tarball" ]; then
  rm -f "$cache"/bookworm-apt-*.tar
  # The host's own sources, so the root fetches from where the host does.
  mirror=()
  [ -f /etc/apt/sources.list.d/debian.sources ] && mirror=(/etc/apt/sources.list.d/debian.sources)
  mmdebstrap --variant=apt --format=tar bookworm "$tarball.part" "${mirror[@]}" </dev/null
  mv "$tarball.part" "$tarball"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-fresh-root-XXXXXX")
log="$root.log"
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}" 2>/dev/null || true
  done
  # Only once nothing is mounted below it any more.
  if ! grep -q " $root/" /proc/self/mounts; then rm -rf "$root"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

tar -C "$root" -xf "$tarball"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-local "$repo" "$root/src"
git -C "$root/src" checkout -q --detach "$commit"

mount_in() {  # mount_in WHAT WHERE [mount options...]
  local where="$root/$2"
  mkdir -p "$where"
  mount "${@:3}" "$1" "$where"
  mounted+=("$where")
}
mount_in proc proc -t proc
mount_in sysfs sys -t sysfs
mount_in /dev dev --rbind
mount --make-rslave "$root/dev"

echo "fresh-root-check: $ref ($commit) in $root; log in $log"
status=0
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 CI=true bash -c 'cd /src && bash .ci/run' </dev/null >"$log" 2>&1 || status=$?

# ctest's closing lines of each build's run, then every skip with its reason
# (gtest prints the reason on the line after "Skipped").
echo "--- test summary"
grep -E "tests passed|tests failed|Total Test time|\((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run)\)" "$log" || true
for build in build build-sanitize; do
  tests_log="$root/src/$build/Testing/Temporary/LastTest.log"
  [ -f "$tests_log" ] || continue
  cp "$tests_log" "$root-$build-LastTest.log"
  echo "--- skipped in $build"
  awk '/: Skipped$/ { getline why; next }
       /^\[  SKIPPED \]/ && why != "" { sub(/^\[  SKIPPED \] /, ""); sub(/ \([0-9]+ ms\)$/, ""); print "  " $0 ": " why; why = "" }' "$tests_log"
done
echo "--- .ci/run ended with status $status (the whole output: $log)"
exit "$status"
