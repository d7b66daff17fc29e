#!/bin/bash
# `cmake --install` into a scratch prefix, then the installed programs used
# from there: capture finds the installed media, the man pages render, the
# desktop entry validates, the icons are in place, and nothing of the tests
# or benchmarks is installed.
#
#   install_test.sh BUILD_DIR VERSION
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
build=$1
prefix="$PKG_TMP/prefix"
cmake --install "$build" --prefix "$prefix" >"$PKG_TMP/install.log" 2>&1 ||
  fail "cmake --install: $(tail -n 5 "$PKG_TMP/install.log")"

programs=$(cd "$prefix/bin" && ls | sort | tr '\n' ' ')
[ "$programs" = "drifnox drifnox-capture drifnox-media " ] ||
  fail "bin/ holds '$programs', not just the three programs"

check_every_program "$2" "$prefix"/bin/*
check_installed_media "$prefix/bin/drifnox-capture" "$prefix/share/drifnox/media"
check_man_pages "$prefix/share/man"
desktop-file-validate "$prefix/share/applications/drifnox.desktop" ||
  fail "the desktop entry does not validate"
for icon in 256x256/apps/drifnox.png scalable/apps/drifnox.svg; do
  [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done
for notice in libjpeg-turbo Tremor libogg libvorbis SDL2 DejaVu-Sans-Bold; do
  grep -qi "copyright" "$prefix/share/doc/drifnox/third-party/$notice.txt" ||
    fail "no notice for $notice"
done
grep -q "MIT License" "$prefix/share/doc/drifnox/LICENSE" || fail "no LICENSE"
"$prefix/bin/drifnox" --help | grep -q "share/drifnox/media" ||
  fail "drifnox --help does not say where the installed media are"
echo PASS
