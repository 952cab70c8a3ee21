#!/bin/sh
# Checks that the given powerscreen.exe is a 32-bit console program that
# needs no DLL beyond Windows' own, can use 4 GiB of address space and, when
# a version is given, carries it in its version resource.
set -eu
exe=$1 version=${2:-}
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
if [ -n "$version" ]; then
    # The resource's texts are UTF-16.
    strings -e l "$exe" | grep -A1 -x ProductVersion | grep -qx "$version" ||
        { echo "no ProductVersion $version in the version resource" >&2; exit 1; }
fi
echo "$description; DLLs:" $dlls${version:+; version $version}
