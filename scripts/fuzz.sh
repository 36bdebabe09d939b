#!/usr/bin/env bash
# Builds the fuzz configuration (clang: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the harnesses of tools/fuzz/.
#
#   scripts/fuzz.sh SECONDS [HARNESS...]
#       Runs every harness (or those named) for SECONDS, side by side, each
#       over its growing corpus build/fuzz/corpus/<harness>, its seeds and its
#       regression inputs. Findings go to build/fuzz/findings/<harness>/,
#       logs to build/fuzz/logs/. FUZZ_JOBS caps how many run at once
#       (default: all of them, at most the number of cores).
#   scripts/fuzz.sh --smoke
#       What ./test.sh runs: every harness over its seeds and regression
#       inputs plus two thousand mutations, from a fixed random seed (the
#       harnesses that draw take tens of milliseconds a run).
#
# Exits non-zero when any harness finds a crash, a hang, a leak or a
# sanitizer report; the input that found it is in the findings folder.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh SECONDS [HARNESS...] | scripts/fuzz.sh --smoke" >&2
  exit 2
}
[ $# -ge 1 ] || usage
mode=run
if [ "$1" = "--smoke" ]; then
  mode=smoke
  [ $# -eq 1 ] || usage
  seconds=0
else
  [[ "$1" =~ ^[0-9]+$ ]] || usage
  seconds=$1
fi
shift

scripts/setup.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTRAVEL_FUZZ=ON -DOSTRAVEL_TESTS=OFF >/dev/null
cmake --build build/fuzz --target fuzzers

root=build/fuzz
mapfile -t harnesses < "$root/fuzz_harnesses.txt"
if [ $# -gt 0 ]; then
  for h in "$@"; do
    printf '%s\n' "${harnesses[@]}" | grep -qx "$h" || { echo "fuzz: no harness $h" >&2; exit 2; }
  done
  harnesses=("$@")
fi
for h in "${harnesses[@]}"; do
  if [ -z "$(ls -A "$root/fuzz_seeds/$h" 2>/dev/null)" ]; then
    echo "fuzz: $h has no seeds: give it a seed writer in tools/fuzz/seed_writers.cpp" >&2
    exit 1
  fi
done

# The harnesses' program folders live here, in memory where the machine
# offers it; a run that libFuzzer ends by time or a crash cannot clean up
# after itself, so this script does.
scratch=$(mktemp -d "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/ostravel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One harness: its corpus folders, then libFuzzer's options.
run_harness() {
  local h=$1 corpus=$2 findings=$3 log=$4
  shift 4
  local inputs=("$corpus" "$root/fuzz_seeds/$h")
  [ -d "tools/fuzz/regressions/$h" ] && inputs+=("tools/fuzz/regressions/$h")
  mkdir -p "$corpus" "$findings"
  "$root/tools/fuzz/$h" "${inputs[@]}" -artifact_prefix="$findings/" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$@" >"$log" 2>&1
}

# The figures of a finished run: executions, then libFuzzer's coverage.
summary() {
  local log=$1 runs cov
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -1 || true)
  echo "${runs:-?} executions, ${cov:-no coverage figures}"
}

mkdir -p "$root/logs"
jobs=${FUZZ_JOBS:-$(nproc)}
start=$(date +%s)
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  log="$root/logs/$h.log"
  if [ "$mode" = smoke ]; then
    log="$root/logs/$h.smoke.log"
    rm -rf "$root/smoke/$h"
    options=("$root/smoke/$h/corpus" "$root/smoke/$h/findings" "$log" -runs=2000 -seed=1)
  else
    options=("$root/corpus/$h" "$root/findings/$h" "$log" -max_total_time="$seconds")
  fi
  rm -f "$log.status"
  (if run_harness "$h" "${options[@]}"; then echo 0; else echo $?; fi >"$log.status") &
done
wait

failed=0
for h in "${harnesses[@]}"; do
  log="$root/logs/$h.log"
  [ "$mode" = smoke ] && log="$root/logs/$h.smoke.log"
  if [ "$(cat "$log.status" 2>/dev/null)" = 0 ]; then
    echo "fuzz: $h: ok, $(summary "$log")"
  else
    failed=$((failed + 1))
    echo "fuzz: $h: FAILED, $(summary "$log"); see $log" >&2
    grep -E 'ERROR:|runtime error:|broken promise|Test unit written' "$log" | head -5 >&2 || true
  fi
done
echo "fuzz: ${#harnesses[@]} harnesses in $(($(date +%s) - start)) s, $failed failed"
[ "$failed" -eq 0 ]
