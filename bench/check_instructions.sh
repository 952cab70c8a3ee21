#!/usr/bin/env bash
# Builds the bench preset, counts the instructions a row of every shape of
# the benchmark at every header length (callgrind, a million rows, the jobs
# side by side) and fails when any goes past its limit in
# bench/instruction_limits.tsv. With --write-limits it writes that table
# anew from the exports' sizes instead. With --counted it counts nothing
# and judges the counts that bench/run.sh has just made of the same build.
set -euo pipefail
cd "$(dirname "$0")/.."

# The instructions a row of the bench's rows from which --write-limits
# makes the table: the reader of 1.4.0 takes 304.6, rounded up.
bench_row=305

write_limits=0 counted=0
case ${1:-} in
--write-limits) write_limits=1 ;;
--counted) counted=1 ;;
"") ;;
*) echo "usage: bench/check_instructions.sh [--write-limits | --counted]" >&2; exit 2 ;;
esac

. tests/packages.sh
need_packages check_instructions cmake g++ libfast-float-dev mawk valgrind

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
. bench/shapes.sh
counts=build/bench/counts
limits=bench/instruction_limits.tsv
[ $write_limits = 1 ] || [ -s "$limits" ] || { echo "check_instructions: no $limits" >&2; exit 1; }
start=$SECONDS
tool=build/bench/powerscreen
if [ $counted = 1 ]; then
    # Counts of another build than the one just made would judge nothing.
    stale=$(find "$counts" -name '*.tsv' ! -newer "$tool" 2>/dev/null | head -n 1)
    [ -d "$counts" ] && [ -z "$stale" ] ||
        { echo "check_instructions: no counts of this build in $counts: run bench/run.sh first" >&2; exit 1; }
else
    # A job that fails says why and leaves its count out, which the table shows.
    count_all "$PWD/$tool" "$PWD/build/bench/drive_c/Users/Zemlor/Desktop" "$counts" || true
fi
results=$(cat "$counts"/*.tsv 2>/dev/null || true)

if [ $write_limits = 1 ]; then
    [ "$(grep -c . <<<"$results")" = $((${#shapes[@]} * ${#header_lengths[@]})) ] ||
        { echo "check_instructions: not every export was counted; $limits is left as it was" >&2; exit 1; }
    {
        echo "# Instructions a row at most, callgrind over a whole run of $count_rows rows whose header is the"
        echo "# GBK one cut or padded to header_bytes: on every shape"
        echo "# floor(1.02 * $bench_row + 3 * (bytes_per_row - the bench's bytes_per_row at that header)),"
        echo "# $bench_row being the instructions a row of the bench's rows when the table was written."
        echo "# bytes_per_row is the export's size over its rows. Written by bench/check_instructions.sh --write-limits."
        printf 'shape\theader_bytes\tbytes_per_row\tlimit\n'
        for shape in "${shapes[@]}"; do
            for length in "${header_lengths[@]}"; do
                awk -F '\t' -v s="$shape" -v h="$length" -v b="$bench_row" '
                    $1 == "bench" && $2 == h { bench = $3 }
                    $1 == s && $2 == h { size = $3; rows = $4 }
                    END {
                        # In whole numbers, which doubles hold exactly, so that the floor is exact.
                        limit = int((102 * b * rows / 100 + 3 * (size - bench)) / rows)
                        printf "%s\t%s\t%.3f\t%d\n", s, h, size / rows, limit
                    }' <<<"$results"
            done
        done
    } >"$limits"
    echo "check_instructions: wrote $limits"
    exit 0
fi

# The table of every count against its limit; fails on any count past its
# limit, and on a count with no limit or exports that the limits were not
# computed from.
awk -F '\t' -v limits="$limits" -v seconds=$((SECONDS - start)) '
    FILENAME == limits {
        if ($0 ~ /^#/ || $1 == "shape")
            next
        key = $1 "\t" $2
        bytes_of[key] = $3
        limit_of[key] = $4
        order[++n] = key
        next
    }
    NF == 5 { count_of[$1 "\t" $2] = int($5 / $4); bytes[$1 "\t" $2] = sprintf("%.3f", $3 / $4); counted++ }
    END {
        printf "%-14s %12s %10s %16s %8s  %s\n", "shape", "header bytes", "bytes/row", "instructions/row", "limit", "result"
        for (i = 1; i <= n; i++) {
            key = order[i]
            split(key, field, "\t")
            if (!(key in count_of)) {
                result = "NOT COUNTED"
            } else if (bytes[key] != bytes_of[key]) {
                result = "EXPORT CHANGED: " bytes[key] " bytes/row, the limit is for " bytes_of[key]
            } else if (count_of[key] > limit_of[key]) {
                result = "OVER by " count_of[key] - limit_of[key]
            } else {
                result = "ok"
            }
            failed += result != "ok"
            printf "%-14s %12s %10s %16s %8s  %s\n", field[1], field[2], bytes_of[key],
                (key in count_of) ? count_of[key] : "-", limit_of[key], result
            delete count_of[key]
        }
        for (key in count_of) {
            split(key, field, "\t")
            printf "%-14s %12s %10s %16s %8s  %s\n", field[1], field[2], bytes[key], count_of[key], "-", "NO LIMIT"
            failed++
        }
        printf "\n%d counts in %d s; ", counted, seconds
        if (failed) {
            printf "%d past their limits or unchecked: FAILED\n", failed
            exit 1
        }
        print "every one within its limit"
    }' "$limits" - <<<"$results" || {
    echo "check_instructions: $limits says how its limits follow from the exports' sizes;" \
        "after a change to make_export.awk's rows, write them anew with --write-limits" >&2
    exit 1
}
