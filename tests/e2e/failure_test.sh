# Start-up checks that fail report themselves and still end with exit code 0.
# The intro's own words stay as they are; the line after them on standard
# error gives the cause, the failed step and what SDL says:
#   no-display     no X server (nor a Wayland runtime folder): check 1's
#                  message on standard error, then that there is no display
#                  and why, and nothing else
#   no-sound-card  ALSA, which finds no sound device: check 3's message and
#                  ALSA's failure in SDL's words, without ALSA's own lines
#   no-sound       no audio driver, SDL's offscreen video asked for by name
#                  (accepted then): check 3's message on standard error, then
#                  the audio driver's failure
#   no-sound-box   no audio driver under an X server: check 3's message box
#                  shows, the screen never opens, Return dismisses the box;
#                  standard error has the cause alone
#   no-such-display  --display 5 on an X server with one: check 1's box, and
#                  the cause names the display asked for
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kDisplayMessage="Error: Can't open DirectX 7 Or later"
readonly kSoundMessage="Error: Can't open DirectX or Sound Card is not present"
# SDL's words for the audio driver that does not exist.
readonly kNoDriver="*'nonexistent'*"

expect_on_stderr() {
  grep -qxF "$1" "$E2E_TMP/intro.err" || fail "standard error lacks \"$1\""
}

# Standard error is MESSAGE and the line after it, nothing more.
expect_only_cause() {
  [ "$(wc -l <"$E2E_TMP/intro.err")" -eq 2 ] ||
    fail "standard error says more than the message and its cause: $(cat "$E2E_TMP/intro.err")"
}

# The line after MESSAGE on standard error matches the pattern CAUSE.
expect_cause_after() {
  local after
  after=$(grep -A1 -xF "$1" "$E2E_TMP/intro.err" | sed -n 2p)
  # shellcheck disable=SC2053 # a pattern on purpose
  [[ "$after" == $2 ]] || fail "after \"$1\" comes \"$after\", not \"$2\""
}

make_media "$E2E_TMP/media"
case "${E2E_ARGS[0]}" in
  no-display)
    unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR
    start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
    wait_for_intro 10
    expect_on_stderr "$kDisplayMessage"
    expect_cause_after "$kDisplayMessage" "drifnox: no X11 or Wayland display (DISPLAY is unset)"
    expect_only_cause
    ;;
  no-sound-card)
    unset DISPLAY
    # An ALSA configuration that defines no device, whatever the machine has.
    : >"$E2E_TMP/alsa.conf"
    start_intro "$E2E_TMP/media" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa \
      ALSA_CONFIG_PATH="$E2E_TMP/alsa.conf"
    wait_for_intro 10
    expect_on_stderr "$kSoundMessage"
    expect_cause_after "$kSoundMessage" "drifnox: audio: ALSA: *"
    expect_only_cause
    ;;
  no-sound)
    unset DISPLAY
    start_intro "$E2E_TMP/media" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=nonexistent
    wait_for_intro 10
    expect_on_stderr "$kSoundMessage"
    expect_cause_after "$kSoundMessage" "drifnox: audio: $kNoDriver"
    ;;
  no-sound-box)
    start_xvfb
    start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=nonexistent
    box=$(window_titled Error) || fail "no message box showed"
    if xdotool search --onlyvisible --name '^drifnox$' >/dev/null; then
      fail "the screen opened although the sound check failed"
    fi
    still_running "before its message box was dismissed"
    xdotool windowfocus --sync "$box" key Return
    wait_for_intro 5
    grep -q "^Error:" "$E2E_TMP/intro.err" && fail "the message went to standard error too"
    # shellcheck disable=SC2053 # a pattern on purpose
    [[ "$(grep '^drifnox:' "$E2E_TMP/intro.err")" == "drifnox: audio: "$kNoDriver ]] ||
      fail "standard error names no cause in the audio driver"
    ;;
  no-such-display)
    start_xvfb
    start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw" \
      -- --display 5
    box=$(window_titled Error) || fail "no message box showed"
    xdotool windowfocus --sync "$box" key Return
    wait_for_intro 5
    expect_on_stderr "drifnox: --display 5: there is no such display (1 found, the first is 0)"
    ;;
  *)
    fail "unknown case \"${E2E_ARGS[0]:-}\""
    ;;
esac
expect_exit_code_0
