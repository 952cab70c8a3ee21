#!/bin/sh
# Checks that the two packages hold the program, the README, the changelog
# and the sample export, and that the exe from the ZIP, run under Wine on
# that sample, prints what the Linux build prints for it and the README
# shows.
#   check_packages.sh REPLAY WINEPREFIX
# REPLAY is the Linux test build's replay; WINEPREFIX a booted Wine prefix.
set -eu
replay=$1
export WINEPREFIX="$2" WINEDEBUG=-all
version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
zip=build/windows/powerscreen-$version-win32.zip
tgz=build/release/powerscreen-$version-linux-x86_64.tar.gz

# expect_files PACKAGE FILE...: the package holds these files and no others.
expect_files() {
    package=$1
    shift
    got=$(cmake -E tar tf "$package" | grep -v '/$' | sort)
    wanted=$(for file; do echo "$file"; done | sort)
    [ "$got" = "$wanted" ] || { printf '%s holds:\n%s\nnot:\n%s\n' "$package" "$got" "$wanted" >&2; exit 1; }
}
win=powerscreen-$version-win32
expect_files "$zip" $win/bin/powerscreen.exe $win/doc/README.md $win/doc/CHANGELOG.md $win/doc/sample/s1.csv
linux=powerscreen-$version-linux-x86_64
doc=$linux/share/doc/powerscreen
expect_files "$tgz" $linux/bin/powerscreen $doc/README.md $doc/CHANGELOG.md $doc/sample/s1.csv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$OLDPWD/$zip")
cmp "$work/$win/doc/sample/s1.csv" sample/C/Users/Zemlor/Desktop/s1.csv
sh tests/check_windows_binary.sh "$work/$win/bin/powerscreen.exe" "$version"

mkdir -p "$work/sample" "$work/linux"
cp sample/C/Users/Zemlor/Desktop/s1.csv "$work/sample/"
"$replay" "$work/sample" "$work/linux" >/dev/null
desktop=$WINEPREFIX/drive_c/users/Zemlor/Desktop
mkdir -p "$desktop"
cp "$work/$win/doc/sample/s1.csv" "$desktop/s1.csv"
wine "$work/$win/bin/powerscreen.exe" </dev/null | tr -d '\r' >"$work/exe.out"
rm -f "$desktop/s1.csv"
cmp "$work/exe.out" "$work/linux/s1.csv"
# The README shows that report as the demo's output.
awk '/This is what it prints:$/ { f = 1; next } f == 1 && /^```$/ { f = 2; next } f == 2 && /^```$/ { exit } f == 2' \
    README.md | cmp - "$work/exe.out"
echo "packages: $zip and $tgz hold what they should; the exe from the ZIP prints $(wc -l <"$work/exe.out") lines, as the Linux build does"
