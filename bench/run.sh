#!/usr/bin/env bash
# Times the release powerscreen against a mawk program that does the same
# screening and against `wc -l`, on generated exports of each size given
# (rows; default 35000 1000000 10000000), and measures its peak memory.
# Then, for each shape of row, it counts the instructions a row at a million
# rows (the most of four header lengths) and times it against `wc -l` at the
# largest size given. Where mingw-w64 and Wine are installed it times
# powerscreen.exe under Wine against the Linux build, at the sizes of a
# million rows and more, and on each shape at the largest of them.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(35000 1000000 10000000)

. tests/packages.sh
need_packages bench cmake g++ libfast-float-dev hyperfine mawk jq time valgrind

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
tool=build/bench/powerscreen
exports=build/bench/exports
input=build/bench/drive_c/Users/Zemlor/Desktop/s1.csv
mkdir -p "$exports" "$(dirname "$input")"

median() { jq -r ".results[] | select(.command == \"$2\") | .median" "$1"; }
# hyperfine's warnings go here, not into the tables.
warnings=build/bench/hyperfine-warnings.txt
: >"$warnings"

printf '\n%10s %12s %10s %12s %12s %12s %10s %10s %10s %10s\n' rows powerscreen sys "minor PF" mawk "wc -l" "/mawk" "/wc -l" \
    "RSS B/row" "RSS/limit"
declare -A seconds
for rows in "${sizes[@]}"; do
    export_file=$exports/rows-$rows.csv
    [ -s "$export_file" ] || LC_ALL=C mawk -v rows="$rows" -f bench/make_export.awk >"$export_file"
    ln -sf "$PWD/$export_file" "$input"

    "$tool" </dev/null >"$exports/powerscreen.out"
    LC_ALL=C mawk -f bench/screen.awk "$export_file" >"$exports/mawk.out"
    if ! cmp -s "$exports/powerscreen.out" "$exports/mawk.out"; then
        echo "bench: powerscreen and mawk disagree on $export_file" >&2
        exit 1
    fi
    selected=$(($(wc -l <"$exports/powerscreen.out") / 2))

    runs=10
    [ "$rows" -ge 5000000 ] && runs=5
    # No shell: hyperfine gives each command an empty stdin.
    hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$exports/rows-$rows.json" \
        -n powerscreen "$tool" \
        -n mawk "env LC_ALL=C mawk -f bench/screen.awk $export_file" \
        -n wc "wc -l $export_file" >/dev/null 2>>"$warnings"
    ps=$(median "$exports/rows-$rows.json" powerscreen)
    mawk_s=$(median "$exports/rows-$rows.json" mawk)
    wc_s=$(median "$exports/rows-$rows.json" wc)
    seconds[$rows]=$ps

    # System time: the mean of hyperfine's runs. Peak RSS and minor page
    # faults: one run, as time counts them.
    ps_sys=$(jq -r '.results[] | select(.command == "powerscreen") | .system' "$exports/rows-$rows.json")
    read -r rss_kb faults <<<"$(/usr/bin/time -f '%M %R' "$tool" </dev/null 2>&1 >/dev/null | tail -n 1)"
    # The tables themselves: 48 B a row, 12 B a selected row; 16 MiB for the rest.
    limit=$(awk -v r="$rows" -v s="$selected" 'BEGIN { print 1.05 * (48 * r + 12 * s) + 16 * 1048576 }')
    awk -v r="$rows" -v ps="$ps" -v sys="$ps_sys" -v pf="$faults" -v m="$mawk_s" -v w="$wc_s" -v kb="$rss_kb" -v lim="$limit" 'BEGIN {
        printf "%10d %11.4fs %9.4fs %12d %11.4fs %11.4fs %10.3f %10.1f %10.1f %10.3f\n", r, ps, sys, pf, m, w, ps / m, ps / w,
            kb * 1024 / r, kb * 1024 / lim
    }'
done

