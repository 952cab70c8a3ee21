#!/usr/bin/env bash
# Checks that the two packages hold the program, stripped, the README, the
# changelog, the licence and the sample export, and the ZIP also the
# Simplified and the Traditional Chinese README; the ZIP's texts with CR LF
# line ends for Notepad, the English README, the changelog and the licence
# in ASCII, the Chinese READMEs in UTF-8 with a BOM, and the Traditional one
# in characters of Big5, which lacks those only of Simplified Chinese; and
# that the program from each, run on that sample, exits 0 with nothing on
# stderr and prints what the Linux build prints for it and the README shows:
# the exe from the ZIP under Wine, with CR LF line ends; the Linux binary
# from the tarball with drive C: mounted in a mount namespace of its own.
# Where no such namespace can be made (a chroot, many containers), that run
# is skipped with a line "SKIPPED: <what>: <reason>", which tests/run_all.sh
# lists in its summary.
#   check_packages.sh REPLAY WINEPREFIX
# REPLAY is the Linux test build's replay; WINEPREFIX a booted Wine prefix.
set -euo pipefail
replay=$1
export WINEPREFIX="$2" WINEDEBUG=-all
version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
zip=build/windows/powerscreen-$version-win32.zip
tgz=build/release/powerscreen-$version-linux-x86_64.tar.gz

# expect_files PACKAGE FILE...: the package holds these files and no others.
expect_files() {
    local package=$1 got wanted
    shift
    got=$(cmake -E tar tf "$package" | grep -v '/$' | sort)
    wanted=$(for file; do echo "$file"; done | sort)
    [ "$got" = "$wanted" ] || { printf '%s holds:\n%s\nnot:\n%s\n' "$package" "$got" "$wanted" >&2; exit 1; }
}
win=powerscreen-$version-win32
expect_files "$zip" $win/powerscreen.exe $win/README.txt $win/README.zh-CN.txt $win/README.zh-TW.txt $win/CHANGELOG.txt \
    $win/LICENSE.txt $win/sample/s1.csv
linux=powerscreen-$version-linux-x86_64
doc=$linux/share/doc/powerscreen
expect_files "$tgz" $linux/bin/powerscreen $doc/README.md $doc/CHANGELOG.md $doc/LICENSE $doc/sample/s1.csv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$OLDPWD/$zip" && cmake -E tar xf "$OLDPWD/$tgz")
cmp "$work/$win/sample/s1.csv" sample/C/Users/Zemlor/Desktop/s1.csv
cmp "$work/$doc/sample/s1.csv" sample/C/Users/Zemlor/Desktop/s1.csv
cmp "$work/$doc/LICENSE" LICENSE
sh tests/check_windows_binary.sh "$work/$win/powerscreen.exe" "$version"

# Both programs are stripped: the exe of its debugging sections, the Linux
# binary (built without them) of its symbols.
sections=$(i686-w64-mingw32-objdump -h "$work/$win/powerscreen.exe")
! grep -E ' \.z?debug' <<<"$sections" || { echo "the exe is not stripped" >&2; exit 1; }
file -b "$work/$linux/bin/powerscreen" | grep -q ', stripped' || { echo "the Linux binary is not stripped" >&2; exit 1; }

# expect_crlf FILE: every line of FILE ends in CR LF, the last one included.
expect_crlf() {
    [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] || { echo "$1 does not end in CR LF" >&2; exit 1; }
    [ "$(tr -cd '\n' <"$1" | wc -c)" = "$(grep -c $'\r$' "$1")" ] || { echo "$1 has a bare LF" >&2; exit 1; }
}
expect_crlf "$work/$win/README.txt"
expect_crlf "$work/$win/README.zh-CN.txt"
expect_crlf "$work/$win/README.zh-TW.txt"
expect_crlf "$work/$win/CHANGELOG.txt"
expect_crlf "$work/$win/LICENSE.txt"
cmp "$work/$win/CHANGELOG.txt" <(sed 's/$/\r/' CHANGELOG.md)
cmp "$work/$win/LICENSE.txt" <(sed 's/$/\r/' LICENSE)
grep -qx "Version $version"$'\r' "$work/$win/README.txt" || { echo "README.txt does not name version $version" >&2; exit 1; }
# Notepad shows ASCII alike in every code page; the Chinese READMEs, UTF-8,
# only with the BOM that tells them so.
for text in README.txt CHANGELOG.txt LICENSE.txt; do
    ! LC_ALL=C grep -q $'[^\t\r -~]' "$work/$win/$text" || { echo "$text is not ASCII" >&2; exit 1; }
