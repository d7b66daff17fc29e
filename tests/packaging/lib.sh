# Shared by the packaging tests: a scratch folder removed at exit, and the
# checks that an installed tree works as a user would use it.
set -euo pipefail

PKG_TMP=$(mktemp -d "${TMPDIR:-/tmp}/drifnox-package.XXXXXX")
trap 'rm -rf "$PKG_TMP"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Frame 60 of the show as the capture tool BIN renders it, run from an empty
# folder with no --dir, into OUT.png.
capture_without_dir() {
  local bin=$1 out=$2 run="$PKG_TMP/run.$RANDOM"
  mkdir -p "$run/frames"
  (cd "$run" && "$bin" --frames 60 --png frames --at 60) >"$PKG_TMP/capture.log" 2>&1 ||
    fail "$bin: $(tail -n 5 "$PKG_TMP/capture.log")"
  cp "$run/frames/frame-000060.png" "$out"
}

# Checks that the capture tool of an installed tree renders the installed
# sample media when started without --dir in a folder with no media: its
# frame equals the one rendered with --dir naming that media, and differs
# from the frame of a show without media.
check_installed_media() {
  local bin=$1 media=$2 empty="$PKG_TMP/empty.$RANDOM"
  [ -f "$media/ka.jp" ] && [ -f "$media/lo.jp" ] && [ -f "$media/music.ogg" ] ||
    fail "no sample media in $media"
  mkdir -p "$empty" "$PKG_TMP/with-dir" "$PKG_TMP/no-media"
  capture_without_dir "$bin" "$PKG_TMP/found.png"
  "$bin" --dir "$media" --frames 60 --png "$PKG_TMP/with-dir" --at 60 >/dev/null 2>&1 ||
    fail "$bin --dir $media failed"
  "$bin" --dir "$empty" --frames 60 --png "$PKG_TMP/no-media" --at 60 >/dev/null 2>&1 ||
    fail "$bin --dir $empty failed"
  cmp -s "$PKG_TMP/found.png" "$PKG_TMP/with-dir/frame-000060.png" ||
    fail "without --dir, $bin did not show the media of $media"
  ! cmp -s "$PKG_TMP/found.png" "$PKG_TMP/no-media/frame-000060.png" ||
    fail "the frame with the installed media equals one without any media"
  echo "ok: $bin finds the sample media in $media"
}

# Runs every installed PROGRAM (all in one folder) as a user would, each to
# one real result: its --version says VERSION; drifnox-media writes the
# sample media into an empty folder and --check passes it; drifnox-capture
# renders a frame of that media. A program that does not start (a library it
# needs is not installed) fails here; a program this does not know fails
# too, so a new one gets its own run.
check_every_program() {
  local version=$1 program out="$PKG_TMP/runs.$RANDOM" bindir
  shift
  bindir=$(dirname "$1")
  mkdir -p "$out"
  for program in "$@"; do
    local name
    name=$(basename "$program")
    case "$name" in
    drifnox | drifnox-capture | drifnox-media) ;;
    *) fail "$program: a program this test does not run" ;;
    esac
    [ "$("$program" --version 2>&1)" = "$name $version" ] ||
      fail "$name --version: $("$program" --version 2>&1 | head -n 3)"
  done
  [ $# = 3 ] || fail "expected the three programs, given: $*"
  "$bindir/drifnox" --help >"$out/help.txt" 2>&1 || fail "drifnox --help: $(head -n 3 "$out/help.txt")"
  grep -q -- --window "$out/help.txt" || fail "drifnox --help does not list its options"
  "$bindir/drifnox-media" "$out/media" >"$out/make.log" 2>&1 ||
    fail "drifnox-media DIR: $(tail -n 3 "$out/make.log")"
  "$bindir/drifnox-media" --check "$out/media" >"$out/check.log" 2>&1 ||
    fail "drifnox-media --check of its own media: $(tail -n 3 "$out/check.log")"
  mkdir "$out/frames"
  "$bindir/drifnox-capture" --dir "$out/media" --frames 1 --png "$out/frames" >"$out/capture.log" 2>&1 ||
    fail "drifnox-capture of that media: $(tail -n 3 "$out/capture.log")"
  [ -s "$out/frames/frame-000001.png" ] || fail "drifnox-capture wrote no frame"
  echo "ok: every program in $bindir runs and makes its result"
}

# Checks that every man page under MANDIR renders without a warning.
check_man_pages() {
  local mandir=$1 page count=0
  for page in "$mandir"/man*/drifnox*.gz; do
    [ -f "$page" ] || continue
    local warnings
    warnings=$(gzip -dc "$page" | groff -ww -z -man 2>&1) || fail "groff failed on $page"
    [ -z "$warnings" ] || fail "$page: $warnings"
    man -l "$page" >/dev/null 2>"$PKG_TMP/man.err" || fail "man -l $page: $(cat "$PKG_TMP/man.err")"
    count=$((count + 1))
  done
  [ "$count" = 3 ] || fail "expected the three man pages in $mandir, found $count"
  echo "ok: the man pages render without warnings"
}
