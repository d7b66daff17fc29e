# --dir: started in an empty folder, the intro reads its three files from the
# folder named (a path relative to where it started) and shows and plays
# them: its screen is one of the frames the headless back end composes from
# that media, and what it plays is not silence. --rate 240 runs the show four
# times as fast, so the screenshot lands where the pictures fill many rows.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kRate=240
readonly kShotAtMs=4000

make_media "$E2E_TMP/media"
mkdir "$E2E_TMP/elsewhere"
start_xvfb
started=$(now_ms)
start_intro "$E2E_TMP/elsewhere" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw" \
  -- --dir ../media --rate "$kRate"
window=$(intro_window)
sleep "$(awk -v ms=$((started + kShotAtMs - $(now_ms))) 'BEGIN { print (ms > 0 ? ms / 1000 : 0) }')"
import-im6.q16 -window root "$E2E_TMP/shot.png"
shot=$(now_ms)
still_running "before the screenshot was taken"
hold_escape "$window"
wait_for_intro 2
expect_exit_code_0

# No frame can be further in than the rate allows, none should lag by half.
last=$(((shot - started) * kRate / 1000 + 2))
first=$((last / 2))
"$CAPTURE" --dir "$E2E_TMP/media" --png "$E2E_TMP/frames" --at "$first-$last" --frames "$last" \
  >/dev/null || fail "drifnox-capture failed"
frame=$("$FRAME_MATCH" "$E2E_TMP/shot.png" "$E2E_TMP/frames" "$first" "$last") ||
  fail "the screen shows none of the frames $first to $last composed from the media of --dir"
python3 -c 'import sys; sys.exit(0 if any(open(sys.argv[1], "rb").read()) else 1)' \
  "$E2E_TMP/sound.raw" || fail "the tune of --dir was not heard: only silence was played"
echo "from another folder the screen showed frame $frame of the --dir media"
