#!/usr/bin/env bash
# The layer check on small trees: each case is one file with one include.
# A case that goes against the layers must fail and name the file and line;
# one that runs downward, sideways into its own folder or to a system header
# must pass. Usage: check_layers_test.sh <check-layers.sh>
set -uo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# file | include line | expected: refused or passes
cases=(
  'kit/boxes.cpp|#include "tables/commands.h"|refused'
  'kit/terminal/cp437.cpp|#include "app/app_proc.h"|refused'
  'kitfiles/config.cpp|#include "kit/kit.h"|refused'
  'platform/heap.cpp|#include "kitfiles/config.h"|refused'
  'platform/heap.cpp|  #  include "disks/driver_state.h"|refused'
  'tables/main_menu.cpp|#include "disks/make_disks.h"|refused'
  'disks/make_disks.cpp|#include "app/app_proc.h"|refused'
  'disks/make_disks.cpp|#include "tools/dos_tools.h"|refused'
  'tools/dos_tools.cpp|#include "disks/driver_state.h"|refused'
  'rawrite/main.cpp|#include "kit/kit.h"|refused'
  'disks/parse_file.cpp|#include "../app/shared.h"|refused'
  'app/main_entry.cpp|#include "disks/driver_state.h"|passes'
  'disks/make_disks.cpp|#include "tables/commands.h"|passes'
  'kit/boxes.cpp|#include "kitfiles/config.h"|passes'
  'kit/terminal/cp437.cpp|#include "kit/keys.h"|passes'
  'rawrite/main.cpp|#include "image.h"|passes'
  'platform/heap.cpp|#include <kit/kit.h>|passes'
)

failures=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  n=$((n + 1))
  tree="$scratch/$n"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// a case\n%s\n' "$include" >"$tree/$file"
  out=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [ "$expected" = refused ]; then
    if [ $status -eq 0 ] || [[ $out != *"$file:2:"* ]]; then
      echo "FAIL: $file with '$include' was not refused at $file:2 (status $status): $out"
      failures=$((failures + 1))
    fi
  elif [ $status -ne 0 ]; then
    echo "FAIL: $file with '$include' was refused: $out"
    failures=$((failures + 1))
  fi
done

if [ $failures -gt 0 ]; then
  echo "$failures of $n cases failed"
  exit 1
fi
echo "all $n cases as expected"
