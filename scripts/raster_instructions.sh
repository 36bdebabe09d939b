#!/usr/bin/env bash
# raster_bench's instructions per frame, counted by callgrind: two runs that
# draw 60 and 10 frames of our renderer alone, (I60 - I10) / 50, so that
# start-up and set-up do not count. Wall times on a shared machine swing by
# tens of percent; these counts repeat to the instruction.
#
#   scripts/raster_instructions.sh            instructions per frame, and the
#                                             frame's colour and depth hash
#   scripts/raster_instructions.sh --profile  also each function's own
#                                             instructions per frame, largest
#                                             first (a build with symbols)
#
# Builds the release benchmarks (build/bench) first, or build/prof (release
# with -g) for --profile. Needs valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."

profile=0
if [ "${1:-}" = "--profile" ]; then
  profile=1
elif [ $# -gt 0 ]; then
  echo "usage: scripts/raster_instructions.sh [--profile]" >&2
  exit 2
fi
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

build=build/bench
flags=()
if [ $profile -eq 1 ]; then
  build=build/prof
  flags=(-DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -g")
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTRAVEL_BENCH=ON -DOSTRAVEL_TESTS=OFF \
  "${flags[@]}" >/dev/null
cmake --build "$build" --target raster_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs N frames under callgrind; leaves the profile in $work/N.out.
run_frames() {
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" \
    "$build/tools/bench/raster_bench" --frames="$1" >"$work/$1.txt" 2>"$work/$1.log"
}
run_frames 10
run_frames 60
total() { sed -n 's/^summary: //p' "$work/$1.out"; }
i10=$(total 10)
i60=$(total 60)
echo "raster_bench under callgrind: $i60 instructions for 60 frames, $i10 for 10"
echo "instructions per frame: $(( (i60 - i10) / 50 ))"
sed -n 's/^60 frames, //p' "$work/60.txt"

if [ $profile -eq 1 ]; then
  # Each function's own count in both runs (code inlined from headers
  # counted with the function it is inlined into); the difference over 50.
  for n in 10 60; do
    callgrind_annotate --auto=no --threshold=100 "$work/$n.out" 2>/dev/null |
      awk '$2 ~ /^\(/ && $3 !~ /PROGRAM/ {
          count = $1; gsub(",", "", count);
          name = $0; sub(/^ *[0-9,]+ +\([^)]*\) +/, "", name); sub(/ \[.*$/, "", name);
          sub(/^(\?\?\?|[^ :]*\/[^ :]*):/, "", name); sub(/\([^()]*\)( const)?$/, "", name);
          own[name] += count }
        END { for (f in own) print own[f] "\t" f }' >"$work/$n.functions"
  done
  echo
  echo "own instructions per frame, by function (inlined code included):"
  awk -F'\t' 'NR == FNR { before[$2] = $1; next }
      { per = ($1 - before[$2]) / 50; if (per >= 1000) printf "%10d  %s\n", per, $2 }' \
    "$work/10.functions" "$work/60.functions" | sort -rn | head -30
fi
