# The player's own options: --help and --version answer on standard output
# with exit code 0, a bad option or folder gets the usage on standard error
# with exit code 2, and none of them opens a display or a sound device. A
# listener where an X server would be notices any connection, and SDL's disk
# audio driver leaves a file once the sound device is open; a plain run
# against the same two shows that they notice.
#   options_test.sh ... VERSION
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kVersion=${E2E_ARGS[0]}
SOUND_FILE="$E2E_TMP/sound.raw"
CONNECTED="$E2E_TMP/x-connected"

# Listens on a free X display number's sockets (the file system's and the
# abstract one) and touches $CONNECTED when a client connects; exports DISPLAY.
start_x_listener() {
  python3 - "$E2E_TMP/x-number" "$CONNECTED" <<'PY' &
import os, random, select, signal, socket, sys
number_file, connected = sys.argv[1], sys.argv[2]
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
sockets = []
for _ in range(100):
    number = random.randint(100, 999)
    path = "/tmp/.X11-unix/X%d" % number
    if os.path.exists(path) or os.path.exists("/tmp/.X%d-lock" % number):
        continue
    try:
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        for address in (path, "\0" + path):
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(address)
            listener.listen(8)
            sockets.append(listener)
    except OSError:
        for listener in sockets:
            listener.close()
        sockets = []
        continue
    break
with open(number_file + ".part", "w") as out:
    out.write(str(number))
os.rename(number_file + ".part", number_file)
try:
    while True:
        ready, _, _ = select.select(sockets, [], [])
        for listener in ready:
            client, _ = listener.accept()
            open(connected, "w").close()
            client.close()
finally:
    os.unlink(path)
PY
  OTHER_PIDS+=($!)
  for _ in $(seq 1 100); do
    [ -s "$E2E_TMP/x-number" ] && break
    sleep 0.05
  done
  [ -s "$E2E_TMP/x-number" ] || fail "the X listener did not start"
  export DISPLAY=":$(cat "$E2E_TMP/x-number")"
}

# Runs the intro with ARGUMENTS; sets EXIT_CODE, its output in out and err.
run_intro() {
  rm -f "$SOUND_FILE" "$CONNECTED"
  EXIT_CODE=0
  (cd "$E2E_TMP/media" && exec timeout 20 env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SOUND_FILE" \
    "$DRIFNOX" "$@") >"$E2E_TMP/out" 2>"$E2E_TMP/err" || EXIT_CODE=$?
  sleep 0.2 # a connection's note may trail the client's exit
}

expect_nothing_opened() {
  [ ! -e "$CONNECTED" ] || fail "drifnox $* connected to the display"
  [ ! -e "$SOUND_FILE" ] || fail "drifnox $* opened the sound device"
}

expect() {
  local code=$1
  shift
  [ "$EXIT_CODE" -eq "$code" ] || fail "drifnox $*: exit code $EXIT_CODE, not $code"
  expect_nothing_opened "$@"
}

make_media "$E2E_TMP/media"
start_x_listener

run_intro --help
expect 0 --help
grep -q '^usage: drifnox ' "$E2E_TMP/out" || fail "--help printed no usage"
grep -q -- '--scale' "$E2E_TMP/out" || fail "--help does not list --scale"
[ ! -s "$E2E_TMP/err" ] || fail "--help wrote to standard error"

run_intro --version
expect 0 --version
[ "$(cat "$E2E_TMP/out")" = "drifnox $kVersion" ] || fail "--version printed \"$(cat "$E2E_TMP/out")\""

for bad in --fullscreen -x --rate=0 "--scale smooth" "--display" "--dir $E2E_TMP/none"; do
  # shellcheck disable=SC2086 # each case is split into its words
  run_intro $bad
  expect 2 $bad
  grep -q '^usage: drifnox ' "$E2E_TMP/err" || fail "drifnox $bad printed no usage on standard error"
  [ ! -s "$E2E_TMP/out" ] || fail "drifnox $bad wrote to standard output"
done

# Both checks notice: a plain run connects to the display (and fails there),
# and with the invisible video driver asked for, opens the sound device.
run_intro
[ -e "$CONNECTED" ] || fail "a plain run did not connect: the display check sees nothing"
rm -f "$SOUND_FILE"
(cd "$E2E_TMP/media" && exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$SOUND_FILE" timeout 3 "$DRIFNOX") >/dev/null 2>&1 || true
[ -e "$SOUND_FILE" ] || fail "a plain run did not open the sound device: the sound check sees nothing"
