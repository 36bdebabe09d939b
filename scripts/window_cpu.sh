#!/usr/bin/env bash
# The game's share of one core while it idles on the title in a window on a
# virtual display (Xvfb, no GPU): from /proc/PID/stat, user plus system time
# over a measuring interval, after the boot has reached the title.
#
#   scripts/window_cpu.sh [GAME] [WAIT] [SECONDS]
#       GAME: the executable (default build/release/ostravel, built by
#       ./run.sh's configuration if missing); WAIT: seconds before measuring
#       (default 40: the title comes after about 36 at 15 frames a second);
#       SECONDS: the measuring interval (default 10).
#
# Starts its own Xvfb on a free display and stops it after; the game runs
# with SDL_AUDIODRIVER=dummy and a configuration folder of its own. Only one
# copy of the game runs at a time for a user: if another is running, this
# one exits at once and the script says so.
set -euo pipefail
cd "$(dirname "$0")/.."

game=${1:-build/release/ostravel}
wait_seconds=${2:-40}
measure_seconds=${3:-10}

if [ ! -x "$game" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAVEL_TESTS=OFF >/dev/null
  cmake --build build/release --target ostravel >/dev/null
fi
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

display=91
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
work=$(mktemp -d)
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 2

DISPLAY=":$display" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" "$game" >"$work/game.log" 2>&1 &
game_pid=$!
sleep "$wait_seconds"
if ! kill -0 "$game_pid" 2>/dev/null; then
  echo "the game exited before the measurement (another copy running?):" >&2
  cat "$work/game.log" >&2
  exit 1
fi

ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
# Each thread's ticks, as "tid name ticks" (names may hold spaces: taken
# between the parentheses).
thread_ticks() {
  for task in /proc/"$game_pid"/task/*; do
    sed -E 's/^([0-9]+) \((.*)\) [A-Za-z] (.*)$/\1 \2|\3/' "$task/stat" |
      awk -F'|' '{ split($2, f, " "); print $1 "|" f[11] + f[12] }'
  done
}
hz=$(getconf CLK_TCK)
thread_ticks >"$work/threads.before"
start=$(ticks)
sleep "$measure_seconds"
end=$(ticks)
thread_ticks >"$work/threads.after"
threads=$(awk '/^Threads:/ { print $2 }' "/proc/$game_pid/status")
awk -v a="$start" -v b="$end" -v hz="$hz" -v s="$measure_seconds" -v t="$threads" \
  'BEGIN { printf "%.2f%% of one core over %d s (%d ticks of 1/%d s), %d threads\n", 100 * (b - a) / hz / s, s, b - a, hz, t }'
awk -F'|' -v hz="$hz" -v s="$measure_seconds" 'NR == FNR { before[$1] = $2; next }
    { d = $2 - before[$1]; if (d > 0) printf "  thread %s: %.2f%%\n", $1, 100 * d / hz / s }' \
  "$work/threads.before" "$work/threads.after"
