#!/usr/bin/env bash
# Builds and runs every test: the Linux build, the same suite under ASan and
# UBSan, and when the cross compiler and Wine are installed, the unit tests
# as Windows programs, powerscreen.exe end to end and the replay of both
# builds, all under Wine. POWERSCREEN_LARGE_FILE_TESTS=1 adds an export of 2.2 GiB.
#   --strict  warnings are errors, and missing Windows tools fail the run
set -euo pipefail
cd "$(dirname "$0")/.."

strict=0
[ "${1:-}" = --strict ] && strict=1
args=()
[ $strict = 1 ] && args+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
jobs=$(nproc)
wine=()

if command -v i686-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
    cmake --preset windows "${args[@]}"
    cmake --build --preset windows -j "$jobs"
    cmake --preset windows-test "${args[@]}"
    cmake --build --preset windows-test -j "$jobs"
    ctest --preset windows-test
    wine=(-DPOWERSCREEN_WINE_EXE="$PWD/build/windows/powerscreen.exe"
          -DPOWERSCREEN_WINE_REPLAY="$PWD/build/windows-test/tests/replay.exe")
elif [ $strict = 1 ]; then
    echo "run_all: i686-w64-mingw32-g++ or wine is missing" >&2
    exit 1
else
    echo "SKIPPED: the Windows tests (i686-w64-mingw32-g++ or wine is not installed)"
    wine=(-DPOWERSCREEN_WINE_EXE= -DPOWERSCREEN_WINE_REPLAY=)
fi

cmake --preset test "${args[@]}" "${wine[@]}"
cmake --build --preset test -j "$jobs"
ctest --preset test

cmake --preset asan "${args[@]}"
cmake --build --preset asan -j "$jobs"
ctest --preset asan
