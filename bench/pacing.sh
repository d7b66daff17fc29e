#!/usr/bin/env bash
# The show's pace on a real back end, measured from outside under Xvfb: two
# screenshots 10 s apart, matched against the frames the headless back end
# composes, give the frames shown per second; /proc gives the CPU time used
# meanwhile; and Escape is timed to the end of the process.
#
#   bench/pacing.sh [BUILD_DIR]               the SDL build's drifnox
#   bench/pacing.sh --wine [EXE] [BUILD_DIR]  the Windows build under Wine
#                                             (EXE: build/windows/bin/drifnox.exe)
#
# Targets: 60 +- 1 frames per second (Xvfb reports 0 Hz); at most 10 % of one
# core; Escape to the exit within 0.5 s. Under Wine the same run measures the
# floor Wine puts under any DirectDraw program (flipping the same screen 60
# times a second with nothing drawn, paced by Sleep), the same flips paced by
# the show's pacer, the same flips while DirectSound plays a looping buffer as
# the intro plays its tune (what Wine's sound mixing costs any program), and
# the Escape time without a window manager, which Wine waits up to 2 s for
# when a window is hidden (a stand-in sets the window states a window manager
# would, see drifnox-wm-states). It also measures the floor of flips that don't
# wait for a vertical blank, with and without the sound: drifnox.exe flips so
# where the display has none (Wine), and a waiting flip costs Wine far more.
#
# Pin it to cores of its own with taskset: the X server, the sound server,
# Wine and its wineserver all inherit the CPU set (the run prints the cores
# the wineserver may use).
repo=$(cd "$(dirname "$0")/.." && pwd)
wine_exe=
if [ "${1:-}" = --wine ]; then
  shift
  wine_exe=$repo/build/windows/bin/drifnox.exe
  case "${1:-}" in *.exe) wine_exe=$(realpath "$1"); shift ;; esac
fi
build=$(cd "${1:-$repo/build/release}" && pwd)
bin=$(sed -n 's/^DRIFNOX_BIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")

readonly kSpanMs=10000
readonly kShowRate=60
clock_ticks=$(getconf CLK_TCK)

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
sleep_until() {
  sleep "$(awk -v ms=$(($1 - $(now_ms))) 'BEGIN { print (ms > 0 ? ms / 1000 : 0) }')"
}

# Takes screenshot NAME (PNG); sets SHOT_MS (when the grab began) and
# INTRO_TICKS, SERVER_TICKS (CPU time so far of the intro and of the X or
# Wine server).
timed_shot() {
  SHOT_MS=$(now_ms)
  import-im6.q16 -window root "$shots/$1.png"
  INTRO_TICKS=$(cpu_ticks "$intro")
  SERVER_TICKS=$(cpu_ticks "$server")
}

# Prints the rate between the two screenshots and the CPU used meanwhile.
report_rate() {
  awk -v frames=$((second_frame - first_frame)) -v ms=$((second_ms - first_ms)) \
    -v intro=$((second_intro - first_intro)) -v server=$((second_server - first_server)) \
    -v ticks="$clock_ticks" -v from="$first_frame" -v to="$second_frame" -v name="$1" \
    -v server_name="$2" 'BEGIN {
      seconds = ms / 1000
      printf "frames %d to %d in %.3f s: %.2f frames per second (target 60 +- 1)\n",
             from, to, seconds, frames / seconds
      printf "CPU: %s %.1f %% of one core (target at most 10 %%), %s %.1f %%\n",
             name, 100 * intro / ticks / seconds, server_name, 100 * server / ticks / seconds
    }'
}

# The two screenshots of a run that started at STARTED_MS.
take_screenshots() {
  sleep_until $((started + 3000))
  timed_shot first
  first_ms=$SHOT_MS first_intro=$INTRO_TICKS first_server=$SERVER_TICKS
  sleep_until $((first_ms + kSpanMs))
  timed_shot second
  second_ms=$SHOT_MS second_intro=$INTRO_TICKS second_server=$SERVER_TICKS
}

# Holds Escape 200 ms and sets ESCAPE_MS to the time from the key going down
# to the end of the process PID.
time_escape() {
  local pid=$1 pressed
  pressed=$(now_ms)
  xdotool keydown Escape
  sleep 0.2
  xdotool keyup Escape
  while kill -0 "$pid" 2>/dev/null; do
    [ $(($(now_ms) - pressed)) -lt 15000 ] || { echo "FAIL: Escape did not end the run" >&2; exit 1; }
    sleep 0.01
  done
  ESCAPE_MS=$(($(now_ms) - pressed))
}

sdl_run() {
  # shellcheck source=tests/e2e/lib.sh
  source "$repo/tests/e2e/lib.sh" "$bin/drifnox" "$bin/drifnox-media" "$bin/drifnox-capture" \
    "$build/tests/e2e/e2e-frame-match" "$build/tests/e2e/e2e-close-request"
  shots=$E2E_TMP
  make_media "$E2E_TMP/media"
  start_xvfb
  started=$(now_ms)
  start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
  intro=$INTRO_PID server=$XVFB_PID
  window=$(intro_window)
  xdotool windowfocus --sync "$window"
  take_screenshots
  time_escape "$INTRO_PID"
  wait_for_intro 1
  expect_exit_code_0
  local last=$(((second_ms - started) * kShowRate / 1000 + 2))
  "$CAPTURE" --dir "$E2E_TMP/media" --png "$E2E_TMP/frames" --at "1-$last" --frames "$last" \
    >/dev/null || fail "drifnox-capture failed"
  first_frame=$("$FRAME_MATCH" "$shots/first.png" "$E2E_TMP/frames" 1 "$last") ||
    fail "the first screenshot is no frame up to $last"
  second_frame=$("$FRAME_MATCH" "$shots/second.png" "$E2E_TMP/frames" "$first_frame" "$last") ||
    fail "the second screenshot is no frame up to $last"
  report_rate drifnox Xvfb
  echo "Escape to the exit: $ESCAPE_MS ms (target at most 500)"
}

