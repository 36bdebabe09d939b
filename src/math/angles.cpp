// Stand-in until the simulation's own tables land: the direction comes from
// the C library's arc tangent, rounded to the nearest unit.

#include "math/angles.h"

#include <cmath>

namespace math {

int32_t angleOf(int32_t x, int32_t y) {
    if (x == 0) {
        return y >= 0 ? kAngleUnitsPerTurn / 4 : 3 * kAngleUnitsPerTurn / 4;
    }
    const double turns = std::atan2(static_cast<double>(y), static_cast<double>(x)) / (2.0 * 3.14159265358979323846);
    const auto units = static_cast<int32_t>(std::lround(turns * kAngleUnitsPerTurn));
    return ((units % kAngleUnitsPerTurn) + kAngleUnitsPerTurn) % kAngleUnitsPerTurn;
}

}  // namespace math
