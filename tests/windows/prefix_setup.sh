#!/bin/bash
# Makes the Wine prefix every Wine test copies (wine_session.sh's
# make_prefix), once per test run.
#
#   prefix_setup.sh --work DIR     the prefix is DIR/prefix
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"

[ "${1:-}" = --work ] && [ -n "${2:-}" ] || fail "usage: $0 --work DIR"
prefix=$2/prefix
session_begin "$2/session"
start_display 800 600
no_sound
unset DRIFNOX_WINE_PREFIX
make_prefix
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w >/dev/null 2>&1 || true
rm -rf "$prefix"
mv "$WINEPREFIX" "$prefix"
unset WINEPREFIX
echo "Wine prefix ready in $prefix"
