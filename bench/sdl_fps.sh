#!/usr/bin/env bash
# Frame rate and CPU use of the real `drifnox` under Xvfb, measured from
# outside over 10 s: the show is counted in frames, so two screenshots 10 s
# apart, matched against the frames the headless back end composes, give the
# frames shown per second; /proc gives the CPU time used meanwhile.
#
#   bench/sdl_fps.sh [BUILD_DIR]     (default build/release)
#
# Targets: 60 +- 1 frames per second where the display reports 60 Hz (Xvfb
# reports 0 Hz, taken as 60), below 10 % of one core.
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/release}" && pwd)
bin=$(sed -n 's/^DRIFNOX_BIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
# shellcheck source=tests/e2e/lib.sh
source "$repo/tests/e2e/lib.sh" "$bin/drifnox" "$bin/drifnox-media" "$bin/drifnox-capture" \
  "$build/tests/e2e/e2e-frame-match" "$build/tests/e2e/e2e-close-request"

readonly kSpanMs=10000
readonly kSettleMs=2000 # past start-up
readonly kRefreshRate=60
clock_ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Takes screenshot NAME; sets SHOT_MS (when the grab began), INTRO_TICKS and
# XVFB_TICKS (CPU time used so far).
screenshot() {
  SHOT_MS=$(now_ms)
  import-im6.q16 -window root "$E2E_TMP/$1.png"
  INTRO_TICKS=$(cpu_ticks "$INTRO_PID")
  XVFB_TICKS=$(cpu_ticks "$XVFB_PID")
}

sleep_until() {
  sleep "$(awk -v ms=$(($1 - $(now_ms))) 'BEGIN { print (ms > 0 ? ms / 1000 : 0) }')"
}

# The frame shown in screenshot NAME, searched from FIRST to LAST.
frame_of() {
  "$FRAME_MATCH" "$E2E_TMP/$1.png" "$E2E_TMP/frames" "$2" "$3" ||
    fail "screenshot $1 matches no frame from $2 to $3"
}

media="$E2E_TMP/media"
make_media "$media"
start_xvfb
started=$(now_ms)
start_intro "$media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
window=$(intro_window)

sleep_until $((started + kSettleMs))
screenshot first
first_ms=$SHOT_MS first_intro=$INTRO_TICKS first_xvfb=$XVFB_TICKS
sleep_until $((first_ms + kSpanMs))
screenshot second
hold_escape "$window"
wait_for_intro 2
expect_exit_code_0

# No frame can be further in than the refresh rate allows.
last=$(((SHOT_MS - started) * kRefreshRate / 1000 + 2))
"$CAPTURE" --dir "$media" --png "$E2E_TMP/frames" --at "1-$last" --frames "$last" >/dev/null ||
  fail "drifnox-capture failed"
first_frame=$(frame_of first 1 "$last")
second_frame=$(frame_of second "$first_frame" "$last")

awk -v frames=$((second_frame - first_frame)) -v ms=$((SHOT_MS - first_ms)) \
  -v intro=$((INTRO_TICKS - first_intro)) -v xvfb=$((XVFB_TICKS - first_xvfb)) \
  -v ticks="$clock_ticks" -v from="$first_frame" -v to="$second_frame" 'BEGIN {
    seconds = ms / 1000
    printf "frames %d to %d in %.3f s: %.2f frames per second (target 60 +- 1)\n",
           from, to, seconds, frames / seconds
    printf "CPU: drifnox %.1f %% of one core (target below 10 %%), Xvfb %.1f %%\n",
           100 * intro / ticks / seconds, 100 * xvfb / ticks / seconds
  }'
