#!/usr/bin/env bash
# Builds and runs every test: the Linux build, the same suite under ASan and
# UBSan, natively and as a 32-bit build with the exe's SSE2 arithmetic, and
# on the Windows build under Wine the unit tests as Windows programs,
# powerscreen.exe end to end and the replay of both builds; then builds
# both packages and checks what they hold. Run as root it first
# installs what it lacks. POWERSCREEN_LARGE_FILE_TESTS=1 adds an export of
# 2.2 GiB and, under Wine, one that fills the 32-bit address space.
#   --strict      warnings are errors
#   --linux-only  leave out everything Windows (the summary says so)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/packages.sh

strict=0 linux_only=0
for arg; do
    case $arg in
    --strict) strict=1 ;;
    --linux-only) linux_only=1 ;;
    *) echo "usage: tests/run_all.sh [--strict] [--linux-only]" >&2; exit 2 ;;
    esac
done

packages=(cmake g++ g++-multilib libgtest-dev libfast-float-dev strace file util-linux mawk)
[ $linux_only = 1 ] || packages+=(g++-mingw-w64-i686 wine wine32:i386 locales)
need_packages run_all "${packages[@]}"
# The users whom Wine plays (tests/languages.txt): their suites, and the
# glibc locales that Wine takes their language from, made where missing.
e2e_suites=()
while read -r suite _ _ _ _ locale; do
    case $suite in '#'* | '') continue ;; -) suite= ;; esac
    e2e_suites+=("e2e_wine$suite" "e2e_wine_zemlor$suite")
    [ $linux_only = 1 ] || [ "$locale" = - ] || need_locale run_all "${locale%%.*}" "${locale#*.}"
done <tests/languages.txt

# Every configure says it, so no build tree keeps an earlier run's choice.
werror=(-DCMAKE_COMPILE_WARNING_AS_ERROR=$([ $strict = 1 ] && echo ON || echo OFF))
jobs=$(nproc)
logs=build/run_all
rm -rf "$logs"
mkdir -p "$logs"
groups=() failed=0

