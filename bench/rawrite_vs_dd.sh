#!/usr/bin/env bash
# Write-and-verify of a 1.44 MB floppy image to a file: our writer against
# dd with conv=fsync followed by cmp, over repeated runs in one go.
# Target: ours at least 0.9 of their throughput.
# Then the folder as drive A: the three floppies written and verified into a
# folder (each replaced whole) against cp + cmp of the same three files.
# Target: ours at most 1.0 of their time.
#
#   bench/rawrite_vs_dd.sh [WRITER]      (default: build/rawrite/rawrite)
#   RUNS=20 BENCH_DIR=/some/disk bench/rawrite_vs_dd.sh build/rawrite/rawrite
#
# Uses hyperfine when it is installed (NO_HYPERFINE=1 skips it), else a
# loop timed with date +%s%N.
set -euo pipefail

writer=${1:-build/rawrite/rawrite}
runs=${RUNS:-20}
[[ -x $writer ]] || { echo "rawrite_vs_dd: no writer at $writer (give its path)" >&2; exit 2; }
writer=$(cd "$(dirname "$writer")" && pwd)/$(basename "$writer")

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/rawrite-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
bytes=1474560
head -c "$bytes" /dev/urandom >"$work/image.img"
mkdir "$work/cd" "$work/ours" "$work/theirs"
for name in boot0006.img rootdisk.img rescue.img; do head -c "$bytes" /dev/urandom >"$work/cd/$name"; done

ours="DOS_DRIVE_A='$work/ours.img' '$writer' -f '$work/image.img' -d A: -n >/dev/null"
theirs="dd if='$work/image.img' of='$work/theirs.img' bs=64k conv=fsync status=none && cmp '$work/image.img' '$work/theirs.img'"

folder_ours="for f in boot0006.img rootdisk.img rescue.img; do DOS_DRIVE_A='$work/ours/' '$writer' -f '$work/cd/'\$f -d A: -n >/dev/null || exit 1; done"
folder_theirs="for f in boot0006.img rootdisk.img rescue.img; do cp '$work/cd/'\$f '$work/theirs/' && cmp '$work/cd/'\$f '$work/theirs/'\$f || exit 1; done"

# Every command must succeed before its speed means anything.
eval "$ours" && cmp -s "$work/image.img" "$work/ours.img" || { echo "rawrite_vs_dd: the writer failed" >&2; exit 1; }
eval "$theirs" || { echo "rawrite_vs_dd: dd or cmp failed" >&2; exit 1; }
(eval "$folder_ours") && diff -r "$work/cd" "$work/ours" >/dev/null || { echo "rawrite_vs_dd: the writer failed on the folder" >&2; exit 1; }
(eval "$folder_theirs") || { echo "rawrite_vs_dd: cp or cmp failed" >&2; exit 1; }

median_of() {  # seconds, one per line on stdin
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Medians in seconds of two commands, run interleaved: "ours theirs".
medians() {
    local a=$1 b=$2
    if [[ -z ${NO_HYPERFINE:-} ]] && command -v hyperfine >/dev/null; then
        hyperfine --runs "$runs" --warmup 2 --style basic --export-json "$work/times.json" \
            --command-name ours "$a" --command-name theirs "$b" >&2
        echo "$(jq -r '.results[0].times[]' "$work/times.json" | median_of)" \
             "$(jq -r '.results[1].times[]' "$work/times.json" | median_of)"
        return
    fi
    : >"$work/a.times"
    : >"$work/b.times"
    for ((i = 0; i < runs; i++)); do  # interleaved, so drift hits both alike
        start=$(date +%s%N); (eval "$a"); end=$(date +%s%N)
        echo "$((end - start))" >>"$work/a.times"
        start=$(date +%s%N); (eval "$b"); end=$(date +%s%N)
        echo "$((end - start))" >>"$work/b.times"
    done
    echo "$(awk '{ print $1 / 1e9 }' "$work/a.times" | median_of)" "$(awk '{ print $1 / 1e9 }' "$work/b.times" | median_of)"
}

read -r ours_median theirs_median < <(medians "$ours" "$theirs")
read -r folder_ours_median folder_theirs_median < <(medians "$folder_ours" "$folder_theirs")

fs_type=$(df -PT "$work" | awk 'NR == 2 { print $2 }')
awk -v o="$ours_median" -v t="$theirs_median" -v b="$bytes" -v n="$runs" -v fs="$fs_type" 'BEGIN {
    printf "write+verify of %d bytes to a file on %s, %d runs each (median)\n", b, fs, n
    printf "  rawrite : %8.2f ms  %7.1f MB/s\n", o * 1000, b / o / 1e6
    printf "  dd+cmp  : %8.2f ms  %7.1f MB/s\n", t * 1000, b / t / 1e6
    ratio = t / o
    printf "  ratio   : %.2f of dd+cmp throughput (target >= 0.90): %s\n", ratio, (ratio >= 0.9 ? "met" : "NOT met")
}'
awk -v o="$folder_ours_median" -v t="$folder_theirs_median" -v b="$((3 * bytes))" -v n="$runs" 'BEGIN {
    printf "three floppies written and verified into a folder, %d bytes in all, %d runs each (median)\n", b, n
    printf "  rawrite : %8.2f ms\n", o * 1000
    printf "  cp+cmp  : %8.2f ms\n", t * 1000
    ratio = o / t
    printf "  ratio   : %.2f of cp+cmp time (target <= 1.0): %s\n", ratio, (ratio <= 1.0 ? "met" : "NOT met")
}'
