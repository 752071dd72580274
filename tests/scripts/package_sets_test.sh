#!/usr/bin/env bash
# The package sets of the two commands: on a machine that has none of them,
# ensure-packages.sh names and installs for the run command only what
# building and running the utility needs, and for the test command that and
# the rest. dpkg-query, apt-get and id are stand-ins on PATH that log what
# they were asked; nothing is installed.
# Usage: package_sets_test.sh <source root>
set -uo pipefail
src=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
[ "$1" = update ] && exit 0
echo "$*" >>"$APT_LOG"
STUB
printf '#!/bin/sh\necho 0\n' >"$stubs/id"
chmod +x "$stubs"/*
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run_set=(g++ cmake make pkg-config libncurses-dev libarchive-dev libseccomp-dev nettle-dev nasm mtools xorriso)
test_only=(libgtest-dev libbenchmark-dev libvterm-dev clang qemu-system-x86 hyperfine mmdebstrap)
for set in run test; do
  log="$stubs/apt-$set.log"
  out=$(APT_LOG=$log PATH="$stubs:$PATH" bash "$src/scripts/ensure-packages.sh" "$set" 2>&1) ||
    fail "$set: ensure-packages.sh failed: $out"
  installed=$(cat "$log" 2>/dev/null)
  for p in "${run_set[@]}"; do
    [[ " $installed " == *" $p "* ]] || fail "$set: $p is not installed"
    [[ " $out " == *" $p "* ]] || fail "$set: $p is not named in what it prints: $out"
  done
  for p in "${test_only[@]}"; do
    if [ "$set" = run ]; then
      [[ " $installed " != *" $p "* ]] || fail "run: $p, which only the tests need, is installed"
    else
      [[ " $installed " == *" $p "* ]] || fail "test: $p is not installed"
    fi
  done
done
# No argument: the test command's set, as before.
APT_LOG="$stubs/apt-default.log" PATH="$stubs:$PATH" bash "$src/scripts/ensure-packages.sh" >/dev/null 2>&1
cmp -s "$stubs/apt-default.log" "$stubs/apt-test.log" || fail "without an argument it does not install the test set"

if [ $failures -gt 0 ]; then
  echo "$failures fault(s) in the package sets"
  exit 1
fi
echo "each command installs its own set and names it"
