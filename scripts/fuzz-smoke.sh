#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each briefly over a
# scratch copy of its committed seed corpus (the corpus itself is never
# written). Fails on any finding. FUZZ_SECONDS sets the time per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-5}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVANE_FUZZ=ON -DTOLVANE_TESTS=OFF -DTOLVANE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-fuzz-smoke-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
for src in fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$scratch/corpus/$name"
  mkdir -p "$corpus" "$scratch/artifacts/$name"
  if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$corpus/"; fi
  echo "== $name (${seconds}s)"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$scratch/artifacts/$name/" "$corpus" >"$scratch/$name.log" 2>&1; then
    echo "FINDING in $name:" >&2
    tail -n 60 "$scratch/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$scratch/$name.log" | tail -n 2 || true
  fi
done
exit "$status"
