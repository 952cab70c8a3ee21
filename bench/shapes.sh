# shellcheck shell=bash
# The shapes of row whose instructions the benchmark counts, and the header
# lengths it counts each at; sourced by run.sh and check_instructions.sh.
shapes=(bench milliseconds 7-columns 12-columns ms-12-columns lf-tab widths odd-rows long-names one-width)
# The GBK header cut or padded to these lengths puts the first row at
# offsets 3, 9, 18 and 31 (CR LF; one less with LF), each its own modulo 16
# and 64: rows of one width keep their offset modulo 16 all the way down.
header_lengths=(1 7 16 29)
count_rows=1000000

# count_all TOOL DESKTOP OUT: runs count_instructions.sh for every shape at
# every header length, side by side where each job can have a mount
# namespace of its own (else one at a time), and leaves a .tsv a job in OUT.
count_all() {
    local tool=$1 desktop=$2 out=$3 jobs shape length
    rm -rf "$out"
    mkdir -p "$out" "$desktop"
    if unshare --mount --map-root-user true 2>/dev/null; then
        export BENCH_OWN_MOUNT=1
        jobs=$(nproc)
    else
        echo "bench: no mount namespace to be had; counting one export at a time" >&2
        export BENCH_OWN_MOUNT=0
        jobs=1
    fi
    for shape in "${shapes[@]}"; do
        for length in "${header_lengths[@]}"; do echo "$shape $length"; done
    done | xargs -P "$jobs" -L 1 bench/count_instructions.sh "$tool" "$desktop" "$out" "$count_rows"
}
