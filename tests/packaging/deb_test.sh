#!/bin/bash
# The Debian package as an administrator uses it: lintian finds no error, it
# installs with dpkg, its programs run from /usr/bin, and removing it leaves
# none of its files behind. Installing needs root: skipped (77) otherwise.
#
#   deb_test.sh PACKAGE_DIR VERSION
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
deb="$1/drifnox_$2_amd64.deb"
[ -f "$deb" ] || fail "no $deb"

lintian --fail-on error "$deb" >"$PKG_TMP/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$PKG_TMP/lintian.log")"
echo "ok: lintian reports no error"

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: installing the package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' drifnox 2>/dev/null | grep -q 'install ok installed'; then
  echo "SKIP: a drifnox package is already installed on this machine"
  exit 77
fi
# dpkg refuses at once while another package manager holds its lock (an
# unattended upgrade, a parallel set-up): wait for it, for a while.
dpkg_waiting() {
  local tries=0
  until "$@" >"$PKG_TMP/dpkg.log" 2>&1; do
    grep -q 'lock' "$PKG_TMP/dpkg.log" && [ $((tries += 1)) -lt 90 ] || return 1
    sleep 2
  done
}
dpkg_waiting dpkg -i "$deb" || fail "dpkg -i: $(cat "$PKG_TMP/dpkg.log")"
trap 'dpkg -r drifnox >/dev/null 2>&1 || true; rm -rf "$PKG_TMP"' EXIT
dpkg -L drifnox >"$PKG_TMP/files"

[ "$(command -v drifnox-capture)" = /usr/bin/drifnox-capture ] || fail "drifnox-capture not on PATH"
check_installed_media /usr/bin/drifnox-capture /usr/share/drifnox/media
mapfile -t programs < <(grep "^/usr/bin/" "$PKG_TMP/files")
check_every_program "$2" "${programs[@]}"
check_man_pages /usr/share/man

dpkg_waiting dpkg -r drifnox || fail "dpkg -r: $(cat "$PKG_TMP/dpkg.log")"
left=""
while read -r path; do
  [ -f "$path" ] || [ -L "$path" ] && left="$left $path"
done <"$PKG_TMP/files"
[ -d /usr/share/drifnox ] && left="$left /usr/share/drifnox"
[ -d /usr/share/doc/drifnox ] && left="$left /usr/share/doc/drifnox"
[ -z "$left" ] || fail "left after dpkg -r:$left"
echo "ok: dpkg -r leaves nothing behind"
echo PASS
