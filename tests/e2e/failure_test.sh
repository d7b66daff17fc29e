# Start-up checks that fail report themselves and still end with exit code 0:
#   no-display     no X server: check 1's message on standard error
#   no-sound       no audio driver, SDL's offscreen video asked for by name
#                  (accepted then): check 3's message on standard error
#   no-sound-box   no audio driver under an X server: check 3's message box
#                  shows, the screen never opens, Return dismisses the box
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kDisplayMessage="Error: Can't open DirectX 7 Or later"
readonly kSoundMessage="Error: Can't open DirectX or Sound Card is not present"

expect_on_stderr() {
  grep -qxF "$1" "$E2E_TMP/intro.err" || fail "standard error lacks \"$1\""
}

make_media "$E2E_TMP/media"
case "${E2E_ARGS[0]}" in
  no-display)
    unset DISPLAY
    start_intro "$E2E_TMP/media" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/sound.raw"
    wait_for_intro 10
    expect_on_stderr "$kDisplayMessage"
    ;;
  no-sound)
    unset DISPLAY
    start_intro "$E2E_TMP/media" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=nonexistent
    wait_for_intro 10
    expect_on_stderr "$kSoundMessage"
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
    ;;
  *)
    fail "unknown case \"${E2E_ARGS[0]:-}\""
    ;;
esac
expect_exit_code_0
