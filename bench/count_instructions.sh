#!/usr/bin/env bash
# count_instructions.sh TOOL DESKTOP OUT ROWS SHAPE HEADER_BYTES: one job of
# the instruction counts. Makes the export of ROWS rows of SHAPE whose
# header is the GBK one cut or padded to HEADER_BYTES, checks that TOOL's
# report equals bench/screen.awk's, counts the instructions of TOOL's whole
# run with callgrind and writes OUT/SHAPE-HEADER_BYTES.tsv: shape, header
# bytes, export bytes, rows, instructions. TOOL reads DESKTOP/s1.csv; with
# BENCH_OWN_MOUNT=1 the job's directory is mounted there in a mount
# namespace of its own, so that jobs can run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

tool=$1 desktop=$2 out=$3 rows=$4 shape=$5 header_bytes=$6
job=$out/$shape-$header_bytes
mkdir -p "$job"
LC_ALL=C mawk -v rows="$rows" -v shape="$shape" -v header=gbk -v header_bytes="$header_bytes" \
    -f bench/make_export.awk >"$job/s1.csv"

# Runs the program, then callgrind on it, both on the job's export.
runs='"$3" </dev/null >"$1/powerscreen.out" &&
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$3" </dev/null 2>"$1/callgrind.txt" >/dev/null'
if [ "${BENCH_OWN_MOUNT:-0}" = 1 ]; then
    unshare --mount --map-root-user sh -c "mount --bind \"\$1\" \"\$2\" && $runs" sh "$job" "$desktop" "$tool"
else
    ln -sf "$job/s1.csv" "$desktop/s1.csv"
    sh -c "$runs" sh "$job" "$desktop" "$tool"
fi

LC_ALL=C mawk -f bench/screen.awk "$job/s1.csv" >"$job/mawk.out"
if ! cmp -s "$job/powerscreen.out" "$job/mawk.out"; then
    echo "bench: powerscreen and mawk disagree on shape $shape, header of $header_bytes bytes (kept in $job)" >&2
    exit 1
fi
count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$job/callgrind.txt")
[ -n "$count" ] || { echo "bench: no count from callgrind in $job/callgrind.txt" >&2; exit 1; }
printf '%s\t%s\t%s\t%s\t%s\n' "$shape" "$header_bytes" "$(stat -c %s "$job/s1.csv")" "$rows" "$count" \
    >"$out/$shape-$header_bytes.tsv"
# A million rows of 80 bytes each, for every job side by side: not kept.
rm -rf "$job"
