#!/usr/bin/env bash
# Fails when the reader tests' shapes (meter_shapes.hpp, printed by
# print_meter_shape) and the benchmark's (bench/make_export.awk) differ.
#   tests/check_meter_shapes.sh PRINT_METER_SHAPE SOURCE_DIR
set -euo pipefail
print=$1 source=$2
. "$source/bench/shapes.sh"
for shape in "${shapes[@]}"; do
    for bytes in 1 29; do
        "$print" "$shape" 300 "$bytes" >ours.csv
        LC_ALL=C mawk -v shape="$shape" -v rows=300 -v header=gbk -v header_bytes="$bytes" \
            -f "$source/bench/make_export.awk" >bench.csv
        cmp ours.csv bench.csv || { echo "$shape, a header of $bytes bytes: meter_shapes.hpp and make_export.awk differ"; exit 1; }
    done
done
