# The tune plays at 11025 frames per second: a 440 Hz mono tone at 22050 Hz,
# paired into stereo frames, is heard at 440 Hz. SDL's disk driver records
# what is played, at the rate the device asks for (48000 frames per second).
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kDeviceRate=48000

media="$E2E_TMP/media"
make_media "$media"
sox -n -r 22050 -c 1 "$media/music.ogg" synth 6 sine 440 gain -6
start_xvfb
start_intro "$media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
window=$(intro_window)
sleep 3
hold_escape "$window"
wait_for_intro 2
expect_exit_code_0

read -r left right < <(python3 "$(dirname "$0")/../support/tone_pitch.py" "$E2E_TMP/sound.raw" "$kDeviceRate")
echo "heard $left Hz left, $right Hz right"
for heard in "$left" "$right"; do
  awk -v f="$heard" 'BEGIN { exit !(f >= 435.6 && f <= 444.4) }' ||
    fail "the tone is heard at $heard Hz, not 440 Hz within 1 %"
done
