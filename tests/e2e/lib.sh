# Shared by the end-to-end scripts: each runs the real `drifnox` on an X
# server of its own, with SDL's disk audio driver, on media made for it.
#
# Scripts are called with the tools first:
#   DRIFNOX MEDIA_TOOL CAPTURE FRAME_MATCH CLOSE_REQUEST [their own arguments]
# (CAPTURE may be empty where a script does not use it).
set -euo pipefail

# shellcheck disable=SC2034 # used by the scripts that source this
{
  DRIFNOX=$1
  MEDIA_TOOL=$2
  CAPTURE=$3
  FRAME_MATCH=$4
  CLOSE_REQUEST=$5
  shift 5
  E2E_ARGS=("$@")
}

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/drifnox-e2e.XXXXXX")
XVFB_PID=
INTRO_PID=
OTHER_PIDS=()

cleanup() {
  local pid
  for pid in $INTRO_PID "${OTHER_PIDS[@]}" $XVFB_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $E2E_TMP" >&2; else rm -rf "$E2E_TMP"; fi
}
trap cleanup EXIT

# A run is deterministic only without a compositor or sound server of the
# caller's leaking in.
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER SDL_RENDER_DRIVER

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_TMP/intro.err" ]; then
    echo "--- the intro's standard error:" >&2
    cat "$E2E_TMP/intro.err" >&2
  fi
  exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A scalable font for the server: without one (Xvfb's recommended bitmap
# fonts left out) SDL's X11 message box can't draw its text and fails.
write_font_path() {
  local dir="$E2E_TMP/fonts"
  mkdir -p "$dir"
  ln -sf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$dir/DejaVuSans.ttf"
  printf '1\nDejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n' \
    >"$dir/fonts.dir"
  echo "$dir,built-ins"
}

# Starts Xvfb on a free display number and exports DISPLAY. The screen is
# 800x600 unless XVFB_SCREEN gives another WIDTHxHEIGHT.
start_xvfb() {
  local number font_path
  font_path=$(write_font_path)
  for _ in $(seq 1 30); do
    number=$((100 + RANDOM % 900))
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 "${XVFB_SCREEN:-800x600}x24" -nolisten tcp -fp "$font_path" \
      >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    if xvfb_answers "$number"; then
      export DISPLAY=":$number"
      return 0
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  done
  fail "no X server could be started"
}

# Whether our Xvfb (not another one that took the number first) answers.
xvfb_answers() {
  local number=$1
  for _ in $(seq 1 200); do
    kill -0 "$XVFB_PID" 2>/dev/null || return 1
    if xdpyinfo -display ":$number" >/dev/null 2>&1; then
      [ "$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null)" = "$XVFB_PID" ]
      return
    fi
    sleep 0.05
  done
  return 1
}

# Writes our sample media into DIR.
make_media() {
  "$MEDIA_TOOL" "$1" >/dev/null || fail "drifnox-media failed"
}

# Starts the intro in DIR with extra VAR=value settings and, after "--", its
# options: start_intro DIR [VAR=value...] [-- OPTION...]. Its standard error
# goes to $E2E_TMP/intro.err.
start_intro() {
  local dir=$1 settings=()
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    settings+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  (cd "$dir" && exec env "${settings[@]}" "$DRIFNOX" "$@") 2>"$E2E_TMP/intro.err" &
  INTRO_PID=$!
}

# The intro's window once it is on screen.
intro_window() {
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^drifnox$' | head -n 1) ||
    fail "the intro's window never showed"
  echo "$window"
}

# The id of the top-level window titled TITLE, waiting up to 10 s for it
# (xdotool's name search misses the UTF-8 titles of SDL's message boxes).
window_titled() {
  local id
  for _ in $(seq 1 200); do
    id=$(xwininfo -root -tree | awk -v title="\"$1\":" '$2 == title { print $1; exit }')
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Gives WINDOW the keyboard focus and holds Escape down long enough for a
# state poll to see it.
hold_escape() {
  xdotool windowfocus --sync "$1"
  xdotool keydown Escape
  sleep 0.2
  xdotool keyup Escape
}

# Waits at most SECONDS for the intro to end; sets EXIT_CODE.
wait_for_intro() {
  local limit_ms=$(($1 * 1000)) start
  start=$(now_ms)
  while kill -0 "$INTRO_PID" 2>/dev/null; do
    [ $(($(now_ms) - start)) -le "$limit_ms" ] || fail "the intro still runs after $1 s"
    sleep 0.05
  done
  EXIT_CODE=0
  wait "$INTRO_PID" || EXIT_CODE=$?
  INTRO_PID=
}

expect_exit_code_0() {
  [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE, not 0"
}

still_running() {
  kill -0 "$INTRO_PID" 2>/dev/null || fail "the intro ended by itself: $*"
}
