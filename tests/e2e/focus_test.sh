# Switching away and back: while another window has the focus the intro
# draws nothing and does not see Escape; back in front its screen is restored
# (covering the other window again, there being no window manager to raise
# it), it draws again and Escape ends it.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kOtherWindow=(200 60 20 20) # width, height, left, top

screen_rgb() { import-im6.q16 -window root -depth 8 "rgb:$E2E_TMP/$1.rgb"; }
screens_equal() { cmp -s "$E2E_TMP/$1.rgb" "$E2E_TMP/$2.rgb"; }

# Whether the other window's place is black (the intro's) in screen NAME.
other_place_black() {
  python3 - "$E2E_TMP/$1.rgb" "${kOtherWindow[@]}" <<'PY'
import sys
screen = open(sys.argv[1], "rb").read()
width, height, left, top = map(int, sys.argv[2:6])
rows = (screen[((top + r) * 800 + left) * 3:((top + r) * 800 + left + width) * 3]
        for r in range(height))
sys.exit(0 if not any(any(row) for row in rows) else 1)
PY
}

make_media "$E2E_TMP/media"
start_xvfb
start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
window=$(intro_window)
xdotool windowfocus --sync "$window"
sleep 0.5

xmessage -geometry "${kOtherWindow[0]}x${kOtherWindow[1]}+${kOtherWindow[2]}+${kOtherWindow[3]}" \
  elsewhere &
OTHER_PIDS+=($!)
other=$(timeout 10 xdotool search --sync --onlyvisible --name '^xmessage$' | head -n 1) ||
  fail "the other window never showed"
xdotool windowfocus --sync "$other"
sleep 0.3
screen_rgb away1
sleep 0.3
screen_rgb away2
screens_equal away1 away2 || fail "the intro kept drawing while another window had the focus"
other_place_black away1 && fail "the other window does not show"

xdotool keydown Escape
sleep 0.2
xdotool keyup Escape
sleep 0.5
still_running "Escape reached it while another window had the focus"

xdotool windowfocus --sync "$window"
sleep 0.5
screen_rgb back1
sleep 0.3
screen_rgb back2
screens_equal back1 back2 && fail "the screen stands still after the intro got the focus back"
other_place_black back2 || fail "the intro's screen does not cover the other window again"

hold_escape "$window"
wait_for_intro 2
expect_exit_code_0
