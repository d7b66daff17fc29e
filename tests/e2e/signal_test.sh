# SIGINT, SIGTERM and SIGHUP end the intro through its normal shutdown: it
# exits by itself with status 128 + the signal's number within a second,
# rather than being killed by the signal. A signal while a start-up message
# box is up closes the box and ends the run the same way.
#   int | term | hup   the signal during the show
#   box                SIGTERM while check 3's message box is up
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)

case "${E2E_ARGS[0]}" in
  int) signal=INT number=2 ;;
  term | box) signal=TERM number=15 ;;
  hup) signal=HUP number=1 ;;
  *) fail "unknown case \"${E2E_ARGS[0]:-}\"" ;;
esac

# Starts the intro in DIR through exit_status.py, with extra VAR=value
# settings; sets INTRO_PID to the launcher's and PROGRAM_PID to the intro's.
start_reporting() {
  local dir=$1
  shift
  (cd "$dir" && exec python3 "$here/exit_status.py" "$E2E_TMP/pid" "$E2E_TMP/status" \
    env "$@" "$DRIFNOX") 2>"$E2E_TMP/intro.err" &
  INTRO_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$E2E_TMP/pid" ] && break
    sleep 0.05
  done
  PROGRAM_PID=$(cat "$E2E_TMP/pid") || fail "the launcher did not start the intro"
  OTHER_PIDS+=("$PROGRAM_PID")
}

make_media "$E2E_TMP/media"
start_xvfb
if [ "${E2E_ARGS[0]}" = box ]; then
  start_reporting "$E2E_TMP/media" SDL_AUDIODRIVER=nonexistent
  window_titled Error >/dev/null || fail "no message box showed"
else
  start_reporting "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
  window=$(intro_window)
  xdotool windowfocus --sync "$window"
  sleep 1
fi
still_running "before the signal"

sent=$(now_ms)
kill -"$signal" "$PROGRAM_PID"
wait_for_intro 2
echo "ended $(($(now_ms) - sent)) ms after SIG$signal"
how=$(cat "$E2E_TMP/status")
[ "$how" = "exit $((128 + number))" ] || fail "it ended with \"$how\", not \"exit $((128 + number))\""
[ "$EXIT_CODE" -eq $((128 + number)) ] || fail "exit code $EXIT_CODE"
if [ "${E2E_ARGS[0]}" = box ]; then
  xwininfo -root -tree | grep -qF '"Error":' && fail "the message box is still up"
  grep -q "^Error:" "$E2E_TMP/intro.err" && fail "the message went to standard error as well"
fi
exit 0
