# The ways a user ends the run, each ending the intro through its normal
# shutdown with exit code 0 within two seconds:
#   escape         holding Escape
#   close          a close request to the full-screen window, as a window
#                  manager sends for Alt+F4 or the desktop's close
#   close-window   the same to the --window window, as for its close button
# Without a window manager on the bare X server, the test sends the close
# request (WM_DELETE_WINDOW) itself.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

options=()
case "${E2E_ARGS[0]}" in
  escape | close) ;;
  close-window) options=(--window) ;;
  *) fail "unknown case \"${E2E_ARGS[0]:-}\"" ;;
esac

make_media "$E2E_TMP/media"
start_xvfb
start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw" \
  -- "${options[@]}"
window=$(intro_window)
sleep 1
still_running "before the user asked"

asked=$(now_ms)
if [ "${E2E_ARGS[0]}" = escape ]; then
  hold_escape "$window"
else
  "$CLOSE_REQUEST" "$window" || fail "could not send the close request"
fi
wait_for_intro 2
expect_exit_code_0
echo "ended $(($(now_ms) - asked)) ms after the request (${E2E_ARGS[0]})"
