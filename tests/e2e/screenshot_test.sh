# The running intro's screen, about 3 s in, is one of the images the headless
# back end composes for the same media, pixel for pixel outside the caption.
# Flips never come faster than the display refreshes (60 Hz here), so that
# image is at most 60 frames per second of running time in.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kRefreshRate=60

media="$E2E_TMP/media"
make_media "$media"
start_xvfb
started=$(now_ms)
start_intro "$media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
intro_window >/dev/null
sleep "$(awk -v ms=$((started + 3000 - $(now_ms))) 'BEGIN { print (ms > 0 ? ms / 1000 : 0) }')"
import-im6.q16 -window root "$E2E_TMP/shot.png"
shot=$(now_ms)
still_running "before the screenshot was taken"

last=$(((shot - started) * kRefreshRate / 1000 + 2))
"$CAPTURE" --dir "$media" --png "$E2E_TMP/frames" --at "1-$last" --frames "$last" >/dev/null ||
  fail "drifnox-capture failed"
frame=$("$FRAME_MATCH" "$E2E_TMP/shot.png" "$E2E_TMP/frames" 1 "$last") ||
  fail "the screen shows none of the frames 1 to $last composed headless"
[ "$frame" -ge 30 ] || fail "the screen shows frame $frame after $((shot - started)) ms"
echo "the screen showed frame $frame $((shot - started)) ms after the start"
