#!/usr/bin/env bash
# Start-up time and CPU use of the real `drifnox` under Xvfb with the sample
# media, measured from outside. A probe preloaded into the program
# (libdrifnox-present-probe.so) notes when each frame is shown.
#
#   bench/sdl_start.sh [--cpu] [BUILD_DIR [BASELINE_BUILD_DIR]]
#                                      (default build/release)
#
# Figures, each a ratio to its target or to a baseline of the same run:
#  - the first frame after exec (median of 9 runs), on an 800x600 and a
#    1920x1080 screen: target 150 ms; baseline the headless start-up, exec
#    to exit of `drifnox-capture --frames 1 --png` (the same loads and cuts,
#    no display);
#  - CPU use on a 1920x1080 screen over 10 s from 13 s in (picture A on every
#    row from frame 715 on, the wave at full density), for the
#    default (sharp), SDL_RENDER_DRIVER=software named, --scale nearest and
#    --scale integer, the runs interleaved twice: target 12 % of a core for
#    the default; the named software renderer against the default, target
#    1.0x; frames per second from the probe.
# --cpu measures the CPU use alone. With a BASELINE_BUILD_DIR (another
# build's tree, e.g. of the commit before a change) each CPU run of this
# build is followed by the same run of the baseline's drifnox, ROUNDS times
# (default 2), and each configuration prints its ratio to the baseline;
# CONFIGURATIONS="default nearest" (say) measures only those. Run it pinned
# to cores of its own (`taskset -c 6,7 bench/sdl_start.sh --cpu ...`): the X
# server and every program it starts inherit them.
repo=$(cd "$(dirname "$0")/.." && pwd)
cpu_only=
if [ "${1:-}" = --cpu ]; then
  cpu_only=1
  shift
fi
build=$(cd "${1:-$repo/build/release}" && pwd)
baseline=
if [ -n "${2:-}" ]; then
  baseline_bin=$(sed -n 's/^DRIFNOX_BIN_DIR:[A-Z]*=//p' "$(cd "$2" && pwd)/CMakeCache.txt")
  baseline=$baseline_bin/drifnox
  [ -x "$baseline" ] || { echo "no $baseline: build the baseline tree first" >&2; exit 1; }
