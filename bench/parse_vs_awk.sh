#!/usr/bin/env bash
# parseFile against awk doing the same de-duplication of fields 2 to 4 on the
# same generated index files, in one run.
#   bench/parse_vs_awk.sh [path/to/bench_parse_file]
# Targets: 1,000,000 lines in at most 11 times the time of 100,000, and a
# throughput of at least awk's. Then 1,000,000 lines whose every name is new
# (3,000,000 listed names) against mawk, with the peak memory of both (the
# benchmark process parsing only that file, against mawk's): at most 0.8 of
# mawk's time and 1.2 of its memory. RUNS (5) repetitions of each, MIN_TIME
# (1) seconds per benchmark repetition; AWK picks the awk of the first table.
set -euo pipefail
bin=${1:-build/bench/bench_parse_file}
[ -x "$bin" ] || { echo "no benchmark binary at $bin (build the target bench_parse_file)" >&2; exit 2; }
awk_bin=${AWK:-awk}
runs=${RUNS:-5}
mawk_bin=$(command -v mawk || true)
[ -n "$mawk_bin" ] || { echo "mawk is missing (scripts/ensure-packages.sh installs it)" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-parse-vs-awk-XXXXXX")
trap 'rm -rf "$dir"' EXIT

# The benchmark writes the files into $dir and keeps them there for awk.
TOLVANE_BENCH_DIR=$dir "$bin" --benchmark_filter='BM_parseFile/' --benchmark_format=csv --benchmark_repetitions="$runs" \
  --benchmark_min_time="${MIN_TIME:-1}" --benchmark_report_aggregates_only=true >"$dir/parse.csv" 2>"$dir/parse.err" || {
  cat "$dir/parse.err" >&2
  exit 1
}

# Median real time in milliseconds of BM_parseFile/<lines>.
parse_ms() {
  "$awk_bin" -F, -v want="\"BM_parseFile/$1_median\"" '$1 == want { print $3 }' "$dir/parse.csv"
}

dedup='!/^#/ {
    if (!s[$2]++) scsi[ns++] = $2
    if (!e[$3]++) eth[ne++] = $3
    if (!c[$4]++) cd[nc++] = $4
  } END { print ns + ne + nc > "/dev/null" }'

# Median of $runs wall-clock times of awk over the file, in milliseconds.
awk_ms() {
  local file=$1 times=() start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$awk_bin" -F';' '!/^#/ {
        if (!s[$2]++) scsi[ns++] = $2
        if (!e[$3]++) eth[ne++] = $3
        if (!c[$4]++) cd[nc++] = $4
      } END { print ns + ne + nc > "/dev/null" }' "$file"
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | "$awk_bin" '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1000 }'
}

printf '%-10s %12s %12s %16s\n' lines "parseFile ms" "awk ms" "parseFile/awk"
declare -A parse awk
for lines in 10000 100000 1000000; do
  parse[$lines]=$(parse_ms "$lines")
  awk[$lines]=$(awk_ms "$dir/index-$lines.idx")
  "$awk_bin" -v l="$lines" -v p="${parse[$lines]}" -v a="${awk[$lines]}" \
    'BEGIN { printf "%-10s %12.2f %12.2f %15.2fx\n", l, p, a, a / p }'
done

"$awk_bin" -v p1="${parse[100000]}" -v p2="${parse[1000000]}" -v a1="${awk[100000]}" -v a2="${awk[1000000]}" 'BEGIN {
  ratio = p2 / p1
  printf "\n1M/100k time ratio: parseFile %.2f (target <= 11, %s), awk %.2f\n", ratio, (ratio <= 11 ? "met" : "MISSED"), a2 / a1
  rel = a2 / p2
  printf "throughput relative to awk at 1M lines: %.2f (target >= 1, %s)\n", rel, (rel >= 1 ? "met" : "MISSED")
}'

# The distinct names: the median time of RUNS single runs of each, and the
# peak resident set of one more, read by the parent after the child ended.
peak_run() {  # prints "seconds peak-KiB" of the command
  python3 -c '
import resource, subprocess, sys, time
start = time.perf_counter()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(f"{time.perf_counter() - start:.4f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")' "$@"
}
median() { sort -g | "$awk_bin" '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

TOLVANE_BENCH_DIR=$dir "$bin" --benchmark_filter='BM_parseFileDistinct' --benchmark_min_time=0.01 >/dev/null 2>&1
: >"$dir/ours.runs"
: >"$dir/mawk.runs"
for ((i = 0; i < runs; i++)); do
  TOLVANE_BENCH_DIR=$dir "$bin" --benchmark_filter='BM_parseFileDistinct' --benchmark_min_time=0.01 \
    --benchmark_format=csv 2>/dev/null | "$awk_bin" -F, '$1 ~ /BM_parseFileDistinct/ { print $3 / 1000 }' >>"$dir/ours.runs"
  peak_run "$mawk_bin" -F';' "$dedup" "$dir/distinct-1000000.idx" | "$awk_bin" '{ print $1 }' >>"$dir/mawk.runs"
done
ours_peak=$(TOLVANE_BENCH_DIR=$dir peak_run "$bin" --benchmark_filter='BM_parseFileDistinct' --benchmark_min_time=0.01 | "$awk_bin" '{ print $2 }')
mawk_peak=$(peak_run "$mawk_bin" -F';' "$dedup" "$dir/distinct-1000000.idx" | "$awk_bin" '{ print $2 }')
ours_s=$(median <"$dir/ours.runs")
mawk_s=$(median <"$dir/mawk.runs")
"$awk_bin" -v o="$ours_s" -v m="$mawk_s" -v op="$ours_peak" -v mp="$mawk_peak" 'BEGIN {
  printf "\n1,000,000 lines, every name new (3,000,000 listed names), median of runs:\n"
  printf "  parseFile %8.3f s  peak %8d KiB\n", o, op
  printf "  mawk      %8.3f s  peak %8d KiB\n", m, mp
  printf "  parseFile/mawk: time %.2f (target <= 0.8, %s), memory %.2f (target <= 1.2, %s)\n", o / m,
    (o / m <= 0.8 ? "met" : "MISSED"), op / mp, (op / mp <= 1.2 ? "met" : "MISSED")
}'
