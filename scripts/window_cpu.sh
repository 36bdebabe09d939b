#!/usr/bin/env bash
# The game's share of one core in a window on a virtual display (Xvfb, no
# GPU), idling on the title or racing: from /proc/PID/stat and each thread's
# stat, user plus system time over a measuring interval, and the main
# thread's time a frame at the window's 15 frames a second.
#
#   scripts/window_cpu.sh [title|race] [SECONDS] [BUILD_DIR]
#       title (the default): the title screen after the first start's
#       language list; race: a single race from the main menu, measured
#       once it runs (the player's car on the game's throttle, no steering).
#       SECONDS: the measuring interval (default 10). BUILD_DIR: the build
#       whose game is measured (default build/release, brought up to date
#       with ./run.sh's configuration).
#   OSTRAVEL_PERF=FILE: also records the game's threads with `perf record`
#       (a processor-clock sample) over the interval into FILE.
#
# The game runs from a folder of its own (the executable and a fresh data
# set), with a configuration folder of its own and SDL_AUDIODRIVER=dummy;
# xdotool is the player's mouse, and each step waits for its top state in
# the game's debug log. Starts its own Xvfb on a free display and stops it
# after. Only one copy of the game runs at a time for a user: while another
# runs, the script waits for it to end (up to about eight minutes).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-title}
measure_seconds=${2:-10}
build=${3:-build/release}
case "$mode" in
  title | race) ;;
  *)
    echo "usage: scripts/window_cpu.sh [title|race] [SECONDS] [BUILD_DIR]" >&2
    exit 2
    ;;
esac
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAVEL_TESTS=OFF >/dev/null
cmake --build "$build" --target ostravel packbuild >/dev/null

work=$(mktemp -d)
game_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/game" "$work/config"
cp "$build/ostravel" "$work/game/"
"$build/tools/packbuild/packbuild" "$work/game" >/dev/null

display=91
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done

log="$work/game.log"
# Only one copy of the game runs at a time for a user: one that finds
# another running exits at once, and is started again a little later.
for attempt in $(seq 60); do
  XDG_CONFIG_HOME="$work/config" HOME="$work" OSTRAVEL_DEBUG_LOG=1 SDL_AUDIODRIVER=dummy \
    "$work/game/ostravel" 2>"$log" &
  game_pid=$!
  sleep 3
  kill -0 "$game_pid" 2>/dev/null && break
  [ "$attempt" -lt 60 ] || { echo "window_cpu: another copy of the game kept running" >&2; exit 1; }
  sleep 5
done

fail() {
  echo "window_cpu: $*" >&2
  echo "--- the game's log:" >&2
  cat "$log" >&2
  exit 1
}

# Waits until the log names STATE as the top state after line FROM; prints
# the line number where it did.
wait_state() {
  local state=$1 from=$2 seconds=${3:-20}
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $state (another copy running?)"
    local line
    line=$(tail -n "+$((from + 1))" "$log" | grep -n -m1 -E "^tick [0-9]+: $state\$" | cut -d: -f1 || true)
    if [ -n "$line" ]; then
      echo $((from + line))
      return 0
    fi
    sleep 0.2
  done
  fail "no $state within $seconds s"
}

# A tap at a game pixel (the window shows the game doubled), held a few
# frames as a finger is.
click() {
  local window
  window=$(xdotool search --name '^Ostravel$' | head -n1)
  [ -n "$window" ] || fail "no game window"
  xdotool mousemove --window "$window" $(($1 * 2)) $(($2 * 2)) mousedown 1
  sleep 0.25
  xdotool mouseup 1
}

at=0
at=$(wait_state LanguageScreen $at 90)
sleep 0.5
click 200 78 # English
at=$(wait_state TitleScreen $at)
if [ "$mode" = race ]; then
  sleep 0.5
  click 200 120
  at=$(wait_state MainMenuScreen $at)
  at=$(wait_state MessageBoxState $at) # the tutorial question
  sleep 1
  click 205 144 # no
  at=$(wait_state MainMenuScreen $at)
  sleep 0.5
  click 360 30 # the single-race tab
  at=$(wait_state RaceSummaryScreen $at)
  sleep 0.5
  click 270 216 # start
  at=$(wait_state LoadingState $at 30)
  deadline=$((SECONDS + 60))
  while ! tail -n "+$((at + 1))" "$log" | grep -q -E '^tick [0-9]+: RaceState$'; do
    [ $SECONDS -lt $deadline ] || fail "the race did not start"
    click 200 30 # the loading screen waits for a tap
    sleep 1
  done
  at=$(wait_state RaceState $at)
  # The first race's notes and the assistance dial pass by themselves; the
  # countdown follows.
  deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    if tail -n "+$((at + 1))" "$log" | grep -q -E '^tick [0-9]+: RaceStartState$'; then
      at=$(wait_state RaceStartState $at)
      at=$(wait_state RaceState $at 20)
      break
    fi
    sleep 0.2
  done
  sleep 7 # past the countdown
else
  sleep 3 # the title settled
fi

# Ticks of a process or, as PID/task/TID, of one thread (the main thread's
# id is the process's).
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Each thread's ticks, as "tid name|ticks" (names may hold spaces: taken
# between the parentheses).
thread_ticks() {
  for task in /proc/"$game_pid"/task/*; do
    sed -E 's/^([0-9]+) \((.*)\) [A-Za-z] (.*)$/\1 \2|\3/' "$task/stat" |
      awk -F'|' '{ split($2, f, " "); print $1 "|" f[11] + f[12] }'
  done
}
hz=$(getconf CLK_TCK)
perf_pid=""
if [ -n "${OSTRAVEL_PERF:-}" ]; then
  perf record -e cpu-clock -F 2000 -g -p "$game_pid" -o "$OSTRAVEL_PERF" -- sleep "$measure_seconds" \
    >"$work/perf.log" 2>&1 &
  perf_pid=$!
fi
thread_ticks >"$work/threads.before"
start=$(ticks "$game_pid")
main_start=$(ticks "$game_pid/task/$game_pid")
sleep "$measure_seconds"
end=$(ticks "$game_pid")
main_end=$(ticks "$game_pid/task/$game_pid")
thread_ticks >"$work/threads.after"
[ -n "$perf_pid" ] && wait "$perf_pid" || true
kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the measurement"
state=$(grep -E '^tick [0-9]+: ' "$log" | tail -n1 | sed -E 's/^tick [0-9]+: //')
threads=$(awk '/^Threads:/ { print $2 }' "/proc/$game_pid/status")
echo "$mode (top state $state), load average $(cut -d' ' -f1-3 /proc/loadavg):"
awk -v a="$start" -v b="$end" -v hz="$hz" -v s="$measure_seconds" -v t="$threads" \
  'BEGIN { printf "%.2f%% of one core over %d s (%d ticks of 1/%d s), %d threads\n", 100 * (b - a) / hz / s, s, b - a, hz, t }'
# The window's pace is 15 frames a second.
awk -v a="$main_start" -v b="$main_end" -v hz="$hz" -v s="$measure_seconds" \
  'BEGIN { printf "  main thread: %.2f%% of one core, %.2f ms a frame at 15 frames a second\n", 100 * (b - a) / hz / s, 1000 * (b - a) / hz / (15 * s) }'
awk -F'|' -v hz="$hz" -v s="$measure_seconds" -v main="$game_pid" 'NR == FNR { before[$1] = $2; next }
    { d = $2 - before[$1]; split($1, id, " "); if (d > 0 && id[1] != main) printf "  thread %s: %.2f%%\n", $1, 100 * d / hz / s }' \
  "$work/threads.before" "$work/threads.after"