fi
readonly kRounds=${ROUNDS:-2}
bin=$(sed -n 's/^DRIFNOX_BIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
probe="$build/bench/libdrifnox-present-probe.so"
# shellcheck source=tests/e2e/lib.sh
source "$repo/tests/e2e/lib.sh" "$bin/drifnox" "$bin/drifnox-media" "$bin/drifnox-capture" \
  "$build/tests/e2e/e2e-frame-match" "$build/tests/e2e/e2e-close-request"
[ -f "$probe" ] || fail "no $probe: build the release preset's benchmarks"

readonly kRuns=9
readonly kSettleMs=13000
readonly kSpanMs=10000
readonly kFirstFrameTargetMs=150
readonly kCpuTarget=12
clock_ticks=$(getconf CLK_TCK)
media="$E2E_TMP/media"
make_media "$media"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Field N of the probe's report (0 before the first frame).
probe_field() {
  local value
  value=$(awk -v f="$2" '{ print $f }' "$1" 2>/dev/null)
  echo $((10#${value:-0}))
}

stop_intro() {
  kill "$INTRO_PID" 2>/dev/null || true
  wait "$INTRO_PID" 2>/dev/null || true
  INTRO_PID=
}

# Milliseconds from exec to the first frame shown.
first_frame_ms() {
  local report="$E2E_TMP/probe" started
  rm -f "$report"
  started=$(date +%s%N)
  (cd "$media" && exec env DRIFNOX_PROBE_FILE="$report" LD_PRELOAD="$probe" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$DRIFNOX") 2>/dev/null &
  INTRO_PID=$!
  for _ in $(seq 1 400); do
    [ -s "$report" ] && break
    sleep 0.01
  done
  local shown
  shown=$(probe_field "$report" 1)
  stop_intro
  [ "${shown:-0}" -gt 0 ] || fail "the intro showed no frame within 4 s"
  echo $(((shown - started) / 1000000))
}

headless_start_ms() {
  local started
  started=$(date +%s%N)
  "$CAPTURE" --dir "$media" --frames 1 --png "$E2E_TMP/headless" >/dev/null || fail "drifnox-capture failed"
  echo $((($(date +%s%N) - started) / 1000000))
}

[ -n "$cpu_only" ] || headless=$(for _ in $(seq 1 $kRuns); do headless_start_ms; done | median)
for screen in 800x600 1920x1080; do
  [ -n "$cpu_only" ] && break
  XVFB_SCREEN=$screen start_xvfb
  shown=$(for _ in $(seq 1 $kRuns); do first_frame_ms; done | median)
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
  awk -v s="$screen" -v ms="$shown" -v t=$kFirstFrameTargetMs -v h="$headless" 'BEGIN {
    printf "first frame on %s: %d ms after exec (median of 9): %.2fx the %d ms target, %.2fx the headless start-up (%d ms)\n",
           s, ms, ms / t, t, ms / h, h }'
done

# CPU use of one run: percent of a core and frames per second over the span.
cpu_of() {
  local report="$E2E_TMP/probe"
  rm -f "$report"
  (cd "$media" && exec env DRIFNOX_PROBE_FILE="$report" LD_PRELOAD="$probe" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$@" "${PROGRAM:-$DRIFNOX}" ${OPTIONS:-}) 2>/dev/null &
  INTRO_PID=$!
  sleep "$((kSettleMs / 1000))"
  local ticks0 frames0 at0 ticks1 frames1 at1
  ticks0=$(cpu_ticks "$INTRO_PID") frames0=$(probe_field "$report" 3) at0=$(date +%s%N)
  sleep "$((kSpanMs / 1000))"
  ticks1=$(cpu_ticks "$INTRO_PID") frames1=$(probe_field "$report" 3) at1=$(date +%s%N)
  stop_intro
  awk -v t=$((ticks1 - ticks0)) -v f=$((frames1 - frames0)) -v ns=$((at1 - at0)) -v hz="$clock_ticks" \
    'BEGIN { s = ns / 1e9; printf "%.2f %.2f\n", 100 * t / hz / s, f / s }'
}

# One run of configuration NAME (of PROGRAM, default this build's drifnox).
cpu_of_configuration() {
  case $1 in
    default) cpu_of ;;
    software) cpu_of SDL_RENDER_DRIVER=software ;;
    nearest) OPTIONS="--scale nearest" cpu_of ;;
    integer) OPTIONS="--scale integer" cpu_of ;;
  esac
}

XVFB_SCREEN=1920x1080 start_xvfb
declare -A cpu fps base
configurations=(${CONFIGURATIONS:-default software nearest integer})
for round in $(seq 1 "$kRounds"); do
  for name in "${configurations[@]}"; do
    read -r c f < <(cpu_of_configuration "$name")
    cpu[$name]=$(awk -v a="${cpu[$name]:-0}" -v b="$c" -v n="$kRounds" 'BEGIN { print a + b / n }')
    fps[$name]=$(awk -v a="${fps[$name]:-0}" -v b="$f" -v n="$kRounds" 'BEGIN { print a + b / n }')
    [ -n "$baseline" ] || continue
    read -r c _ < <(PROGRAM=$baseline cpu_of_configuration "$name")
    base[$name]=$(awk -v a="${base[$name]:-0}" -v b="$c" -v n="$kRounds" 'BEGIN { print a + b / n }')
  done
done
for name in "${configurations[@]}"; do
  awk -v n="$name" -v c="${cpu[$name]}" -v f="${fps[$name]}" -v d="${cpu[default]}" -v t=$kCpuTarget 'BEGIN {
    printf "1920x1080 %-9s %5.1f %% of a core at %5.1f frames/s: %.2fx the %d %% target, %.2fx the default\n",
           n, c, f, c / t, t, c / d }'
  [ -n "$baseline" ] || continue
  awk -v n="$name" -v c="${cpu[$name]}" -v b="${base[$name]}" 'BEGIN {
    printf "          %-9s baseline %5.1f %% of a core: this build %.2fx the baseline\n", n, b, c / b }'
done
