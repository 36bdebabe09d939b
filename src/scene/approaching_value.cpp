/*
 * Moves a float one step per call toward its target and clears the moving flag on arrival.
 */
#include "scene/approaching_value.h"

#include <cmath>

namespace scene {

uint8_t approachValue(ApproachingValue& r) {
    if ((r.approachFlags & kApproachFrozen) != 0) {
        return 0;
    }
    r.previousValue = r.value;
    if ((r.approachFlags & kApproachMoves) != 0 && r.moving != 0) {
        if (std::fabs(r.value - r.target) >= std::fabs(r.step)) {
            r.value += r.step;
        } else {
            // Landing exactly makes the equality test below hold: 9 with step 4 and target 10
            // gives 10, not 13.
            r.value = r.target;
        }
        if (r.value == r.target) {
            r.moving = 0;
        }
    }
    return r.moving;
}

}  // namespace scene