done
for readme in README.zh-CN.txt README.zh-TW.txt; do
    [ "$(head -c 3 "$work/$win/$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
        { echo "$readme does not start with the UTF-8 BOM" >&2; exit 1; }
    iconv -f UTF-8 -t UTF-16 "$work/$win/$readme" >/dev/null || { echo "$readme is not UTF-8" >&2; exit 1; }
    grep -qx "版本 $version"$'\r' "$work/$win/$readme" || { echo "$readme does not name version $version" >&2; exit 1; }
done
tail -c +4 "$work/$win/README.zh-TW.txt" | iconv -f UTF-8 -t BIG5 >/dev/null ||
    { echo "README.zh-TW.txt holds a character that Big5 lacks" >&2; exit 1; }

# The report on the sample: the Linux build's, which the README shows as the
# demo's output, followed by the summary of its figures and the prompt.
mkdir -p "$work/sample" "$work/linux"
cp sample/C/Users/Zemlor/Desktop/s1.csv "$work/sample/"
"$replay" "$work/sample" "$work/linux" >/dev/null
report=$work/linux/s1.csv
# The summary's indented lines, which name places in the export, are left out.
awk '/what it shows in a terminal of 80 columns:$/ { f = 1; next } f == 1 && /^```$/ { f = 2; next }
     f == 2 && /^```$/ { exit } f == 2 && !/^  / { print } f == 2 && /^  the highest is/ { print $4 }' \
    README.md >"$work/readme.out"
{
    cat "$report"
    awk '/ $/ { flags++; above += $1 == 1; next } { if (n++ == 0 || $1 + 0 > top + 0) top = $1 }
         END { printf "powerscreen: %d active-power readings, %d above 190 (flag 1)\n%s,\n", flags, above, top
               print "Press Enter to exit." }' "$report"
} | cmp "$work/readme.out" - || { echo "README.md's demo is not what the program shows" >&2; exit 1; }

# expect_run NAME OUT ERR STATUS WANTED: a run exited 0, said nothing on
# stderr and wrote exactly the bytes of WANTED.
expect_run() {
    [ "$4" = 0 ] || { echo "$1 exited with status $4" >&2; exit 1; }
    [ ! -s "$3" ] || { echo "$1 wrote on stderr:" >&2; cat "$3" >&2; exit 1; }
    cmp "$2" "$5" || { echo "$1 printed another report" >&2; exit 1; }
}

# One wineserver for the exe's runs, up with Wine's services before the
# first, as in the tests: any server still up is ended first, since
# wineserver -p fails while another runs.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null; wineserver -w; rm -rf "$work"' EXIT
wine wineboot </dev/null >/dev/null 2>&1
desktop=$WINEPREFIX/drive_c/users/Zemlor/Desktop
mkdir -p "$desktop"
cp "$work/$win/sample/s1.csv" "$desktop/s1.csv"
status=0
wine "$work/$win/powerscreen.exe" </dev/null >"$work/exe.out" 2>"$work/exe.err" || status=$?
rm -f "$desktop/s1.csv"
sed 's/$/\r/' "$report" >"$work/crlf.out"
expect_run "the exe from the ZIP" "$work/exe.out" "$work/exe.err" $status "$work/crlf.out"

# The binary reads /mnt/c, which only a mount namespace puts the sample in
# without touching the host. A chroot or a container may refuse one: a
# harmless probe tells, and only its failure skips the run.
ran="the program from each prints"
if unshare --map-root-user --mount true 2>"$work/unshare.err"; then
    status=0
    unshare --mount --map-root-user sh -c 'mount -t tmpfs tmpfs /mnt && mkdir -p /mnt/c/Users/Zemlor/Desktop &&
        cp "$1" /mnt/c/Users/Zemlor/Desktop/s1.csv && exec "$2" </dev/null' \
        sh "$work/$doc/sample/s1.csv" "$work/$linux/bin/powerscreen" >"$work/tgz.out" 2>"$work/tgz.err" || status=$?
    expect_run "the binary from the tarball" "$work/tgz.out" "$work/tgz.err" $status "$report"
else
    why=$(tr '\n' ' ' <"$work/unshare.err" | sed 's/ *$//')
    echo "SKIPPED: the binary from the tarball on the sample: no user and mount namespace here" \
        "(${why:-unshare --map-root-user --mount true failed})"
    ran="the exe from the ZIP prints"
fi

echo "packages: $zip and $tgz hold what they should; $ran the sample's $(wc -l <"$report") lines"
