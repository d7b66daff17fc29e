#!/bin/bash
# Cross-builds the libraries the Windows build links (libjpeg-turbo, libogg,
# Tremor) as static mingw-w64 libraries, from the Debian source packages of
# the suites this machine's apt is configured for.
#
#   tools/windows-deps.sh --prefix DIR --work DIR --toolchain FILE
#
# The sources are fetched with a private apt configuration under the work
# directory (the system's apt state is left alone, root is not needed). Each
# library is built once: a stamp in the prefix marks it done.
set -euo pipefail

prefix='' work='' toolchain=''
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --toolchain) toolchain=$2; shift 2 ;;
    *) echo "windows-deps: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$prefix" ] || [ -z "$work" ] || [ -z "$toolchain" ]; then
  echo "usage: $0 --prefix DIR --work DIR --toolchain FILE" >&2
  exit 2
fi
mkdir -p "$prefix" "$work"
prefix=$(cd "$prefix" && pwd)
work=$(cd "$work" && pwd)
toolchain=$(cd "$(dirname "$toolchain")" && pwd)/$(basename "$toolchain")

host=x86_64-w64-mingw32
jobs=$(nproc 2>/dev/null || echo 2)
packages=(libjpeg-turbo libogg libvorbisidec)

log() { echo "windows-deps: $*"; }

# Runs a build step with its output in the package's log, shown on failure.
logs=$work/logs
step() {
  local name=$1
  shift
  mkdir -p "$logs"
  if ! "$@" >>"$logs/$name.log" 2>&1; then
    echo "windows-deps: $name failed; the end of $logs/$name.log:" >&2
    tail -n 40 "$logs/$name.log" >&2
    exit 1
  fi
}

for tool in $host-gcc-win32 tar patch make cmake autoreconf libtoolize pkg-config; do
  command -v "$tool" >/dev/null || { echo "windows-deps: $tool is missing" >&2; exit 1; }
done

# --- Sources -----------------------------------------------------------------

apt_dir=$work/apt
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

# Every deb822 stanza of the system's sources that has binary packages,
# turned into a source-package stanza for the same archives and suites.
write_source_list() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local files=(/etc/apt/sources.list.d/*.sources)
  if [ ! -e "${files[0]}" ]; then
    echo "windows-deps: no deb822 sources in /etc/apt/sources.list.d" >&2
    exit 1
  fi
  awk 'BEGIN { RS = ""; FS = "\n" }
       {
         out = ""; binary = 0
         for (i = 1; i <= NF; i++) {
           if ($i ~ /^Types:/) {
             if ($i ~ /[ \t]deb([ \t]|$)/) binary = 1
             out = out "Types: deb-src\n"
           } else {
             out = out $i "\n"
           }
         }
         if (binary) printf "%s\n", out
       }' "${files[@]}" >"$apt_dir/sources.list.d/drifnox-src.sources"
}

fetched=$work/sources
fetch_sources() {
  local missing=0 name
  for name in "${packages[@]}"; do
    ls "$fetched/${name}_"*.orig.tar.* >/dev/null 2>&1 || missing=1
  done
  [ $missing = 0 ] && return
  write_source_list
  log "updating the private source lists"
  apt-get "${apt_opts[@]}" -qq update
  mkdir -p "$fetched"
  for name in "${packages[@]}"; do
    log "fetching the source package $name"
    # A missing Debian patch tarball is tolerated: the upstream tarball alone
    # is built then.
    (cd "$fetched" && apt-get "${apt_opts[@]}" -qq source --download-only "$name") ||
      log "$name: not every file of the source package could be fetched"
    if ! ls "$fetched/${name}_"*.orig.tar.* >/dev/null 2>&1; then
      echo "windows-deps: no upstream tarball for $name" >&2
      exit 1
    fi
  done
}

# Unpacks NAME's upstream tarball into a fresh directory, applies the Debian
# patch series when the Debian tarball is there, and prints the directory.
unpack() {
  local name=$1 dir=$work/src/$1 orig debian top series line patchfile level
  orig=$(ls "$fetched/${name}_"*.orig.tar.* | head -n 1)
  debian=$(ls "$fetched/${name}_"*.debian.tar.* 2>/dev/null | head -n 1 || true)
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -xf "$orig" -C "$dir"
  top=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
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
        patch -s -d "$top" "$level" <"$top/debian/patches/$patchfile" >&2
      done <"$series"
    fi
  fi
  echo "$top"
}

# --- Builds ------------------------------------------------------------------

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
cross_env=("CC=$host-gcc-win32" "AR=$host-gcc-ar-win32" "RANLIB=$host-gcc-ranlib-win32" CFLAGS=-O2)

build_libjpeg_turbo() {
  local src simd=ON
  src=$(unpack libjpeg-turbo)
  command -v nasm >/dev/null || simd=OFF
  step libjpeg-turbo cmake -S "$src" -B "$work/build/libjpeg-turbo" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=$simd
  step libjpeg-turbo cmake --build "$work/build/libjpeg-turbo" -j "$jobs"
  step libjpeg-turbo cmake --install "$work/build/libjpeg-turbo"
}

build_autotools() {
  local name=$1 src
  src=$(unpack "$name")
  cd "$src"
  # Snapshots without a generated configure script need autoreconf first.
  [ -x configure ] || step "$name" autoreconf -fi
  step "$name" env "${cross_env[@]}" ./configure --host=$host --prefix="$prefix" \
    --libdir="$prefix/lib" --disable-shared --enable-static
  step "$name" make -j "$jobs"
  step "$name" make install
  cd "$work"
}

build_libogg() { build_autotools libogg; }
build_libvorbisidec() { build_autotools libvorbisidec; }

fetch_sources
for name in "${packages[@]}"; do
  stamp=$prefix/.built-$name
  [ -f "$stamp" ] && continue
  log "building $name"
  rm -f "$logs/$name.log"
  "build_${name//-/_}"
  touch "$stamp"
done
log "done: $prefix"
