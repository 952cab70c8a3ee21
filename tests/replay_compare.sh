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
"$linux_replay" in linux >linux.summary
# Relative paths: Wine maps the working directory to a drive of its own.
"$wine" "$windows_replay" in windows >windows.summary
echo "Linux:   $(cat linux.summary)"
echo "Windows: $(tr -d '\r' <windows.summary)"
# diff says 1 when the reports differ, and more when it could not compare them.
status=0
diff -rq --strip-trailing-cr linux windows >differing.txt || status=$?
[ $status -le 1 ] || { echo "diff failed with status $status" >&2; exit 1; }
echo "reports that differ: $(wc -l <differing.txt)"
if [ $status = 1 ] || [ "$(cat linux.summary)" != "$(tr -d '\r' <windows.summary)" ]; then
    diff -r --strip-trailing-cr linux windows | head -40
    exit 1
fi
