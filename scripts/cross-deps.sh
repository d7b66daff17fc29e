#!/bin/bash
# Cross-builds the third-party libraries of the Windows and web builds as
# static libraries, from the Debian source packages of the suites this
# machine's apt is configured for (classic sources.list lines or deb822
# .sources files), at the versions pinned in scripts/cross-deps.versions.
#
#   scripts/cross-deps.sh TARGET [--deps DIR]
#   scripts/cross-deps.sh --sources-only [--deps DIR]
#
# TARGET is `windows` (mingw-w64: libjpeg-turbo, libogg, Tremor) or `web`
# (emscripten: the same and libvorbis for the page's converter; the page
# needs no SDL2, as the browser resamples its sound). DIR, by default
# build/deps of this checkout (which `make clean` keeps), holds:
#   sources/        the source packages, fetched once for every target
#   apt/            a private apt configuration and its lists (the system's
#                   apt state is left alone; root is not needed)
#   TARGET/         the installed libraries; TARGET/.built-PACKAGE holds the
#                   version built
#   work/TARGET/    unpacked sources, build trees and logs
# A package is built again only when the version to build changes. Every run
# ends by printing the versions the target's libraries were built from.
# --sources-only writes the private source list and prints it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
versions_file=$root/scripts/cross-deps.versions
target='' deps=$root/build/deps
while [ $# -gt 0 ]; do
  case "$1" in
    --deps) deps=$2; shift 2 ;;
    --sources-only | windows | web) target=$1; shift ;;
    *) echo "cross-deps: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$target" ]; then
  echo "usage: $0 windows|web|--sources-only [--deps DIR]" >&2
  exit 2
fi
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)

log() { echo "cross-deps: $*"; }
die() { echo "cross-deps: $*" >&2; exit 1; }

# --- Sources -----------------------------------------------------------------