# The frame of the headless show that screenshot NAME is, outside the caption
# (Windows draws it in its own font), searched near the frame real time
# allows at SHOT_MS since the launch.
wine_frame_of() {
  local name=$1 at=$2 due from to
  due=$(((at - started) * kShowRate / 1000))
  from=$((due > 120 ? due - 120 : 1)) to=$((due + 10))
  rm -rf "$work/frames" && mkdir -p "$work/frames"
  "$bin/drifnox-capture" --dir "$media" --frames "$to" --png "$work/frames" --at "$from-$to" \
    >/dev/null || fail "drifnox-capture failed"
  (cd "$work/frames" && mogrify-im6.q16 -depth 8 -format ppm '*.png')
  convert-im6.q16 "$shots/$name.png" -depth 8 ppm:"$work/$name.ppm"
  python3 "$repo/tests/windows/checks.py" reference "$work/$name.ppm" "$work"/frames/*.ppm |
    sed -n 's/.*frame-0*\([0-9][0-9]*\)\.ppm outside the caption.*/\1/p'
}

# The wine server of this run's prefix (other runs may have theirs).
own_wineserver() {
  local pid
  for pid in $(pgrep -f wineserver); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return
    fi
  done
  fail "no wineserver runs for $WINEPREFIX"
}

# Runs drifnox-flip-floor.exe for 5 s paced by MODE; prints its CPU share.
flip_floor() {
  local frames seconds cpu
  read -r frames seconds cpu < <("$wine" "$build/bench/drifnox-flip-floor.exe" 5 "$1" 2>/dev/null) ||
    fail "drifnox-flip-floor.exe failed"
  awk -v f="$frames" -v s="$seconds" -v c="$cpu" 'BEGIN { printf "%.1f %.1f", f / s, 100 * c / s }'
}

wine_run() {
  # shellcheck source=tests/windows/wine_session.sh
  source "$repo/tests/windows/wine_session.sh"
  [ -f "$wine_exe" ] || fail "no $wine_exe: build the windows preset first"
  session_begin "$(mktemp -d "${TMPDIR:-/tmp}/drifnox-pacing.XXXXXX")"
  shots=$work
  start_display 800 600
  start_sound
  make_prefix
  media=$work/media
  make_media "$media" "$bin/drifnox-media"
  read -r floor_fps floor_cpu < <(flip_floor sleep)
  read -r paced_fps paced_cpu < <(flip_floor pacer)
  read -r sound_fps sound_cpu < <(flip_floor sound)
  read -r nosync_fps nosync_cpu < <(flip_floor nosync)
  read -r nosync_sound_fps nosync_sound_cpu < <(flip_floor nosync-sound)

  "$build/bench/drifnox-wm-states" &
  local states=$!
  started_pids+=("$states")
  started=$(now_ms)
  start_intro "$wine_exe" "$media"
  intro=$intro_pid server=$(own_wineserver)
  local cores
  cores=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' "/proc/$server/status")
  take_screenshots
  kill -0 "$states" 2>/dev/null || fail "drifnox-wm-states ended"
  time_escape "$intro_pid"
  escape_with_states=$ESCAPE_MS
  wait_intro 1
  [ "$intro_status" = 0 ] || fail "exit code $intro_status"
  first_frame=$(wine_frame_of first "$first_ms")
  second_frame=$(wine_frame_of second "$second_ms")
  [ -n "$first_frame" ] && [ -n "$second_frame" ] || fail "a screenshot matches no frame"

  # Once more without the window states, for the Escape time alone.
  kill "$states"
  start_intro "$wine_exe" "$media"
  sleep 3
  time_escape "$intro_pid"
  escape_bare=$ESCAPE_MS
  wait_intro 1

  report_rate drifnox.exe wineserver
  awk -v f="$floor_cpu" -v ff="$floor_fps" -v p="$paced_cpu" -v pf="$paced_fps" \
    -v s="$sound_cpu" -v sf="$sound_fps" -v n="$nosync_cpu" -v nf="$nosync_fps" \
    -v ns="$nosync_sound_cpu" -v nsf="$nosync_sound_fps" \
    -v i=$((second_intro - first_intro)) -v ms=$((second_ms - first_ms)) -v ticks="$clock_ticks" \
    'BEGIN {
      intro = 100 * i / ticks / (ms / 1000)
      printf "Wine floor, flips with nothing drawn paced by Sleep: %.1f %% of one core at %.1f fps\n", f, ff
      printf "  the same flips paced by the show pacer: %.1f %% at %.1f fps (pacer %+.1f points)\n", p, pf, p - f
      printf "  the same flips while DirectSound loops the tune'"'"'s format at 11025: %.1f %% at %.1f fps (sound %+.1f points)\n", s, sf, s - f
      printf "  the same flips not waiting for a vertical blank: %.1f %% at %.1f fps (%+.1f points); with the sound: %.1f %% at %.1f fps\n", n, nf, n - f, ns, nsf
      printf "  drifnox.exe: %.2fx the floor (%.1f points above it, target 1.20x); %.2fx the floor with sound; %.2fx the flips not waiting with sound (%.1f points above them)\n", intro / f, intro - f, intro / s, intro / ns, intro - ns
    }'
  echo "Escape to the exit: $escape_with_states ms with window states kept (target at most 500)," \
    "$escape_bare ms on bare Xvfb"
  echo "The wineserver ran on cores $cores"
}

if [ -n "$wine_exe" ]; then wine_run; else sdl_run; fi
