# Only Escape ends the run: a close request is dropped, and holding Escape
# ends the intro with exit code 0 within two seconds.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

make_media "$E2E_TMP/media"
start_xvfb
start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
window=$(intro_window)

"$CLOSE_REQUEST" "$window" || fail "could not send the close request"
sleep 1
still_running "after a close request"

pressed=$(now_ms)
hold_escape "$window"
wait_for_intro 2
expect_exit_code_0
echo "ended $(($(now_ms) - pressed)) ms after Escape went down"
