#pragma once
// The race settings of the single-race set-up: the race mode, one page a
// mode, with its laps and opponents on two sliders. What each mode's
// sliders allow is one rule, which the screen shows and stores.

#include <cstdint>

namespace menus {

// The laps and opponents a race mode allows: the values it fixes, and each
// within its slider's range. A mode outside 0..3 is taken as mode 0.
void keepToRaceMode(int32_t mode, int32_t& laps, int32_t& opponents);

}  // namespace menus
