#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test, after a short run of every fuzz harness.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTRAVEL_SANITIZE=ON >/dev/null
cmake --build build/test
# Every fuzz harness over its seeds and regression inputs, briefly.
scripts/fuzz.sh --smoke
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
# The audio tests again under ThreadSanitizer: the output thread, the game
# thread and the devices' threads.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTRAVEL_TSAN=ON >/dev/null
cmake --build build/tsan --target audio_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/audio/audio_tests
# The real game in a window under Xvfb, driven by xdotool.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  scripts/window_journey.sh
else
  echo "Skipped the window journey: Xvfb or xdotool is not installed."
fi
