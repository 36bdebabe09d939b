#pragma once
// Angles of the race simulation: 2048 units to the turn.

#include <cstdint>

namespace math {

constexpr int32_t kAngleUnitsPerTurn = 2048;

// The direction of (x, y), counted from +x toward +y: (1, 0) gives 0 and
// (0, 1) gives 512; x = 0 gives 512 for y >= 0 and 1536 below. 0 to 2047.
int32_t angleOf(int32_t x, int32_t y);

}  // namespace math
