#!/usr/bin/env bash
# Each layer's test binary links that layer and those below only: reads the
# link line the build wrote for each and names any library of ours beyond
# the binary's list. Needs a Makefile build (link.txt); exits 77 (skipped)
# for a generator that writes none.
# Usage: test_links_test.sh <build dir>
set -uo pipefail
build=$1
ours='app|disks|tools|tables|kit|kitfiles|platform|rawrite_parts|helpcompiler|testsupport|testkitsupport|testterminal|ptysupport'
declare -A may=(
  [test_platform]="platform"
  [test_kitfiles]="kitfiles platform helpcompiler"
  [test_helpc]="helpcompiler kitfiles platform"
  [test_kit_terminal]="kit kitfiles platform"
  [test_kit]="testkitsupport testterminal kit kitfiles platform"
  [test_disks]="testkitsupport testterminal disks tables kit kitfiles platform"
  [test_help]="tables kit kitfiles platform"
  [test_rawrite]="rawrite_parts platform"
)
failures=0
found=0
for binary in "${!may[@]}"; do
  link="$build/tests/CMakeFiles/$binary.dir/link.txt"
  [ -f "$link" ] || continue
  found=$((found + 1))
  for lib in $(grep -oE "lib($ours)\.a" "$link" | sed -E 's/^lib//; s/\.a$//' | sort -u); do
    [[ " ${may[$binary]} " == *" $lib "* ]] && continue
    echo "FAIL: $binary links $lib; it may link only ${may[$binary]}"
    failures=$((failures + 1))
  done
done
[ $found -eq 0 ] && { echo "no link lines in $build (not a Makefile build): skipped"; exit 77; }
[ $failures -gt 0 ] && exit 1
echo "each of $found layer test binaries links its layer and those below only"
