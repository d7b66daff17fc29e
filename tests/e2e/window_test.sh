# --window on a 1024x768 screen: an 800x600 window that shows the headless
# frames pixel for pixel. Alt+Enter takes it to full screen (the whole
# screen, the show going on there) and back to the 800x600 window, where
# it again shows a headless frame, a later one; Escape then ends it.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kRefreshRate=60

# WIDTHxHEIGHT+X+Y of WINDOW.
geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}

# Waits up to 5 s for WINDOW to take GEOMETRY.
expect_geometry() {
  for _ in $(seq 1 100); do
    [ "$(geometry "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fail "the window is $(geometry "$1"), not $2"
}

alt_enter() {
  xdotool windowfocus --sync "$1"
  xdotool key alt+Return
}

# The headless frame that screenshot NAME shows, among 1 to LAST.
frame_of() {
  "$FRAME_MATCH" "$E2E_TMP/$1.png" "$E2E_TMP/frames" 1 "$2" ||
    fail "screenshot $1 shows none of the headless frames 1 to $2"
}

make_media "$E2E_TMP/media"
XVFB_SCREEN=1024x768 start_xvfb
started=$(now_ms)
start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw" -- --window
window=$(intro_window)
expect_geometry "$window" 800x600+112+84
sleep 2
import-im6.q16 -window "$window" "$E2E_TMP/windowed.png"

alt_enter "$window"
expect_geometry "$window" 1024x768+0+0
sleep 0.5
import-im6.q16 -window root -depth 8 "rgb:$E2E_TMP/full-1.rgb"
sleep 0.5
import-im6.q16 -window root -depth 8 "rgb:$E2E_TMP/full-2.rgb"
still_running "in full screen"
cmp -s "$E2E_TMP/full-1.rgb" "$E2E_TMP/full-2.rgb" && fail "the show stood still in full screen"

alt_enter "$window"
expect_geometry "$window" 800x600+112+84
sleep 0.5
import-im6.q16 -window "$window" "$E2E_TMP/back.png"
shot=$(now_ms)
hold_escape "$window"
wait_for_intro 2
expect_exit_code_0

last=$(((shot - started) * kRefreshRate / 1000 + 2))
"$CAPTURE" --dir "$E2E_TMP/media" --png "$E2E_TMP/frames" --at "1-$last" --frames "$last" \
  >/dev/null || fail "drifnox-capture failed"
before=$(frame_of windowed "$last")
after=$(frame_of back "$last")
[ "$after" -gt $((before + kRefreshRate)) ] ||
  fail "back in the window the show is at frame $after, having been at $before before full screen"
echo "the window showed frame $before, full screen moved on, back in the window frame $after"
