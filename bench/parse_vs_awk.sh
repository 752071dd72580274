#!/usr/bin/env bash
# parseFile against awk doing the same de-duplication of fields 2 to 4 on the
# same generated index files, in one run.
#   bench/parse_vs_awk.sh [path/to/bench_parse_file]
# Targets: 1,000,000 lines in at most 11 times the time of 100,000, and a
# throughput of at least awk's. RUNS (5) repetitions of each, MIN_TIME (1)
# seconds per benchmark repetition; AWK picks the awk to compare with.
set -euo pipefail
bin=${1:-build/bench/bench_parse_file}
[ -x "$bin" ] || { echo "no benchmark binary at $bin (build the target bench_parse_file)" >&2; exit 2; }
awk_bin=${AWK:-awk}
runs=${RUNS:-5}

dir=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-parse-vs-awk-XXXXXX")
trap 'rm -rf "$dir"' EXIT

# The benchmark writes the files into $dir and keeps them there for awk.
TOLVANE_BENCH_DIR=$dir "$bin" --benchmark_format=csv --benchmark_repetitions="$runs" \
  --benchmark_min_time="${MIN_TIME:-1}" --benchmark_report_aggregates_only=true >"$dir/parse.csv" 2>"$dir/parse.err" || {
  cat "$dir/parse.err" >&2
  exit 1
}

# Median real time in milliseconds of BM_parseFile/<lines>.
parse_ms() {
  "$awk_bin" -F, -v want="\"BM_parseFile/$1_median\"" '$1 == want { print $3 }' "$dir/parse.csv"
}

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