# run_group NAME PRESET [TEST...]: runs one ctest preset and notes how it
# went. It fails when one of the named tests is not among those that ran,
# or when an end-to-end binary passed without running a single test.
run_group() {
    local name=$1 preset=$2 log=$logs/$2.log total bad result missing=() test empty
    shift 2
    if ctest --preset "$preset" 2>&1 | tee "$log"; then
        result=$(grep -E 'tests passed' "$log")
    else
        result="FAILED: $(grep -E 'tests passed' "$log" || echo 'ctest did not finish')"
        failed=1
    fi
    cp "build/$preset/Testing/Temporary/LastTest.log" "$logs/$preset.last.log" 2>/dev/null || true
    for test; do
        grep -qE "Test +#[0-9]+: $test \." "$log" || missing+=("$test")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        result="FAILED: not run: ${missing[*]}; $result"
        failed=1
    fi
    empty=$(tr -d '\r' <"$logs/$preset.last.log" 2>/dev/null | awk '
        /^[0-9]+\/[0-9]+ Testing: / { test = $3; next }
        test ~ /^e2e_/ && /^\[  PASSED  \] 0 tests/ { print test }' | sort -u || true)
    if [ -n "$empty" ]; then
        result="FAILED: ran no test: $empty; $result"
        failed=1
    fi
    groups+=("$name: $result")
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log")
    bad=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log")
    tests_run=$((tests_run + ${total:-0})) tests_failed=$((tests_failed + ${bad:-0}))
}
tests_run=0 tests_failed=0

if [ $linux_only = 0 ]; then
    cmake --preset windows "${werror[@]}"
    cmake --build --preset windows -j "$jobs"
    cmake --preset windows-test "${werror[@]}"
    cmake --build --preset windows-test -j "$jobs"
    run_group "Windows build, unit tests as .exe under Wine" windows-test wine_start wine_stop
    wine=(-DPOWERSCREEN_WINE_EXE="$PWD/build/windows/powerscreen.exe"
          -DPOWERSCREEN_WINE_REPLAY="$PWD/build/windows-test/tests/replay.exe"
          -DPOWERSCREEN_WINE_HOLDER="$PWD/build/windows-test/tests/hold_export.exe")
else
    wine=(-DPOWERSCREEN_WINE_EXE= -DPOWERSCREEN_WINE_REPLAY= -DPOWERSCREEN_WINE_HOLDER=)
fi

cmake --preset test "${werror[@]}" "${wine[@]}"
cmake --build --preset test -j "$jobs"
windows_tests=()
[ $linux_only = 1 ] || windows_tests=(wine_start wine_stop windows_binary wine_zemlor_start wine_zemlor_stop
    "${e2e_suites[@]}" replay_linux_vs_windows)
run_group "Linux build, unit and end-to-end$([ $linux_only = 1 ] || echo '; powerscreen.exe end to end and the replay, under Wine')" \
    test glibc_expected_is_current meter_shapes_are_the_benchmarks e2e_linux "${windows_tests[@]}"

cmake --preset asan "${werror[@]}"
cmake --build --preset asan -j "$jobs"
run_group "Linux build under ASan and UBSan, unit and end-to-end" asan e2e_linux

cmake --preset asan32 "${werror[@]}"
cmake --build --preset asan32 -j "$jobs"
run_group "32-bit Linux build (-m32, SSE2) under ASan and UBSan, unit and end-to-end" asan32 e2e_linux

packages_result="the packages: not built (--linux-only)"
if [ $linux_only = 0 ]; then
    if cmake --workflow --preset package-linux >"$logs/package-linux.log" 2>&1 &&
        cmake --workflow --preset package-windows >"$logs/package-windows.log" 2>&1 &&
        bash tests/check_packages.sh "$PWD/build/test/tests/replay" "$PWD/build/test/wineprefix" 2>&1 |
            tee "$logs/packages.log"; then
        packages_result="the packages: built, and hold what they should"
    else
        packages_result="the packages: FAILED (logs in $logs)"
        failed=1
    fi
fi

echo
echo "==== Summary"
for group in "${groups[@]}"; do echo "  $group"; done
echo "  $packages_result"
[ $linux_only = 0 ] || echo "  not run: every Windows test (--linux-only)"
echo "Skipped tests, with their reasons:"
# A GoogleTest skip prints "file:line: Skipped", its reason, then
# "[  SKIPPED ] Name (time)"; ctest's log starts each test with "n/m Testing: name".
for last in "$logs"/*.last.log; do
    build=$(basename "$last" .last.log)
    tr -d '\r' <"$last" | awk -v build="$build" '
        /^[0-9]+\/[0-9]+ Testing: / { test = $3; next }
        /: Skipped$/ { want = 1; reason = ""; next }
        want && !/^\[  SKIPPED \]/ { reason = $0; want = 0; next }
        /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
            printf "  [%s] %s: %s\n", test == $4 ? build : build "/" test, $4, reason
            want = 0
        }'
done | sort -u
[ ! -f "$logs/packages.log" ] || sed -n 's/^SKIPPED: /  [packages] /p' "$logs/packages.log"
# tests/wine_retry.sh says when it ran a test once more after Wine itself
# crashed; the test passed or failed on that second run.
retried=$(for last in "$logs"/*.last.log; do
    tr -d '\r' <"$last" | awk -v build="$(basename "$last" .last.log)" '
        /^[0-9]+\/[0-9]+ Testing: / { test = $3; next }
        /^wine_retry: / { printf "  [%s] %s\n", build, test }'
done | sort -u || true)
[ -z "$retried" ] || { echo "Run once more after Wine itself died by SIGSEGV:"; echo "$retried"; }
echo "ctest: $((tests_run - tests_failed)) passed, $tests_failed failed"
exit $failed
