#!/usr/bin/env bash
# raster_bench's instructions per frame, counted by callgrind: for each of
# its two scenes, two runs that draw 60 and 10 frames of our renderer alone,
# (I60 - I10) / 50, so that start-up and set-up do not count. Wall times on a
# shared machine swing by tens of percent; these counts repeat to the
# instruction.
#
#   scripts/raster_instructions.sh [--profile] [SCENE]
#       instructions per frame and the frame's colour and depth hash of the
#       scene "boxes" and the scene "hills" (or of SCENE alone); --profile
#       also each function's own instructions per frame, largest first (a
#       build with symbols)
#
# Builds the release benchmarks (build/bench) first, or build/prof (release
# with -g) for --profile. Needs valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."

profile=0
if [ "${1:-}" = "--profile" ]; then
  profile=1
  shift
fi
scenes=(boxes hills)
if [ $# -eq 1 ] && { [ "$1" = boxes ] || [ "$1" = hills ]; }; then
  scenes=("$1")
elif [ $# -gt 0 ]; then
  echo "usage: scripts/raster_instructions.sh [--profile] [boxes|hills]" >&2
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

# Runs N frames of scene S under callgrind; leaves the profile in $work/S.N.out.
run_frames() {
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.$2.out" \
    "$build/tools/bench/raster_bench" --frames="$2" --scene="$1" >"$work/$1.$2.txt" 2>"$work/$1.$2.log"
}
total() { sed -n 's/^summary: //p' "$work/$1.out"; }

for scene in "${scenes[@]}"; do
  # The two runs of a scene side by side.
  run_frames "$scene" 10 &
  run_frames "$scene" 60
  wait
  i10=$(total "$scene.10")
  i60=$(total "$scene.60")
  echo "raster_bench, scene $scene, under callgrind: $i60 instructions for 60 frames, $i10 for 10"
  echo "instructions per frame: $(( (i60 - i10) / 50 ))"
  sed -n 's/^60 frames, //p' "$work/$scene.60.txt"

  if [ $profile -eq 1 ]; then
    # Each function's own count in both runs (code inlined from headers
    # counted with the function it is inlined into); the difference over 50.
    for n in 10 60; do
      callgrind_annotate --auto=no --threshold=100 "$work/$scene.$n.out" 2>/dev/null |
        awk '$2 ~ /^\(/ && $3 !~ /PROGRAM/ {
            count = $1; gsub(",", "", count);
            name = $0; sub(/^ *[0-9,]+ +\([^)]*\) +/, "", name); sub(/ \[.*$/, "", name);
            sub(/^(\?\?\?|[^ :]*\/[^ :]*):/, "", name); sub(/\([^()]*\)( const)?$/, "", name);
            own[name] += count }
          END { for (f in own) print own[f] "\t" f }' >"$work/$scene.$n.functions"
    done
    echo
    echo "own instructions per frame, by function (inlined code included):"
    awk -F'\t' 'NR == FNR { before[$2] = $1; next }
        { per = ($1 - before[$2]) / 50; if (per >= 1000) printf "%10d  %s\n", per, $2 }' \
      "$work/$scene.10.functions" "$work/$scene.60.functions" | sort -rn | head -30
  fi
  echo
done
