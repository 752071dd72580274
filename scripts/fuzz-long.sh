#!/usr/bin/env bash
# Runs every libFuzzer target at once for a long while, each on its own core
# over a scratch copy of its committed corpus, and keeps what it finds.
#
#   scripts/fuzz-long.sh [MINUTES] [--merge] [--out FOLDER]
#
# MINUTES (default 10) is the time of each target. The run's folder (default
# build-fuzz/fuzz-long/<UTC time>) gets, per target, its log, its scratch
# corpus and its findings (crash-, leak-, timeout- and oom- files), each
# finding with a reproduce-<finding>.sh that runs the target on it alone;
# summary.txt lists inputs per second, coverage and findings per target.
# With --merge, the inputs of the scratch corpus that add coverage are merged
# into fuzz/corpus/<target>/ (libFuzzer's -merge=1), ready to be committed.
# Ends with status 1 when anything was found. Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

minutes=10
merge=0
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --merge) merge=1 ;;
    --out) out=${2:?--out needs a folder}; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *[!0-9]*|'') echo "fuzz-long: unknown argument $1 (see $0 --help)" >&2; exit 2 ;;
    *) minutes=$1 ;;
  esac
  shift
done
seconds=$((minutes * 60))
[ "$seconds" -gt 0 ] || { echo "fuzz-long: MINUTES must be at least 1" >&2; exit 2; }

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVANE_FUZZ=ON -DTOLVANE_TESTS=OFF -DTOLVANE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"

[ -n "$out" ] || out="build-fuzz/fuzz-long/$(date -u +%Y%m%d-%H%M%S)"
mkdir -p "$out"
out=$(cd "$out" && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

targets=()
for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done

echo "fuzz-long: ${#targets[@]} targets, ${minutes} min each, in $out"
# Each target on a core of its own while there are cores enough, so that
# its inputs per second are those of one core.
cores=$(nproc 2>/dev/null || echo 1)
pin=()
pids=()
index=0
for name in "${targets[@]}"; do
  dir="$out/$name"
  mkdir -p "$dir/corpus" "$dir/findings"
  if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$dir/corpus/"; fi
  if command -v taskset >/dev/null 2>&1; then pin=(taskset -c "$((index % cores))"); fi
  index=$((index + 1))
  "${pin[@]}" "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log.txt" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
{
  printf '%-24s %12s %9s %7s %8s %s\n' target inputs inputs/s cov: ft: findings
  for name in "${targets[@]}"; do
    dir="$out/$name"
    inputs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log.txt" | awk '{print $2}' | tail -n 1)
    last=$(grep -E '^#[0-9]+' "$dir/log.txt" | grep 'cov:' | tail -n 1 || true)
    cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
    findings=0
    for finding in "$dir"/findings/*; do
      [ -e "$finding" ] || continue
      findings=$((findings + 1))
      base=$(basename "$finding")
      printf '#!/bin/sh\n# Runs %s on the input that it failed on.\nexec "%s" "%s"\n' \
        "$name" "$repo/build-fuzz/fuzz/$name" "$finding" >"$dir/findings/reproduce-$base.sh"
      chmod +x "$dir/findings/reproduce-$base.sh"
    done
    [ "$findings" -eq 0 ] || found=1
    printf '%-24s %12s %9s %7s %8s %s\n' "$name" "${inputs:--}" "$(( ${inputs:-0} / seconds ))" \
      "${cov:--}" "${ft:--}" "$findings"
  done
} >"$out/summary.txt"
cat "$out/summary.txt"

if [ "$merge" -eq 1 ]; then
  for name in "${targets[@]}"; do
    mkdir -p "fuzz/corpus/$name"
    before=$(find "fuzz/corpus/$name" -type f | wc -l)
    "build-fuzz/fuzz/$name" -merge=1 "fuzz/corpus/$name" "$out/$name/corpus" \
      >"$out/$name/merge.txt" 2>&1 || echo "fuzz-long: merge of $name failed, see $out/$name/merge.txt" >&2
    after=$(find "fuzz/corpus/$name" -type f | wc -l)
    echo "merged into fuzz/corpus/$name: $((after - before)) new inputs"
  done
fi

if [ "$found" -ne 0 ]; then
  echo "fuzz-long: findings kept in $out/<target>/findings/ (each with its reproduce-*.sh)" >&2
  exit 1
fi
