#!/bin/bash
# sources_test.sh CROSS_DEPS: the private source list that cross-deps.sh
# writes from an apt configuration with a classic sources.list, a .list file
# and deb822 stanzas: every binary archive becomes a source archive, with its
# options; source-only, disabled and commented-out entries are left out. An
# apt configuration without any archive is refused.
set -euo pipefail
script=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/drifnox-cross-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

etc=$work/etc
mkdir -p "$etc/sources.list.d"
cat >"$etc/sources.list" <<'LIST'
# deb http://commented.example/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/a.gpg] http://a.example/debian bookworm main contrib
  deb http://b.example/debian-security bookworm-security main
deb-src http://c.example/debian bookworm main
LIST
echo 'deb http://d.example/extra bookworm main # trailing comment' >"$etc/sources.list.d/d.list"
echo 'deb http://ignored.example/debian bookworm main' >"$etc/sources.list.d/e.list.disabled"
cat >"$etc/sources.list.d/f.sources" <<'SOURCES'
Types: deb
URIs: http://f.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/f.gpg

Types: deb deb-src
URIs: http://g.example/debian
Suites: bookworm
Components: main

Types: deb-src
URIs: http://h.example/debian
Suites: bookworm
Components: main

Types: deb
Enabled: no
URIs: http://i.example/debian
Suites: bookworm
Components: main
SOURCES

got=$(CROSS_DEPS_APT_ETC=$etc bash "$script" --sources-only --deps "$work/deps")
expected='deb-src [arch=amd64 signed-by=/usr/share/keyrings/a.gpg] http://a.example/debian bookworm main contrib
deb-src http://b.example/debian-security bookworm-security main
deb-src http://d.example/extra bookworm main # trailing comment
Types: deb-src
URIs: http://f.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/f.gpg

Types: deb-src
URIs: http://g.example/debian
Suites: bookworm
Components: main'
if [ "$got" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$got") >&2 || true
  fail "the source list differs from the expected one (above: - expected, + written)"
fi

empty=$work/empty
mkdir -p "$empty/sources.list.d"
echo '# nothing' >"$empty/sources.list"
if message=$(CROSS_DEPS_APT_ETC=$empty bash "$script" --sources-only --deps "$work/deps2" 2>&1); then
  fail "an apt configuration without archives was accepted"
fi
[[ "$message" == *"no Debian archive found"* ]] || fail "unclear refusal: $message"
echo PASS
