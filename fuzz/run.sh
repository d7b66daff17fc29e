#!/usr/bin/env bash
# Runs every fuzz target of the fuzz preset for a bounded time, all at once,
# on a fresh seed corpus (written by drifnox-fuzz-seeds with the tests' own
# encoders) plus the inputs that once failed (fuzz/regressions/TARGET).
# Prints executions, executions per second and coverage for each target and
# fails when any target finds a crash, a leak or a timeout; the input is then
# kept in BUILD_DIR/artifacts, ready to be added to fuzz/regressions.
#
# usage: fuzz/run.sh [--seconds N] [BUILD_DIR]     (defaults: 60, build/fuzz)
set -uo pipefail

seconds=60
if [ "${1:-}" = "--seconds" ]; then
  seconds=$2
  shift 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/fuzz}" && pwd)
bin=$build/bin
artifacts=$build/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/drifnox-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The seeds come from the encoders, whose own leaks are not under test.
ASAN_OPTIONS=detect_leaks=0 "$bin/drifnox-fuzz-seeds" "$work/seeds" || exit 1

export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Tremor's own leak on damaged chained files is suppressed by the name of the
# function it happens in, which needs full stacks of every allocation: slower,
# so only for the tune target.
asanOptions() {
  if [ "$1" = tune ]; then echo "detect_leaks=1:fast_unwind_on_malloc=0"; else echo "detect_leaks=1"; fi
}

targets=(picture tune frame_list capture_args media_file media_args)
declare -A pids
for name in "${targets[@]}"; do
  program=$bin/drifnox-fuzz-${name//_/-}
  [ -x "$program" ] || continue
  mkdir -p "$work/corpus/$name"
  inputs=("$work/corpus/$name" "$work/seeds/$name")
  [ -d "$root/fuzz/regressions/$name" ] && inputs+=("$root/fuzz/regressions/$name")
  ASAN_OPTIONS=$(asanOptions "$name") "$program" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "${inputs[@]}" >"$work/$name.log" 2>&1 &
  pids[$name]=$!
done

failed=0
for name in "${targets[@]}"; do
  [ -n "${pids[$name]:-}" ] || continue
  if wait "${pids[$name]}"; then status=ok; else status=FAILED; failed=1; fi
  log=$work/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  slowest=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log")
  printf '%-13s %s: %s runs, %s exec/s, %s, slowest input %s s\n' "$name" "$status" \
    "${runs:-?}" "${speed:-?}" "${coverage:-cov: ?}" "${slowest:-?}"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|SUMMARY|Test unit written|#[0-9]+ in ' "$log" | head -40
  fi
done
exit $failed
