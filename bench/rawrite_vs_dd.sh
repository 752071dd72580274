#!/usr/bin/env bash
# Write-and-verify of a 1.44 MB and a 2.88 MB floppy image, our writer against
# dd with conv=fsync followed by cmp, over repeated runs in one go: to a file,
# and to a loop device over a file of the image's size (set up and taken down
# here; skipped with a message where loop devices cannot be had, which needs
# root and the loop driver). Ours reads the device back from its medium,
# past the cache (a true verify); dd + cmp reads what the cache holds.
# Targets: on a file ours at least 0.9 of their throughput; on the loop
# device ours at most 1.1 times their time.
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
loop=""
cleanup() {
    [[ -n $loop ]] && losetup --detach "$loop" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

median_of() {  # seconds, one per line on stdin
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# medians OURS THEIRS: the two median times in seconds, "ours theirs".
medians() {
    local ours=$1 theirs=$2 ours_median theirs_median
    if [[ -z ${NO_HYPERFINE:-} ]] && command -v hyperfine >/dev/null; then
        hyperfine --runs "$runs" --warmup 2 --style basic --export-json "$work/times.json" \
            --command-name rawrite "$ours" --command-name "dd+cmp" "$theirs" >&2
        ours_median=$(jq -r '.results[0].times[]' "$work/times.json" | median_of)
        theirs_median=$(jq -r '.results[1].times[]' "$work/times.json" | median_of)
    else
        : >"$work/ours.times"
        : >"$work/theirs.times"
        for ((i = 0; i < runs; i++)); do  # interleaved, so drift hits both alike
            start=$(date +%s%N); eval "$ours"; end=$(date +%s%N)
            echo "$((end - start))" >>"$work/ours.times"
            start=$(date +%s%N); eval "$theirs"; end=$(date +%s%N)
            echo "$((end - start))" >>"$work/theirs.times"
        done
        ours_median=$(awk '{ print $1 / 1e9 }' "$work/ours.times" | median_of)
        theirs_median=$(awk '{ print $1 / 1e9 }' "$work/theirs.times" | median_of)
    fi
    echo "$ours_median $theirs_median"
}

# compare LABEL OURS THEIRS BYTES TARGET: times both commands and prints a line.
compare() {
    local label=$1 ours=$2 theirs=$3 bytes=$4 goal=$5 ours_median theirs_median
    read -r ours_median theirs_median < <(medians "$ours" "$theirs")
    awk -v o="$ours_median" -v t="$theirs_median" -v b="$bytes" -v n="$runs" -v what="$label" -v goal="$goal" 'BEGIN {
        printf "write+verify of %d bytes to %s, %d runs each (median)\n", b, what, n
        printf "  rawrite : %8.2f ms  %7.1f MB/s\n", o * 1000, b / o / 1e6
        printf "  dd+cmp  : %8.2f ms  %7.1f MB/s\n", t * 1000, b / t / 1e6
        ratio = o / t
        printf "  ratio   : %.2f of dd+cmp time (target <= %.2f): %s\n", ratio, goal, (ratio <= goal ? "met" : "NOT met")
    }'
}

fs_type=$(df -PT "$work" | awk 'NR == 2 { print $2 }')
for bytes in 1474560 2949120; do
    head -c "$bytes" /dev/urandom >"$work/image.img"

    ours="DOS_DRIVE_A='$work/ours.img' '$writer' -f '$work/image.img' -d A: -n >/dev/null"
    theirs="dd if='$work/image.img' of='$work/theirs.img' bs=64k conv=fsync status=none && cmp '$work/image.img' '$work/theirs.img'"
    # Both commands must succeed before their speed means anything.
    eval "$ours" && cmp -s "$work/image.img" "$work/ours.img" || { echo "rawrite_vs_dd: the writer failed" >&2; exit 1; }
    eval "$theirs" || { echo "rawrite_vs_dd: dd or cmp failed" >&2; exit 1; }
    compare "a file on $fs_type" "$ours" "$theirs" "$bytes" 1.11

    truncate -s "$bytes" "$work/device.bin"
    if ! loop=$(losetup --find --show "$work/device.bin" 2>/dev/null); then
        loop=""
        echo "write+verify to a loop device skipped: no loop device to be had here (needs root and the loop driver)"
        continue
    fi
    ours="DOS_DRIVE_A='$loop' '$writer' -f '$work/image.img' -d A: -n >/dev/null"
    theirs="dd if='$work/image.img' of='$loop' bs=64k conv=fsync status=none && cmp '$work/image.img' '$loop'"
    if eval "$ours" && cmp -s "$work/image.img" "$loop" && eval "$theirs"; then
        compare "the loop device $loop" "$ours" "$theirs" "$bytes" 1.10
    else
        echo "write+verify to a loop device skipped: the writer or dd failed on $loop"
    fi
    losetup --detach "$loop"
    loop=""
done

bytes=1474560
mkdir "$work/cd" "$work/ours" "$work/theirs"
for name in boot0006.img rootdisk.img rescue.img; do head -c "$bytes" /dev/urandom >"$work/cd/$name"; done
folder_ours="for f in boot0006.img rootdisk.img rescue.img; do DOS_DRIVE_A='$work/ours/' '$writer' -f '$work/cd/'\$f -d A: -n >/dev/null || exit 1; done"
folder_theirs="for f in boot0006.img rootdisk.img rescue.img; do cp '$work/cd/'\$f '$work/theirs/' && cmp '$work/cd/'\$f '$work/theirs/'\$f || exit 1; done"
(eval "$folder_ours") && diff -r "$work/cd" "$work/ours" >/dev/null || { echo "rawrite_vs_dd: the writer failed on the folder" >&2; exit 1; }
(eval "$folder_theirs") || { echo "rawrite_vs_dd: cp or cmp failed" >&2; exit 1; }
read -r folder_ours_median folder_theirs_median < <(medians "($folder_ours)" "($folder_theirs)")
awk -v o="$folder_ours_median" -v t="$folder_theirs_median" -v b="$((3 * bytes))" -v n="$runs" 'BEGIN {
    printf "three floppies written and verified into a folder, %d bytes in all, %d runs each (median)\n", b, n
    printf "  rawrite : %8.2f ms\n", o * 1000
    printf "  cp+cmp  : %8.2f ms\n", t * 1000
    ratio = o / t
    printf "  ratio   : %.2f of cp+cmp time (target <= 1.0): %s\n", ratio, (ratio <= 1.0 ? "met" : "NOT met")
}'