# The steady figure on a noisy machine: instructions a row, counted by
# callgrind over a whole run at a million rows, for each shape of row that
# make_export.awk writes, the largest of the counts at four header lengths
# (bench/shapes.sh), the jobs side by side; and, at the largest size given,
# powerscreen's time over that of `wc -l`. Each export's output is checked
# against mawk's.
. bench/shapes.sh
largest=${sizes[0]}
for rows in "${sizes[@]}"; do [ "$rows" -le "$largest" ] || largest=$rows; done
count_all "$PWD/$tool" "$PWD/$(dirname "$input")" build/bench/counts
# worst SHAPE: the largest count a row of the shape and the header length it was at.
worst() {
    cat build/bench/counts/*.tsv | awk -F '\t' -v s="$1" '
        $1 == s && (int($5 / $4) > worst || at == "") { worst = int($5 / $4); at = $2 }
        END { print worst, at }'
}
printf '\n%-14s %10s %16s %14s %18s\n' shape "bytes/row" "instructions/row" "at header B" "/wc -l at $largest"
for shape in "${shapes[@]}"; do
    read -r n at <<<"$(worst "$shape")"
    export_file=$exports/shape-$shape-$largest.csv
    [ -s "$export_file" ] || LC_ALL=C mawk -v rows="$largest" -v shape="$shape" -f bench/make_export.awk >"$export_file"
    ln -sf "$PWD/$export_file" "$input"
    runs=10
    [ "$largest" -ge 5000000 ] && runs=5
    hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$exports/shape-$shape.json" \
        -n powerscreen "$tool" -n wc "wc -l $export_file" >/dev/null 2>>"$warnings"
    bytes=$(($(stat -c %s "$export_file") / largest))
    awk -v s="$shape" -v b="$bytes" -v n="$n" -v h="$at" -v p="$(median "$exports/shape-$shape.json" powerscreen)" \
        -v w="$(median "$exports/shape-$shape.json" wc)" 'BEGIN { printf "%-14s %10d %16d %14d %18.1f\n", s, b, n, h, p / w }'
    # The large exports of the other shapes are made again on the next run.
    [ "$largest" -lt 5000000 ] || rm -f "$export_file"
done

if [ -n "${seconds[1000000]:-}" ] && [ -n "${seconds[10000000]:-}" ]; then
    awk -v a="${seconds[1000000]}" -v b="${seconds[10000000]}" 'BEGIN { printf "\ngrowth from 1M to 10M rows: %.2f times the time\n", b / a }'
fi

windows_sizes=()
for rows in "${sizes[@]}"; do [ "$rows" -ge 1000000 ] && windows_sizes+=("$rows"); done
if ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
    echo "bench: no Windows part (g++-mingw-w64-i686 or wine is not installed)"
elif [ ${#windows_sizes[@]} -gt 0 ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" >/dev/null
    exe=$PWD/build/windows/powerscreen.exe
    export WINEPREFIX=$PWD/build/bench/wineprefix WINEDEBUG=-all
    [ -d "$WINEPREFIX" ] || { wineboot -i && wineserver -w; } >/dev/null 2>&1
    # One wineserver for every run, so that Wine's start-up is paid once.
    wineserver -p
    trap 'wineserver -k' EXIT
    wine_input=$WINEPREFIX/drive_c/users/Zemlor/Desktop/s1.csv
    mkdir -p "$(dirname "$wine_input")"

    printf '\n%10s %12s %12s %12s %14s %14s\n' rows linux exe "exe to null" "exe/linux" "null/file"
    for rows in "${windows_sizes[@]}"; do
        export_file=$exports/rows-$rows.csv
        ln -sf "$PWD/$export_file" "$input"
        ln -sf "$PWD/$export_file" "$wine_input"
        "$tool" </dev/null >"$exports/linux.out"
        wine "$exe" </dev/null | tr -d '\r' >"$exports/exe.out"
        if ! cmp -s "$exports/linux.out" "$exports/exe.out"; then
            echo "bench: powerscreen.exe and the Linux build disagree on $export_file" >&2
            exit 1
        fi
        runs=10
        [ "$rows" -ge 5000000 ] && runs=5
        hyperfine --style none --warmup 1 --runs "$runs" --export-json "$exports/windows-$rows.json" \
            -n linux "$tool </dev/null >$exports/linux.out" \
            -n exe "wine $exe </dev/null >$exports/exe.out" \
            -n null "wine $exe </dev/null >/dev/null" >/dev/null 2>>"$warnings"
        json=$exports/windows-$rows.json
        awk -v r="$rows" -v l="$(median "$json" linux)" -v e="$(median "$json" exe)" -v n="$(median "$json" null)" 'BEGIN {
            printf "%10d %11.4fs %11.4fs %11.4fs %14.3f %14.3f\n", r, l, e, n, e / l, n / e
        }'
    done

    # The exe's time a byte on each shape over that on the bench's rows, at
    # the largest size, stdout to a file.
    rows=${windows_sizes[-1]}
    printf '\n%-14s %22s\n' shape "exe time/byte / bench's"
    for shape in "${shapes[@]}"; do
        export_file=$exports/shape-$shape-$rows.csv
        [ -s "$export_file" ] || LC_ALL=C mawk -v rows="$rows" -v shape="$shape" -f bench/make_export.awk >"$export_file"
        ln -sf "$PWD/$export_file" "$wine_input"
        runs=10
        [ "$rows" -ge 5000000 ] && runs=5
        hyperfine --style none --warmup 1 --runs "$runs" --export-json "$exports/exe-$shape.json" \
            -n exe "wine $exe </dev/null >$exports/exe.out" >/dev/null 2>>"$warnings"
        per_byte=$(awk -v t="$(median "$exports/exe-$shape.json" exe)" -v b="$(stat -c %s "$export_file")" 'BEGIN { print t / b }')
        [ "$shape" != bench ] || bench_per_byte=$per_byte
        awk -v s="$shape" -v p="$per_byte" -v q="$bench_per_byte" 'BEGIN { printf "%-14s %22.2f\n", s, p / q }'
        [ "$rows" -lt 5000000 ] || [ "$shape" = bench ] || rm -f "$export_file"
    done
fi
[ -s "$warnings" ] && echo "bench: hyperfine's warnings are in $warnings"
exit 0