apt_etc=${CROSS_DEPS_APT_ETC:-/etc/apt}
apt_dir=$deps/apt
apt_opts=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
)
# As root apt would hand the downloads to its sandbox user, who can't write
# into our directories.
[ "$(id -u)" = 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")

# Every classic `deb` line of the system's sources, as a `deb-src` line for
# the same archive, suite and components (options in brackets kept).
classic_sources() {
  local files=() file
  [ -f "$apt_etc/sources.list" ] && files+=("$apt_etc/sources.list")
  for file in "$apt_etc"/sources.list.d/*.list; do
    [ -f "$file" ] && files+=("$file")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  sed -n -E 's/^[[:space:]]*deb([[:space:]]+(\[[^]]*\]|[^[#[:space:]][^[:space:]]*))/deb-src\1/p' \
    "${files[@]}"
}

# Every deb822 stanza of the system's sources that has binary packages and is
# not disabled, turned into a source-package stanza.
deb822_sources() {
  local files=() file
  for file in "$apt_etc"/sources.list.d/*.sources; do
    [ -f "$file" ] && files+=("$file")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk 'BEGIN { RS = ""; FS = "\n" }
       {
         out = ""; binary = 0; enabled = 1
         for (i = 1; i <= NF; i++) {
           if ($i ~ /^Types:/) {
             if ($i ~ /[ \t]deb([ \t]|$)/) binary = 1
             out = out "Types: deb-src\n"
           } else {
             if (tolower($i) ~ /^enabled:[ \t]*no/) enabled = 0
             out = out $i "\n"
           }
         }
         if (binary && enabled) printf "%s\n", out
       }' "${files[@]}"
}

write_source_list() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  rm -f "$apt_dir/sources.list.d/"drifnox-src.*
  classic_sources >"$apt_dir/sources.list.d/drifnox-src.list"
  deb822_sources >"$apt_dir/sources.list.d/drifnox-src.sources"
  if [ ! -s "$apt_dir/sources.list.d/drifnox-src.list" ] &&
    [ ! -s "$apt_dir/sources.list.d/drifnox-src.sources" ]; then
    die "no Debian archive found in $apt_etc/sources.list or $apt_etc/sources.list.d"
  fi
}

if [ "$target" = --sources-only ]; then
  write_source_list
  cat "$apt_dir/sources.list.d/drifnox-src.list" "$apt_dir/sources.list.d/drifnox-src.sources"
  exit 0
fi

# The pinned version of a package.
pinned_version() {
  local version
  version=$(awk -v name="$1" '$1 == name { print $2 }' "$versions_file")
  [ -n "$version" ] || die "$1 has no version in $versions_file"
  echo "$version"
}

# File names of a version: without its epoch; the upstream part without the
# Debian revision.
plain_version() { echo "${1#*:}"; }
upstream_version() {
  local plain
  plain=$(plain_version "$1")
  echo "${plain%-*}"
}

fetched=$deps/sources
# Whether every file the source package's .dsc lists is here.
have_source() {
  local dsc=$fetched/${1}_$(plain_version "$2").dsc file
  [ -f "$dsc" ] || return 1
  for file in $(awk '/^Files:/ { files = 1; next } /^[^ ]/ { files = 0 } files { print $3 }' "$dsc"); do
    [ -f "$fetched/$file" ] || return 1
  done
}
# Whether the version's .dsc and upstream tarball are here (enough to build).
have_upstream() {
  [ -f "$fetched/${1}_$(plain_version "$2").dsc" ] &&
    ls "$fetched/${1}_$(upstream_version "$2").orig.tar."* >/dev/null 2>&1
}

# Once a run: fetch_source runs in a subshell, so a file marks it ($$ is the
# run's own process id in every subshell).
lists_stamp=$apt_dir/.updated-$$
trap 'rm -f "$lists_stamp"' EXIT
update_lists() {
  [ -f "$lists_stamp" ] && return
  write_source_list
  log "updating the private source lists"
  apt-get "${apt_opts[@]}" -qq update
  : >"$lists_stamp"
}

# The newest version of a source package the mirror offers.
offered_version() {
  apt-get "${apt_opts[@]}" -qq source --print-uris "$1" 2>/dev/null |
    awk -v name="$1" '$2 ~ /\.dsc$/ {
        file = $2; sub("^" name "_", "", file); sub(/\.dsc$/, "", file); print file; exit }'
}

# Downloads the source package SPEC (NAME or NAME=VERSION) into $fetched.
# apt's own words go to a log, not the terminal: a file the mirror lacks is
# said once, here, and only a download that leaves nothing to build fails.
download_source() {
  local apt_log=$deps/sources/apt-${1%%=*}.log
  if ! (cd "$fetched" && apt-get "${apt_opts[@]}" -qq source --download-only "$1") \
    >"$apt_log" 2>&1; then
    log "$1: the mirror lacks some of its files; going on with what arrived (apt's words: $apt_log)" >&2
  fi
}

# Fetches NAME at the pinned version (or, when the mirror no longer has it,
# at the version it offers) and prints the version fetched.
fetch_source() {
  local name=$1 version offered
  version=$(pinned_version "$name")
  have_source "$name" "$version" && { echo "$version"; return; }
  update_lists >&2
  mkdir -p "$fetched"
  log "fetching the source package $name $version" >&2
  # A missing Debian patch tarball is tolerated: the upstream tarball alone is
  # built then.
  download_source "$name=$version"
  if ! have_upstream "$name" "$version"; then
    offered=$(offered_version "$name")
    [ -n "$offered" ] || die "the mirror offers no source package $name"
    log "WARNING: the mirror no longer has $name $version; building $name $offered instead" \
      "(update $versions_file)" >&2
    download_source "$name"
    # The version offered names the files fetched, its epoch aside.
    version=$(awk '/^Version:/ { print $2; exit }' "$fetched/${name}_${offered}.dsc" 2>/dev/null ||
      true)
    [ -n "$version" ] || version=$offered
    have_upstream "$name" "$version" || die "no upstream tarball for $name $version"
  fi
  echo "$version"
}

# fetch_source under a lock on DIR: the Windows and web builds may run at once
# (make test starts the web libraries beside the release build), and share
# the source lists and the fetched sources.
fetch_locked() {
  (
    flock 9
    fetch_source "$1"
  ) 9>"$deps/.fetch.lock"
}

# Unpacks NAME's upstream tarball for VERSION into a fresh directory, applies
# the Debian patch series when the Debian tarball is there, and prints the
# directory.
unpack() {
  local name=$1 version=$2 dir=$work/src/$1 orig debian top component component_dir series line
  local patchfile level
  orig=$(ls "$fetched/${name}_$(upstream_version "$version").orig.tar."* | head -n 1)
  debian=$(ls "$fetched/${name}_$(plain_version "$version").debian.tar."* 2>/dev/null | head -n 1 ||
    true)
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -xf "$orig" -C "$dir"
  top=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  # Component tarballs (NAME_VERSION.orig-COMPONENT.tar.*) go into COMPONENT/
  # of the tree, where the Debian patches expect them.
  for component in "$fetched/${name}_$(upstream_version "$version").orig-"*.tar.*; do
    [[ -f "$component" && "$component" != *.asc ]] || continue
    component_dir=${component##*.orig-}
    component_dir=$top/${component_dir%%.tar.*}
    mkdir -p "$component_dir"
    tar -xf "$component" -C "$component_dir" --strip-components=1
  done
  if [ -n "$debian" ]; then
    rm -rf "$top/debian"
    tar -xf "$debian" -C "$top"
    series=$top/debian/patches/series
    if [ -f "$series" ]; then
      while read -r line; do
        line=${line%%#*}
        [ -z "${line// /}" ] && continue
        patchfile=${line%% *}
        level=-p1
        [[ "$line" == *" -p"* ]] && level=${line##* }
        patch --batch -s -d "$top" "$level" <"$top/debian/patches/$patchfile" >&2 ||
          die "$name: the Debian patch $patchfile does not apply"
      done <"$series"
    fi
  fi
  echo "$top"
}

# --- Targets -----------------------------------------------------------------

case "$target" in
  windows)
    host=x86_64-w64-mingw32
    packages=(libjpeg-turbo libogg libvorbisidec)
    toolchain=$root/cmake/mingw-w64.cmake
    needed=("$host-gcc-win32")
    ;;
  web)
    packages=(libjpeg-turbo libogg libvorbisidec libvorbis)
    toolchain=$root/cmake/emscripten.cmake
    needed=(emcc emconfigure emmake node)
    # emcc starts Python for every call: the system's own, not a shim's.
    [ -n "${EMSDK_PYTHON:-}" ] || [ ! -x /usr/bin/python3 ] || export EMSDK_PYTHON=/usr/bin/python3
    # Debian's emscripten needs Debian's node modules (acorn), and its glue
    # must read files, not fetch them, when it runs configure's tests.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
    ;;
esac
for tool in "${needed[@]}" tar patch make cmake autoreconf libtoolize pkg-config apt-get flock; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done

prefix=$deps/$target
work=$deps/work/$target
logs=$work/logs
jobs=${CROSS_DEPS_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$prefix" "$logs"

# Runs a build step with its output in the package's log, shown on failure.
step() {
  local name=$1
  shift
  if ! "$@" >>"$logs/$name.log" 2>&1; then
    echo "cross-deps: $name failed; the end of $logs/$name.log:" >&2
    tail -n 40 "$logs/$name.log" >&2
    exit 1
  fi
}

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR

# cmake_package NAME SOURCE [-DOPTION...]: configure, build and install.
cmake_package() {
  local name=$1 src=$2
  shift 2
  rm -rf "$work/build/$name"
  step "$name" cmake -S "$src" -B "$work/build/$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_PREFIX_PATH="$prefix" "$@"
  step "$name" cmake --build "$work/build/$name" -j "$jobs"
  step "$name" cmake --install "$work/build/$name"
}

# autotools_package NAME SOURCE: configure for the target, build, install.
autotools_package() {
  local name=$1 src=$2 configure=()
  (
    cd "$src"
    # Snapshots without a generated configure script need autoreconf first.
    [ -x configure ] || step "$name" autoreconf -fi
    if [ "$target" = windows ]; then
      configure=(env "CC=$host-gcc-win32" "AR=$host-gcc-ar-win32" "RANLIB=$host-gcc-ranlib-win32"
        CFLAGS=-O2 ./configure --host=$host)
    else
      # No --host: libogg's config.sub predates emscripten; emconfigure makes
      # the cross-build all the same.
      configure=(emconfigure ./configure CFLAGS=-O2)
    fi
    step "$name" "${configure[@]}" --prefix="$prefix" --libdir="$prefix/lib" \
      --disable-shared --enable-static
    step "$name" make -j "$jobs"
    step "$name" make install
  )
}

build_libjpeg_turbo() {
  local simd=OFF
  [ "$target" = windows ] && command -v nasm >/dev/null && simd=ON
  cmake_package libjpeg-turbo "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=$simd
}

build_libogg() { autotools_package libogg "$1"; }
build_libvorbisidec() { autotools_package libvorbisidec "$1"; }
# The web page's tune encoder (libvorbisenc with libvorbis).
build_libvorbis() { autotools_package libvorbis "$1"; }

# The version a stamp records (its first word), empty without a stamp.
built_version() { [ -f "$stamp" ] && cut -d ' ' -f 1 "$stamp" || true; }

for name in "${packages[@]}"; do
  stamp=$prefix/.built-$name
  [ "$(built_version)" = "$(pinned_version "$name")" ] && continue
  version=$(fetch_locked "$name")
  [ "$(built_version)" = "$version" ] && continue
  log "building $name $version for $target"
  rm -f "$logs/$name.log" "$stamp"
  src=$(unpack "$name" "$version")
  "build_${name//-/_}" "$src"
  note=''
  ls "$fetched/${name}_$(plain_version "$version").debian.tar."* >/dev/null 2>&1 ||
    note=' (upstream source only: the Debian patches could not be fetched)'
  echo "$version$note" >"$stamp"
  rm -rf "$work/src/$name" "$work/build/$name"
done

log "$target libraries in $prefix, built from Debian's source packages:"
for name in "${packages[@]}"; do
  echo "  $name $(cat "$prefix/.built-$name")"
done
