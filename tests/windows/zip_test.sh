#!/bin/bash
# The Windows release zip unpacked into an empty folder: it holds a stripped
# drifnox.exe with its icon and version, the media, README.txt (CR LF, with
# how to run under Wine), LICENSE and the notices and no DLL, and the show it runs under Wine from there matches
# the headless frames of the same media; Escape ends it with exit code 0.
#
#   zip_test.sh --zip ZIP --work DIR --version VERSION --capture-tool DRIFNOX_CAPTURE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip='' work='' version='' capture_tool=''
while [ $# -gt 0 ]; do
  case "$1" in
    --zip) zip=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --capture-tool) capture_tool=$2; shift 2 ;;
    *) echo "FAIL: unknown argument $1" >&2; exit 1 ;;
  esac
done
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$zip" ] || fail "no $zip"
rm -rf "$work"
mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped"
folder="$work/unzipped/drifnox-$version-windows-x86_64"
exe="$folder/drifnox.exe"

for file in drifnox.exe ka.jp lo.jp music.ogg README.txt LICENSE third-party/libjpeg-turbo.txt \
  third-party/Tremor.txt third-party/libogg.txt; do
  [ -s "$folder/$file" ] || fail "the zip has no $file"
done
[ -z "$(find "$work/unzipped" -iname '*.dll')" ] || fail "the zip holds a DLL"
# README.txt for Windows' own editors: every line ends in CR LF; it says how
# to run the intro under Wine.
readme="$folder/README.txt"
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt has lines without CR LF"
grep -qF 'wine explorer /desktop=drifnox,800x600 drifnox.exe' "$readme" ||
  fail "README.txt does not say how to run it under Wine"
objdump=x86_64-w64-mingw32-objdump
! "$objdump" -h "$exe" | grep -q '\.debug' || fail "drifnox.exe keeps debugging sections"
"$objdump" -t "$exe" | grep -q '^no symbols$' || fail "drifnox.exe keeps its symbol table"
"$objdump" -h "$exe" | grep -q '\.rsrc' || fail "drifnox.exe has no resources"
strings -el "$exe" | grep -qx "$version" || fail "drifnox.exe has no version resource for $version"
# The DLLs it imports are the system's own.
imports=$("$objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
for dll in $imports; do
  case "$dll" in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | shell32.dll | ole32.dll | \
      winmm.dll | api-ms-win-*) ;;
    *) fail "drifnox.exe imports $dll" ;;
  esac
done
echo "ok: the zip holds a stripped drifnox.exe ($imports) with its media, README, licence and notices"

bash "$here/show_test.sh" --exe "$exe" --work "$work/show" --packaged --capture-tool "$capture_tool"
