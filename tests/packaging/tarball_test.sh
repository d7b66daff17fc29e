#!/bin/bash
# The Linux tarball unpacked anywhere works from there: its programs find
# the media relative to themselves.
#
#   tarball_test.sh PACKAGE_DIR VERSION
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
tarball="$1/drifnox-$2-Linux-x86_64.tar.gz"
[ -f "$tarball" ] || fail "no $tarball"
mkdir -p "$PKG_TMP/somewhere/else"
tar -xzf "$tarball" -C "$PKG_TMP/somewhere/else"
root="$PKG_TMP/somewhere/else/drifnox-$2-Linux-x86_64"
check_every_program "$2" "$root"/bin/*
check_installed_media "$root/bin/drifnox-capture" "$root/share/drifnox/media"
check_man_pages "$root/share/man"
echo PASS
