#!/bin/bash
# The show under Wine on an 800x600 screen with a sound server: picture A
# appears cut into rows, the tune plays at its own pitch at 11025 frames a
# second, and Escape ends the run with exit code 0.
#
#   show_test.sh --exe EXE --work DIR [--media-tool DRIFNOX_MEDIA]
#                [--capture-tool DRIFNOX_CAPTURE] [--packaged]
#
# --packaged runs the intro on the media beside EXE, as a release unpacked
# for a user holds them, instead of media made for the test; the tune's
# pitch is then not checked.
#
# With a capture tool two screenshots a few seconds apart must also equal,
# outside the caption, frames the headless back end composes for the same
# media, and those frames' numbers give the frame rate.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"

exe='' work='' media_tool='' capture_tool='' packaged=no
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --media-tool) media_tool=$2; shift 2 ;;
    --capture-tool) capture_tool=$2; shift 2 ;;
    --packaged) packaged=yes; shift ;;
    *) fail "unknown argument $1" ;;
  esac
done
[ -n "$exe" ] && [ -n "$work" ] || fail "usage: $0 --exe EXE --work DIR"

need_exe "$exe"
session_begin "$work"
start_display 800 600
start_sound
make_prefix
if [ $packaged = yes ]; then
  media=$(cd "$(dirname "$exe")" && pwd)
else
  media=$work/media
  make_media "$media" "$media_tool"
fi
convert-im6.q16 "$media/ka.jp" -depth 8 ppm:"$work/ka.ppm"
convert-im6.q16 "$media/lo.jp" -depth 8 ppm:"$work/lo.ppm"

start_recording "$work/sound.wav"
start_intro "$exe" "$media"

# Takes a screenshot into FILE and sets shot_at to the moment it was taken
# (the middle of the grab), in seconds since the launch.
timed_screenshot() {
  local before after
  before=$(seconds_since_start)
  screenshot "$1"
  after=$(seconds_since_start)
  shot_at=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.3f", (a + b) / 2 }')
}

# Picture A's rows close up for its first 714 frames (about 12 s at 60 Hz),
# then fill the picture column; poll until they do.
shown=no
while awk -v t="$(seconds_since_start)" 'BEGIN { exit !(t < 45) }'; do
  kill -0 "$intro_pid" 2>/dev/null || break
  timed_screenshot "$work/screen.ppm"
  if python3 "$here/checks.py" pictures "$work/screen.ppm" "$work/ka.ppm" "$work/lo.ppm" \
    >"$work/pictures.log"; then
    shown=yes
    break
  fi
  sleep 0.2
done
first_at=$shot_at
# A second screenshot a few seconds on, to measure the frame rate by.
sleep 3
timed_screenshot "$work/later.ppm"
later_at=$shot_at
kill -0 "$intro_pid" 2>/dev/null || fail "the intro ended by itself: $(cat "$work/intro.log")"
stop_recording
tap_key Escape
wait_intro 15
convert-im6.q16 "$work/screen.ppm" "$work/screen.png"

failures=0
check() {
  if [ "$1" = yes ]; then
    echo "ok: $2"
  else
    echo "FAIL: $2" >&2
    failures=$((failures + 1))
  fi
}

cat "$work/pictures.log"
check $shown "picture A is on the screen ($work/screen.png)"

# A mono tune pairs into stereo frames: at 11025 frames a second it plays
# 22050 of its samples a second, so a 22050 Hz tone keeps its pitch.
if [ $packaged = no ]; then
  pitch=no
  python3 "$here/checks.py" pitch "$work/sound.wav" 440 && pitch=yes
  check $pitch "the tune plays at 440 Hz ($work/sound.wav)"
fi

exit_ok=no
[ "$intro_status" = 0 ] && exit_ok=yes
check $exit_ok "Escape ends the run with exit code 0 (got $intro_status)"

# The frame of the headless back end that a screenshot is, outside the
# caption; empty when there is none.
matching_frame() {
  python3 "$here/checks.py" reference "$1" "$work"/reference/*.ppm >"$work/reference.log" || true
  cat "$work/reference.log" >&2
  sed -n 's/.*frame-0*\([0-9][0-9]*\)\.ppm outside the caption.*/\1/p' "$work/reference.log"
}

# Frame 714 comes no sooner than 60 frames a second allow: flips are held to
# the 60 Hz refresh even where they do not wait for a vertical blank.
not_ahead=no
awk -v t="$first_at" 'BEGIN { exit !(t >= 714 / (60 * 1.02)) }' && not_ahead=yes
[ $shown = yes ] && check $not_ahead "picture A's rows closed up $first_at s after the launch"

if [ -n "$capture_tool" ] && [ $shown = yes ] && [ $not_ahead = yes ]; then
  # Both screenshots come after frame 714, when picture A's rows had closed
  # up, and no later than the frame a steady 60 frames a second since the
  # launch would reach, with some slack.
  last=$(awk -v t="$later_at" 'BEGIN { print int(60 * 1.02 * t) + 10 }')
  mkdir -p "$work/reference"
  "$capture_tool" --dir "$media" --frames "$last" --png "$work/reference" --at "700-$last" \
    >"$work/capture.log" 2>&1 || fail "$capture_tool: $(tail -n 5 "$work/capture.log")"
  (cd "$work/reference" && mogrify-im6.q16 -depth 8 -format ppm '*.png')
  first_frame=$(matching_frame "$work/screen.ppm")
  later_frame=$(matching_frame "$work/later.ppm")
  matched=no
  [ -n "$first_frame" ] && [ -n "$later_frame" ] && matched=yes
  check $matched "both screenshots are frames of the headless back end outside the caption"

  # A loaded machine may fall behind the 60 Hz refresh, never run ahead.
  if [ $matched = yes ]; then
    rate=$(awk -v f1="$first_frame" -v f2="$later_frame" -v t1="$first_at" -v t2="$later_at" \
      'BEGIN { printf "%.1f", (f2 - f1) / (t2 - t1) }')
    paced=no
    awk -v r="$rate" 'BEGIN { exit !(r >= 40 && r <= 66) }' && paced=yes
    check $paced "frames $first_frame and $later_frame, $rate frames a second (40 to 66)"
  fi
fi

[ $failures = 0 ] || exit 1
# The reference frames are kept only to look into a failure.
rm -rf "$work/reference"
echo "PASS"
