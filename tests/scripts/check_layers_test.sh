#!/usr/bin/env bash
# The layer check on small trees: each case is one file with one include.
# A case that goes against the layers must fail and name the file and line;
# one that runs downward, sideways into its own folder or to a system header
# must pass; a test outside every layer's folder must fail as unplaced.
# Usage: check_layers_test.sh <check-layers.sh>
set -uo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# file | include line | expected: refused, unplaced or passes
cases=(
  'kit/dialogs/boxes.cpp|#include "tables/commands.h"|refused'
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
  'kit/dialogs/boxes.cpp|#include "kitfiles/config.h"|passes'
  'kit/terminal/cp437.cpp|#include "kit/terminal/keys.h"|passes'
  'kit/core/window.cpp|#include "kit/classes/class_table.h"|refused'
  'kit/classes/normal.cpp|#include "kit/help/help_window.h"|refused'
  'kit/dialogs/boxes.cpp|#include "kit/loop/queue.h"|refused'
  'kit/terminal/tty_terminal.cpp|#include "kit/core/kit_state.h"|refused'
  'kit/runtime.h|#include "kit/core/kit_state.h"|refused'
  'kit/loop/queue.cpp|#include "kit/classes/class_table.h"|passes'
  'kit/help/help_window.cpp|#include "kit/dialogs/dialog_window.h"|passes'
  'kit/terminal/tty_terminal.cpp|#include "kit/kit.h"|passes'
  'tests/kit/dialog_test.cpp|#include "kit/loop/queue.h"|passes'
  'rawrite/main.cpp|#include "image.h"|passes'
  'platform/heap.cpp|#include <kit/kit.h>|passes'
  'tests/kit/dialog_test.cpp|#include "support/scripted_run.h"|refused'
  'tests/kit/dialog_test.cpp|#include "tables/commands.h"|refused'
  'tests/kit/terminal/cp437_test.cpp|#include "app/main_entry.h"|refused'
  'tests/support/kit_session.cpp|#include "app/main_entry.h"|refused'
  'tests/fixture/temp_dir.cpp|#include "platform/heap.h"|refused'
  'tests/platform/heap_test.cpp|#include "support/kit_session.h"|refused'
  'tests/disks/parse_test.cpp|#include "tools/dos_tools.h"|refused'
  'tests/rawrite/writer_test.cpp|#include "kit/kit.h"|refused'
  'tests/rawrite/writer_test.cpp|#include "support/pty/pty_harness.h"|refused'
  'bench/parse_bench.cpp|#include "app/main_entry.h"|refused'
  'fuzz/fuzz_config.cpp|#include "support/scripted_run.h"|refused'
  'tests/elsewhere/some_test.cpp|#include "platform/heap.h"|unplaced'
  'tests/kit/dialog_test.cpp|#include "support/kit_session.h"|passes'
  'tests/disks/parse_test.cpp|#include "support/kit_session.h"|passes'
  'tests/scenario/run_test.cpp|#include "support/scripted_run.h"|passes'
  'tests/kit/terminal/curses_test.cpp|#include "tests/kit/terminal/curses_child.h"|passes'
  'tests/pty/exit_test.cpp|#include "rawrite/child_run.h"|passes'
  'tests/helpc/compiler_test.cpp|#include "rawrite/child_run.h"|passes'
  'tests/rawrite/writer_test.cpp|#include "rawrite/files.h"|passes'
  'fuzz/fuzz_terminal_input.cpp|#include "app/main_entry.h"|passes'
  'bench/help_bench.cpp|#include "helpc/help_encoder.h"|passes'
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
  if [ "$expected" = unplaced ]; then
    if [ $status -eq 0 ] || [[ $out != *"$file:1: belongs to no layer"* ]]; then
      echo "FAIL: $file was not refused as unplaced (status $status): $out"
      failures=$((failures + 1))
    fi
  elif [ "$expected" = refused ]; then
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
