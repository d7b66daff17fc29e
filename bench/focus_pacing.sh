#!/usr/bin/env bash
# How the real `drifnox` keeps time while the user is away, measured from
# outside under Xvfb: the frame on screen after 3 s with another window in
# front, against the frames that real time allows; the CPU used while away;
# and the memory after 200 switches away and back.
#
#   bench/focus_pacing.sh [BUILD_DIR]     (default build/release)
#
# Targets: the frame on return within 60 frames (1 s) of 60 frames per
# second of elapsed time; at most 2 % of one core while away; memory flat
# over the 200 switches (growth printed against the memory in use).
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/release}" && pwd)
bin=$(sed -n 's/^DRIFNOX_BIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
# shellcheck source=tests/e2e/lib.sh
source "$repo/tests/e2e/lib.sh" "$bin/drifnox" "$bin/drifnox-media" "$bin/drifnox-capture" \
  "$build/tests/e2e/e2e-frame-match" "$build/tests/e2e/e2e-close-request"

readonly kShowRate=60
readonly kAwayMs=3000
readonly kCycles=200

# CPU time of every thread of process PID so far, in nanoseconds.
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'
}
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Takes screenshot NAME and sets SHOT_MS to when the grab began.
screenshot() {
  SHOT_MS=$(now_ms)
  import-im6.q16 -window root "$E2E_TMP/$1.png"
}

# The frame shown in screenshot NAME, searched from FIRST to LAST.
frame_of() {
  "$FRAME_MATCH" "$E2E_TMP/$1.png" "$E2E_TMP/frames" "$2" "$3" ||
    fail "screenshot $1 matches no frame from $2 to $3"
}

media="$E2E_TMP/media"
make_media "$media"
# A short tune: the mixer keeps what it plays of the first pass of a loop,
# so memory grows with the tune's first pass, and that must be over before
# the switches begin.
sox -n -r 22050 -c 1 "$media/music.ogg" synth 2 sine 440 gain -6
start_xvfb
# The other window first, so the intro's screen covers it.
xmessage -geometry 200x60+20+20 elsewhere &
OTHER_PIDS+=($!)
other=$(timeout 10 xdotool search --sync --onlyvisible --name '^xmessage$' | head -n 1) ||
  fail "the other window never showed"
started=$(now_ms)
start_intro "$media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
window=$(intro_window)
xdotool windowfocus --sync "$window"
sleep 2

screenshot before
before_ms=$SHOT_MS
xdotool windowfocus --sync "$other"
sleep 0.5 # past the switch itself
away_cpu=$(cpu_ns "$INTRO_PID") away_from=$(now_ms)
sleep $(((kAwayMs - 500) / 1000)).$(((kAwayMs - 500) % 1000))
away_cpu=$(($(cpu_ns "$INTRO_PID") - away_cpu)) away_ms=$(($(now_ms) - away_from))
xdotool windowfocus --sync "$window"
sleep 0.3
screenshot back
back_ms=$SHOT_MS
still_running "after coming back"

for cycle in $(seq 1 $kCycles); do
  xdotool windowfocus --sync "$other"
  sleep 0.02
  xdotool windowfocus --sync "$window"
  sleep 0.02
  [ "$cycle" = 20 ] && memory_from=$(resident_kb "$INTRO_PID")
done
sleep 0.5
memory_to=$(resident_kb "$INTRO_PID")
screenshot after_cycles
still_running "after $kCycles switches"
hold_escape "$window"
wait_for_intro 2
expect_exit_code_0

# No frame can be further in than the show's rate allows.
last=$(((back_ms - started) * kShowRate / 1000 + 2))
"$CAPTURE" --dir "$media" --png "$E2E_TMP/frames" --at "1-$last" --frames "$last" >/dev/null ||
  fail "drifnox-capture failed"
before_frame=$(frame_of before 1 "$last")
# A show that raced while away is past every frame real time allows.
back_frame=$("$FRAME_MATCH" "$E2E_TMP/back.png" "$E2E_TMP/frames" "$before_frame" "$last") ||
  back_frame=

awk -v f0="$before_frame" -v f1="$back_frame" -v ms=$((back_ms - before_ms)) -v rate=$kShowRate \
  -v last="$last" -v cpu="$away_cpu" -v away="$away_ms" -v m0="$memory_from" -v m1="$memory_to" \
  -v cycles=$kCycles -v away_s=$((kAwayMs / 1000)) 'BEGIN {
    due = ms / 1000 * rate
    if (f1 == "")
      printf "%d s away: the frame on return is none of frames %d to %d: the show ran ahead of real time (%d frames due)\n",
             away_s, f0, last, due
    else
      printf "%d s away: frames %d to %d in %.3f s, %+d frames against the %d of real time (target within 60)\n",
             away_s, f0, f1, ms / 1000, f1 - f0 - due, due
    printf "CPU while away: %.2f %% of one core (target at most 2 %%)\n", 100 * cpu / (away * 1e6)
    printf "memory over %d switches: %d kB to %d kB, %+.2f %% (target flat)\n",
           cycles - 20, m0, m1, 100 * (m1 - m0) / m0
  }'
[ -n "$back_frame" ]
