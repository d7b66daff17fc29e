#!/bin/bash
# A start-up check that fails under Wine: the intro shows a box titled
# "Error" with the check's message over the desktop as the user had it (its
# own display mode, the cursor shown, also after a screen that failed to
# open had hidden it), and once it is dismissed with Return the run ends with
# exit code 0.
#
#   error_box_test.sh CASE --exe EXE --box-text BOX_TEXT_EXE
#                     --desktop-state DESKTOP_STATE_EXE --work DIR
#
#   dinput   DirectInput is disabled     "Can't open DirectX 7 Or later"
#   sound    no sound server             "Can't open DirectX or Sound Card is not present"
#   screen   a 1024x768 X screen         "Can't open a 800*600 - 32 bit screen !"
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"

case_name=${1:-}
shift || true
exe='' work='' box_text='' desktop_state=''
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --box-text) box_text=$2; shift 2 ;;
    --desktop-state) desktop_state=$2; shift 2 ;;
    *) fail "unknown argument $1" ;;
  esac
done
[ -n "$exe" ] && [ -n "$work" ] && [ -n "$box_text" ] && [ -n "$desktop_state" ] ||
  fail "usage: $0 CASE --exe EXE --box-text BOX_TEXT_EXE --desktop-state DESKTOP_STATE_EXE --work DIR"

width=800 height=600 sound=yes overrides=
case "$case_name" in
  dinput) expected="Can't open DirectX 7 Or later" overrides="dinput=d" ;;
  sound) expected="Can't open DirectX or Sound Card is not present" sound=no ;;
  screen) expected="Can't open a 800*600 - 32 bit screen !" width=1024 height=768 ;;
  *) fail "unknown case '$case_name'" ;;
esac

need_exe "$exe"
session_begin "$work"
start_display $width $height
if [ $sound = yes ]; then start_sound; else no_sound; fi
make_prefix
make_media "$work/media"
start_intro "$exe" "$work/media" "$overrides"

"$wine" "$box_text" Error >"$work/box.txt" 2>/dev/null || fail "no box titled Error appeared"
text=$(tr -d '\r' <"$work/box.txt")
focus_window Error
"$wine" "$desktop_state" >"$work/desktop.txt" 2>/dev/null || fail "desktop_state failed"
desktop=$(tr -d '\r' <"$work/desktop.txt" | paste -sd ' ')
tap_key Return
wait_intro 15

status=0
if [ "$text" != "$expected" ]; then
  echo "FAIL: the box says '$text', expected '$expected'" >&2
  status=1
else
  echo "ok: the box says '$text'"
fi
# The X screen's depth of 24 bits shows as a 32-bit mode.
expected_desktop="cursor shown mode ${width}x${height}x32"
if [ "$desktop" != "$expected_desktop" ]; then
  echo "FAIL: under the box the desktop is '$desktop', expected '$expected_desktop'" >&2
  status=1
else
  echo "ok: under the box the desktop is '$desktop'"
fi
if [ "$intro_status" != 0 ]; then
  echo "FAIL: exit code $intro_status after the box" >&2
  status=1
else
  echo "ok: exit code 0 after the box"
fi
[ $status = 0 ] && echo "PASS"
exit $status
