#!/usr/bin/env bash
# The page in headless Chromium: frames per second and the main thread's
# busy share over 20 s, the program's size raw and gzipped, and the time from
# navigation to the first lit frame, each with its baseline measured in the
# same run (bench/web_bench.mjs says which).
#
#   bench/web_bench.sh [--first-lit] [WEB_DIR]
#                                    (default build/web; build the web preset first);
#                                    --first-lit measures only the first lit frame,
#                                    with when each step of the show's start-up ended
#   bench/web_bench.sh convert [WEB_DIR]
#                                    the page's converter instead (bench/convert_bench.mjs)
#
# Targets: 60 +- 1 frames per second, under 30 % main-thread busy, at most
# 300 KB gzipped for drifnox.wasm and drifnox.js together, the first lit
# frame within 4 times a page that puts one 800 x 600 image. Pin it to two
# cores of its own for steady timings: taskset -c 8,9 bench/web_bench.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
script=web_bench.mjs
if [ "${1:-}" = convert ]; then
  script=convert_bench.mjs
  shift
fi
options=()
if [ "${1:-}" = --first-lit ]; then
  options+=(--first-lit)
  shift
fi
web=$(cd "${1:-$repo/build/web}" && pwd)
[ -f "$web/drifnox.wasm" ] || { echo "no $web/drifnox.wasm: build the web preset first" >&2; exit 1; }
modules=$repo/build/bench-web
bash "$repo/tests/web/install_modules.sh" "$repo/tests/web" "$modules" >/dev/null
DRIFNOX_WEB_DIR=$web DRIFNOX_NODE_MODULES=$modules/node_modules \
  DRIFNOX_CHROMIUM=${DRIFNOX_CHROMIUM:-$(command -v chromium || command -v chromium-browser || echo chromium)} \
  exec node "$repo/bench/$script" "${options[@]}"
