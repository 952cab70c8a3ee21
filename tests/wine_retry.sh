#!/bin/sh
# Runs a Windows program under Wine, as CTest's emulator: wine_retry.sh
# WINE PROGRAM [ARG...]. When Wine itself dies by SIGSEGV, it runs the
# program once more and says so on stderr, for the summary of
# tests/run_all.sh. A fault in the program does not end Wine by a signal:
# Wine ends the process with Windows' exception code, which fails the test.
"$@"
status=$?
if [ $status -eq 139 ]; then
    echo "wine_retry: Wine died by SIGSEGV; running it once more: $*" >&2
    "$@"
    status=$?
fi
exit $status
