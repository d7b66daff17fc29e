# Scaled to a 1280x720 screen (a 960x720 picture, 1.2 output rows for each of
# the 600 screen rows), every screen row must show, and with the sharp rule
# each stands equally high: 1.2 output rows give or take less than half a
# row, the rest of a blended row going to its neighbour, while most output
# rows stay crisp (one screen row alone, not a blur of two). Nearest-neighbour
# instead gives some rows 1 output row and others 2, which this also checks,
# so the measurement can tell the two apart. With a RENDERER named (opengl:
# Mesa's, on the CPU here) the scaling is the renderer's textures' instead of
# the CPU scaler's, and must look the same.
#   row_bands_test.sh ... ROW_PICTURES ROW_BANDS sharp|nearest [RENDERER]
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

ROW_PICTURES=${E2E_ARGS[0]}
ROW_BANDS=${E2E_ARGS[1]}
SCALE=${E2E_ARGS[2]}
RENDERER=${E2E_ARGS[3]:-}
# At four times the usual rate the show reaches frame 715, from which
# picture A fills every row, in 3 s instead of 12. The screenshot is due at
# frame 768 less the start-up's delay: from frame 826 to 883 the wave
# squeezes the picture into a few tall bands that measure nothing, and a
# second look a second later lands past them.
readonly kRefreshRate=240
readonly kPicture=(160 0 960 720) # x, y, width, height on the 1280x720 screen
readonly kShotAtMs=3200
readonly kFilledFrom=715

media="$E2E_TMP/media"
"$ROW_PICTURES" "$media" || fail "e2e-row-pictures failed"
XVFB_SCREEN=1280x720 start_xvfb
started=$(now_ms)
settings=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw")
[ -n "$RENDERER" ] && settings+=(SDL_RENDER_DRIVER="$RENDERER")
start_intro "$media" "${settings[@]}" -- --scale "$SCALE" --rate "$kRefreshRate"
intro_window >/dev/null
sleep "$(awk -v ms=$((started + kShotAtMs - $(now_ms))) 'BEGIN { print (ms > 0 ? ms / 1000 : 0) }')"

# Screenshot, the headless frames it may show, and the bands; on a machine
# too busy to keep up the show may still be at its sparse start, so a later
# screenshot is taken then.
for attempt in 1 2 3; do
  import-im6.q16 -window root "$E2E_TMP/shot.png"
  shot=$(now_ms)
  still_running "before the screenshot was taken"
  last=$(((shot - started) * kRefreshRate / 1000 + 2))
  first=$((last / 2))
  rm -rf "$E2E_TMP/frames"
  "$CAPTURE" --dir "$media" --png "$E2E_TMP/frames" --at "$first-$last" --frames "$last" >/dev/null ||
    fail "drifnox-capture failed"
  read -r _ frame _ bands _ measured _ lowest highest _ thinnest _ pure < <(
    "$ROW_BANDS" "$E2E_TMP/shot.png" "$E2E_TMP/frames" "$first" "$last" "${kPicture[@]}") ||
    fail "e2e-row-bands failed"
  [ "$frame" -ge "$kFilledFrom" ] && break
  echo "attempt $attempt: the screen showed frame $frame, before picture A fills every row"
  sleep 1
done
[ "$frame" -ge "$kFilledFrom" ] || fail "the show never got past frame $frame"
echo "--scale $SCALE${RENDERER:+ on $RENDERER}, frame $frame: $measured of $bands bands measured," \
  "height errors $lowest to $highest output rows, thinnest $thinnest, crisp rows $pure"

[ $((measured * 10)) -ge $((bands * 9)) ] || fail "only $measured of $bands bands could be read"
within() { awk -v value="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(value >= low && value <= high) }'; }
case "$SCALE" in
  sharp)
    within "$lowest" -0.5 0.5 && within "$highest" -0.5 0.5 ||
      fail "some screen rows stand more than half a row off their 1.2 output rows"
    within "$thinnest" 0.7 2 || fail "a screen row stands only $thinnest output rows high"
    within "$pure" 0.5 1 || fail "only a share of $pure of the output rows is crisp"
    ;;
  nearest)
    within "$highest" 0.7 1 || fail "no screen row got 2 output rows: the measurement sees nothing"
    ;;
  *) fail "unknown scale \"$SCALE\"" ;;
esac
