#!/usr/bin/env bash
# The page in headless Chromium: frames per second and the main thread's
# busy share over 20 s, the program's size raw and gzipped, and the time from
# navigation to the first lit frame, each with its baseline measured in the
# same run (bench/web_bench.mjs says which).
#
#   bench/web_bench.sh [--first-lit] [--cores LIST] [WEB_DIR]
#                                    (default build/web; build the web preset first);
#                                    --first-lit measures only the first lit frame,
#                                    with when each step of the show's start-up ended;
#                                    --cores runs Chromium on those cores alone (taskset)
#   bench/web_bench.sh convert [WEB_DIR]
#                                    the page's converter instead (bench/convert_bench.mjs)
#
# Targets: 60 +- 1 frames per second, under 30 % main-thread busy, at most
# 300 KB gzipped for drifnox.wasm and drifnox.js together, the first lit
# frame within 4 times a page that puts one 800 x 600 image. Give Chromium
# two cores of its own for steady timings: bench/web_bench.sh --cores 8,9
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
script=web_bench.mjs
if [ "${1:-}" = convert ]; then
  script=convert_bench.mjs
  shift
fi
options=()
cores=
while [ $# -gt 0 ]; do
  case $1 in
    --first-lit) options+=(--first-lit); shift ;;
    --cores) [ $# -ge 2 ] || { echo "--cores needs a list, e.g. 8,9" >&2; exit 2; }
             cores=$2; shift 2 ;;
    *) break ;;
  esac
done
web=$(cd "${1:-$repo/build/web}" && pwd)
[ -f "$web/drifnox.wasm" ] || { echo "no $web/drifnox.wasm: build the web preset first" >&2; exit 1; }
modules=$repo/build/bench-web
bash "$repo/tests/web/install_modules.sh" "$repo/tests/web" "$modules" >/dev/null
chromium=${DRIFNOX_CHROMIUM:-$(command -v chromium || command -v chromium-browser || echo chromium)}
if [ -n "$cores" ]; then
  # Chromium, and every process it starts, on those cores alone.
  pinned=$modules/chromium-on-cores
  printf '#!/bin/sh\nexec taskset -c %s %s "$@"\n' "$cores" "$chromium" >"$pinned"
  chmod +x "$pinned"
  chromium=$pinned
fi
DRIFNOX_WEB_DIR=$web DRIFNOX_NODE_MODULES=$modules/node_modules DRIFNOX_CHROMIUM=$chromium \
  exec node "$repo/bench/$script" "${options[@]}"
