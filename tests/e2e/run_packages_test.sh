# `make run` installs only the [run] section of scripts/debian-packages.txt:
# everything that building and running the programs takes must come from
# those packages or what they depend on. Checked on the release build: every
# system file the programs were built from (headers, libraries, the embedded
# font, the compiler and build tools) and every library they load belongs to
# a package in that dependency closure; then drifnox-capture runs. Nothing
# is removed from the machine: the closure is computed from apt's lists.
#   run_packages_test.sh ... NINJA BUILD_DIR PACKAGE_LIST
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

NINJA=${E2E_ARGS[0]}
BUILD=${E2E_ARGS[1]}
PACKAGE_LIST=${E2E_ARGS[2]}
readonly kPrograms=(drifnox drifnox-capture drifnox-media)

mapfile -t run_packages < <(sed -n '/^\[run\]/,/^\[/{/^[a-z0-9]/p}' "$PACKAGE_LIST")
[ "${#run_packages[@]}" -gt 0 ] || fail "no [run] section in $PACKAGE_LIST"

# The run packages and everything they depend on, as apt would install them
# (every alternative of a dependency counted).
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${run_packages[@]}" 2>/dev/null |
  sed -n 's/^\([a-z0-9][^ ]*\)$/\1/p' | sed 's/:.*//' | sort -u >"$E2E_TMP/closure"
[ -s "$E2E_TMP/closure" ] || fail "apt-cache could not resolve the run packages"

# System files the programs were built from.
(cd "$BUILD" && "$NINJA" -t inputs "${kPrograms[@]}") >"$E2E_TMP/inputs" ||
  fail "ninja knows no inputs of ${kPrograms[*]}: build the release preset first"
mapfile -t objects < <(grep '\.o$' "$E2E_TMP/inputs")
(cd "$BUILD" && "$NINJA" -t deps "${objects[@]}") | awk '/^    \// { print $1 }' >"$E2E_TMP/headers"
[ -s "$E2E_TMP/headers" ] || fail "ninja recorded no headers for the programs' objects"
for variable in CMAKE_CXX_COMPILER CMAKE_C_COMPILER CMAKE_MAKE_PROGRAM CMAKE_COMMAND \
  PKG_CONFIG_EXECUTABLE CMAKE_AR CMAKE_LINKER; do
  sed -n "s/^$variable:[A-Z]*=//p" "$BUILD/CMakeCache.txt"
done >"$E2E_TMP/tools"
# Libraries the programs load.
for program in "${kPrograms[@]}"; do
  ldd "$BUILD/../bin/$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'
done >"$E2E_TMP/loaded"

# The package of every system file (dpkg asked once for all of them, then
# again for the rest under the merged /usr and with their links resolved),
# each checked against the closure.
sort -u "$E2E_TMP/inputs" "$E2E_TMP/headers" "$E2E_TMP/tools" "$E2E_TMP/loaded" |
  grep -E '^/(usr|lib|lib64|bin|etc)/' >"$E2E_TMP/files"
if ! checked=$(python3 - "$E2E_TMP/files" "$E2E_TMP/closure" 2>&1 <<'PY'
import os, subprocess, sys
files = open(sys.argv[1]).read().split()
closure = set(open(sys.argv[2]).read().split())

def owners(paths):
    found = {}
    result = subprocess.run(["dpkg", "-S", *paths], capture_output=True, text=True)
    for line in result.stdout.splitlines():
        if line.startswith("diversion") or ": " not in line:
            continue
        packages, path = line.split(": ", 1)
        found.setdefault(path, packages.split(",")[0].split(":")[0].strip())
    return found

owner = owners(files)
for path in [f for f in files if f not in owner]:
    others = [path[4:] if path.startswith("/usr/") else "/usr" + path, os.path.realpath(path)]
    for other, package in owners(others).items():
        owner.setdefault(path, package)
for path in files:
    if path not in owner:
        sys.exit("%s belongs to no Debian package" % path)
    if owner[path] not in closure:
        sys.exit("%s comes from %s, which the run packages do not bring" % (path, owner[path]))
print(len(files))
PY
); then
  fail "$checked"
fi
[ "$checked" -ge 100 ] || fail "only $checked system files were checked"

make_media "$E2E_TMP/media"
"$CAPTURE" --dir "$E2E_TMP/media" --png "$E2E_TMP/frames" --at 1-2 --frames 2 >/dev/null ||
  fail "drifnox-capture failed"
[ -s "$E2E_TMP/frames/frame-000002.png" ] || fail "drifnox-capture wrote no frames"
echo "$checked system files, all from the $(wc -l <"$E2E_TMP/closure") packages" \
  "that the ${#run_packages[@]} run packages bring; drifnox-capture ran"
