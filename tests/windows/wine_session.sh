# shellcheck shell=bash
# A private session for running the Windows build under Wine, sourced by the
# Wine tests: an X server of a chosen size, optionally a PulseAudio server
# whose only output is a null sink that can be recorded, and a fresh Wine
# prefix, all under one work directory and ended when the test exits.
#
#   session_begin WORK_DIR
#   start_display WIDTH HEIGHT
#   start_sound | no_sound
#   make_prefix
#   make_media DIR [MEDIA_TOOL]
#   start_intro EXE MEDIA_DIR [DLL_OVERRIDES]    sets intro_pid
#   ...
#   wait_intro SECONDS                           sets intro_status

wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}
started_pids=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Fails unless the Windows build's EXE is there, saying how to make it.
need_exe() {
  [ -f "$1" ] || fail "no $1: build the Windows preset first" \
    "(cmake --preset windows && cmake --build --preset windows)"
}

session_end() {
  local pid
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    "$wineserver" -k >/dev/null 2>&1 || true
  fi
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  started_pids=()
  # The prefix takes hundreds of megabytes and tells nothing about the run.
  if [ -n "${WINEPREFIX:-}" ]; then
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
}

session_begin() {
  work=$1
  rm -rf "$work"
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # DirectDraw drawn on the CPU: no OpenGL driver needed, and far less CPU
  # time than software OpenGL.
  export WINE_D3D_CONFIG=renderer=no3d
  # Never start a sound server on the side: the test decides whether there is
  # one.
  printf 'autospawn = no\n' >"$work/pulse-client.conf"
  export PULSE_CLIENTCONFIG=$work/pulse-client.conf
  trap session_end EXIT
}

# An X server at WIDTH x HEIGHT, 24-bit, on a display number it picks itself.
start_display() {
  local width=$1 height=$2 i
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  started_pids+=("$!")
  for i in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
}

# A PulseAudio server with one null sink, "drifnox", on a socket of its own.
start_sound() {
  local i
  export PULSE_SERVER=unix:$work/pulse.socket
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=drifnox" \
    -L "module-native-protocol-unix socket=$work/pulse.socket auth-anonymous=1" \
    >"$work/pulse.log" 2>&1 &
  started_pids+=("$!")
  for i in $(seq 100); do
    pactl info >/dev/null 2>&1 && return
    sleep 0.1
  done
  fail "PulseAudio did not start: $(tail -n 5 "$work/pulse.log")"
}

# No sound server at all: clients find nothing to connect to.
no_sound() {
  export PULSE_SERVER=unix:$work/no-pulse.socket
}

# The test's own Wine prefix: a copy of the prefix the windows-prefix fixture
# made once (DRIFNOX_WINE_PREFIX names it), which takes a second where a new
# prefix takes twelve; a new one when there is none.
make_prefix() {
  local template=${DRIFNOX_WINE_PREFIX:-}
  if [ -n "$template" ] && [ -f "$template/system.reg" ]; then
    cp -a "$template" "$WINEPREFIX" || fail "could not copy the Wine prefix $template"
    return
  fi
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(tail -n 5 "$work/wineboot.log")"
  "$wineserver" -w
}

# Records what the null sink plays, 44100 Hz mono, until stop_recording.
start_recording() {
  parec -d drifnox.monitor --file-format=wav --format=s16le --rate=44100 --channels=1 \
    "$1" >"$work/parec.log" 2>&1 &
  recording_pid=$!
  started_pids+=("$recording_pid")
}

stop_recording() {
  kill "$recording_pid" 2>/dev/null || true
  wait "$recording_pid" 2>/dev/null || true
}

# ka.jp and lo.jp from the sample media tool when there is one, else drawn
# here; the tune is a plain tone so its pitch can be measured: 440 Hz, mono,
# 22050 samples a second, 5 s.
make_media() {
  local dir=$1 tool=${2:-}
  mkdir -p "$dir"
  if [ -n "$tool" ]; then
    "$tool" "$dir" >"$work/media.log" 2>&1 || fail "$tool: $(cat "$work/media.log")"
  else
    convert-im6.q16 -size 480x600 -seed 7 plasma:red-orange jpeg:"$dir/ka.jp"
    convert-im6.q16 -size 480x600 -seed 9 plasma:green-cyan jpeg:"$dir/lo.jp"
  fi
  rm -f "$dir/music.ogg"
  ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=5 -ar 22050 -ac 1 \
    -c:a libvorbis "$dir/music.ogg" || fail "ffmpeg could not make the tune"
}

start_intro() {
  local exe=$1 media=$2 overrides=${3:-}
  (
    cd "$media" || exit 1
    [ -z "$overrides" ] || export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$overrides"
    exec "$wine" "$exe"
  ) >"$work/intro.log" 2>&1 &
  intro_pid=$!
  started_pids+=("$intro_pid")
  intro_started=$(date +%s.%N)
}

seconds_since_start() {
  echo "$(date +%s.%N) $intro_started" | awk '{ printf "%.2f", $1 - $2 }'
}

# Waits for the intro to end, at most SECONDS, and sets intro_status to its
# exit code.
wait_intro() {
  local i
  for i in $(seq $(($1 * 10))); do
    if ! kill -0 "$intro_pid" 2>/dev/null; then
      intro_status=0
      wait "$intro_pid" || intro_status=$?
      return
    fi
    sleep 0.1
  done
  fail "the intro was still running $1 s after it should have ended"
}

# Holds a key down for 200 ms, as a person taps it.
tap_key() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}

# The whole screen as an 8-bit binary PPM.
screenshot() {
  import-im6.q16 -window root -depth 8 ppm:"$1"
}

# Waits until a top-level window titled TITLE is shown on the X screen and
# gives it the keyboard (there is no window manager to do it).
focus_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) ||
    fail "no window titled $1 is shown"
  xdotool windowfocus --sync "$id"
  sleep 0.3
}
