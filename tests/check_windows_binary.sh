#!/bin/sh
# Checks that the given powerscreen.exe is a 32-bit console program that
# needs no DLL beyond Windows' own and can use 4 GiB of address space.
set -eu
exe=$1
description=$(file -b "$exe")
case $description in
"PE32 executable (console) Intel 80386"*) ;;
*) echo "not a 32-bit console program: $description" >&2; exit 1 ;;
esac
headers=$(i686-w64-mingw32-objdump -p "$exe")
echo "$headers" | grep -q 'large address aware' || { echo "not large address aware" >&2; exit 1; }
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
for dll in $dlls; do
    case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
    *) echo "needs a DLL that Windows lacks: $dll" >&2; exit 1 ;;
    esac
done
echo "$description; DLLs:" $dlls
