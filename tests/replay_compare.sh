#!/bin/sh
# Replays the fuzz corpus and 4,000 generated exports through the Linux
# build and through the Windows build under Wine, and fails on any byte of
# difference between their reports but the Windows build's CR before LF.
set -eu
linux_replay=$1 wine=$2 windows_replay=$3 make_exports=$4 corpus=$5 work=$6
rm -rf "$work"
mkdir -p "$work/in" "$work/linux" "$work/windows"
cp "$corpus"/* "$work/in/"
"$make_exports" "$work/in" 4000 1
cd "$work"
linux_summary=$("$linux_replay" in linux)
# Relative paths: Wine maps the working directory to a drive of its own.
windows_summary=$("$wine" "$windows_replay" in windows | tr -d '\r')
echo "Linux:   $linux_summary"
echo "Windows: $windows_summary"
differing=$(diff -rq --strip-trailing-cr linux windows | wc -l)
echo "reports that differ: $differing"
[ "$differing" = 0 ] && [ "$linux_summary" = "$windows_summary" ] || { diff -r --strip-trailing-cr linux windows | head -40; exit 1; }
