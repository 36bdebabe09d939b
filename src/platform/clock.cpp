// Real and manual clocks, shared by every backend.

#include <time.h>

#include "platform/platform.h"

namespace platform {
namespace {

struct ClockState {
    bool manual = false;
    uint32_t manualNow = 0;
};

// The state is built on the first call, so code that runs during static initialisation, such as
// the headless backend's useManualClock(1000), finds it ready.
ClockState& clockState() {
    static ClockState state;
    return state;
}

uint32_t realTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened to 64 bits before the multiplication, so only the final cast drops high bits.
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps after 49.7 days, as the handset's count did
}

}  // namespace

uint32_t tickCount() {
    const ClockState& state = clockState();
    return state.manual ? state.manualNow : realTickCount();
}

void sleepMs(uint32_t ms) {
    ClockState& state = clockState();
    if (state.manual) {
        state.manualNow += ms;
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early with the unslept time written back to ts, so the next pass
    // sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void useManualClock(uint32_t startMs) {
    clockState() = ClockState{true, startMs};
}

void advanceManualClock(uint32_t ms) {
    // While the real clock runs, tickCount ignores this sum, and a later useManualClock overwrites
    // it.
    clockState().manualNow += ms;
}

void useRealClock() {
    clockState() = ClockState{};
}

bool manualClockActive() {
    return clockState().manual;
}

}  // namespace platform
