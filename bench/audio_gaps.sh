#!/usr/bin/env bash
# Drop-outs in the sound of the real `drifnox` on a loaded machine: the
# intro plays a steady tone through a PulseAudio server of its own whose only
# output is a null sink, recorded from the sink's monitor for the whole run,
# while busy loops keep the processors loaded. Any stretch of silence after
# the tone has begun is a gap: the audio device ran dry.
#
#   bench/audio_gaps.sh [--seconds S] [--load N] [--program DRIFNOX] [BUILD_DIR]
#
# Defaults: 600 s, one busy loop for each of 4/5 of the cores (a load average
# of about 12 on 15 cores), build/release. Target: no gap.
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=600
load=$(($(nproc) * 4 / 5))
program=
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
build=$(cd "${1:-$repo/build/release}" && pwd)
bin=$(sed -n 's/^DRIFNOX_BIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
# shellcheck source=tests/e2e/lib.sh
source "$repo/tests/e2e/lib.sh" "${program:-$bin/drifnox}" "$bin/drifnox-media" "" "" ""

readonly kGapMs=1 # silence this long or longer counts
readonly kRecordRate=48000

# A PulseAudio server with one null sink, "drifnox", on a socket of its own;
# nothing else may start one on the side.
start_sound_server() {
  mkdir -p "$E2E_TMP/run" && chmod 700 "$E2E_TMP/run"
  export XDG_RUNTIME_DIR=$E2E_TMP/run PULSE_SERVER=unix:$E2E_TMP/pulse.socket
  printf 'autospawn = no\n' >"$E2E_TMP/pulse-client.conf"
  export PULSE_CLIENTCONFIG=$E2E_TMP/pulse-client.conf
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=drifnox" \
    -L "module-native-protocol-unix socket=$E2E_TMP/pulse.socket auth-anonymous=1" \
    >"$E2E_TMP/pulse.log" 2>&1 &
  OTHER_PIDS+=($!)
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return
    sleep 0.1
  done
  fail "PulseAudio did not start: $(tail -n 5 "$E2E_TMP/pulse.log")"
}

media="$E2E_TMP/media"
make_media "$media"
# 440 Hz for 10 s at 22050 samples a second: whole cycles, so the loop is
# seamless, and never silent for more than a sample.
sox -n -r 22050 -c 1 "$media/music.ogg" synth 10 sine 440 gain -6
start_xvfb
start_sound_server
parec -d drifnox.monitor --file-format=wav --format=s16le --rate=$kRecordRate --channels=2 \
  "$E2E_TMP/heard.wav" 2>"$E2E_TMP/parec.log" &
recorder=$!
OTHER_PIDS+=("$recorder")

for _ in $(seq 1 "$load"); do
  (while :; do :; done) &
  OTHER_PIDS+=($!)
done
start_intro "$media" SDL_AUDIODRIVER=pulseaudio
window=$(intro_window)
xdotool windowfocus --sync "$window"
sleep "$seconds"
load_average=$(cut -d ' ' -f 1 /proc/loadavg)
still_running "during the run"
hold_escape "$window"
wait_for_intro 5
expect_exit_code_0
kill "$recorder"
wait "$recorder" 2>/dev/null || true

python3 - "$E2E_TMP/heard.wav" "$kGapMs" "$seconds" "$load" "$load_average" <<'PY'
import array
import sys
import wave

path, gap_ms, seconds, loops, load_average = sys.argv[1:]
with wave.open(path, "rb") as w:
    rate, channels = w.getframerate(), w.getnchannels()
    samples = array.array("h", w.readframes(w.getnframes()))
if sys.byteorder == "big":
    samples.byteswap()
quiet = [max(abs(s) for s in samples[i:i + channels]) <= 2
         for i in range(0, len(samples), channels)]
loud = [i for i, q in enumerate(quiet) if not q]
if not loud:
    sys.exit("nothing was heard")
first, last = loud[0], loud[-1]
shortest = rate * int(gap_ms) // 1000
gaps, run = [], 0
for q in quiet[first:last + 1]:
    if q:
        run += 1
        continue
    if run >= shortest:
        gaps.append(run)
    run = 0
heard = (last - first + 1) / rate
print(f"{heard:.1f} s of sound in {seconds} s under {loops} busy loops (load average {load_average}): "
      f"{len(gaps)} gaps of {gap_ms} ms or more (target none)")
if gaps:
    print(f"  longest {1000 * max(gaps) / rate:.1f} ms, {1000 * sum(gaps) / rate:.1f} ms in all")
sys.exit(1 if gaps else 0)
PY
