#!/usr/bin/env bash
# Plays a short journey through the real game in a real window, under Xvfb,
# with xdotool as the player's mouse: the first start's language list, the
# title, the main menu (declining the tutorial), a single race started from
# its summary, the loading screen's tap, a few seconds of racing with the
# left steering area held, the pause menu, quit "yes" and the main menu
# again. Each step waits for its top state in the game's debug log.
#
# The game runs from a folder of its own (the executable, a fresh data set
# and a configuration folder), so the player's save and settings are never
# touched. Usage: scripts/window_journey.sh [BUILD_DIR] (build/release by
# default; ./run.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
# Always brought up to date: a game built before the last change would be
# played instead of the one under test.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAVEL_TESTS=OFF >/dev/null
cmake --build "$build" --target ostravel packbuild >/dev/null

work=$(mktemp -d)
game_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/game" "$work/config"
cp "$build/ostravel" "$work/game/"
"$build/tools/packbuild/packbuild" "$work/game" >/dev/null

# A display number of our own: the first free one from 90.
display=90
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
XDG_CONFIG_HOME="$work/config" HOME="$work" OSTRAVEL_DEBUG_LOG=1 SDL_AUDIODRIVER=dummy \
  "$work/game/ostravel" 2>"$log" &
game_pid=$!

fail() {
  echo "window journey: $*" >&2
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
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $state"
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

# The window shows the game screen doubled: game pixels times two. The
# button stays down a few frames, as a finger does: the race reads its
# buttons once a frame, and a press released within the same frame is
# never seen.
click() {
  local window
  window=$(xdotool search --name '^Ostravel$' | head -n1)
  [ -n "$window" ] || fail "no game window"
  xdotool mousemove --window "$window" $(($1 * 2)) $(($2 * 2)) mousedown 1
  sleep 0.25
  xdotool mouseup 1
}

at=0
at=$(wait_state LanguageScreen $at 60)
sleep 0.5
click 200 78 # English
at=$(wait_state TitleScreen $at)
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
# The loading screen waits for a tap once the race has loaded.
deadline=$((SECONDS + 40))
while ! tail -n "+$((at + 1))" "$log" | grep -q -E '^tick [0-9]+: RaceState$'; do
  [ $SECONDS -lt $deadline ] || fail "the race did not start"
  click 200 30
  sleep 1
done
at=$(wait_state RaceState $at)
# The first race's notes and the assistance dial pass by themselves.
deadline=$((SECONDS + 10))
while [ $SECONDS -lt $deadline ]; do
  if tail -n "+$((at + 1))" "$log" | grep -q -E '^tick [0-9]+: RaceStartState$'; then
    at=$(wait_state RaceStartState $at)
    at=$(wait_state RaceState $at 20)
    break
  fi
  sleep 0.2
done
window=$(xdotool search --name '^Ostravel$' | head -n1)
xdotool mousemove --window "$window" 60 300 mousedown 1 # the left steering area, held
sleep 3
xdotool mouseup 1
sleep 0.5
click 10 10 # pause
at=$(wait_state PauseMenuScreen $at)
sleep 0.5
click 200 204 # quit
at=$(wait_state MessageBoxState $at)
sleep 1
click 155 144 # yes
at=$(wait_state MainMenuScreen $at 30)
echo "window journey: done in $SECONDS s"
