#pragma once
// A float that steps toward a target once a frame: the camera position of
// the view transform, moved by the race and menu code.

#include <cstdint>

namespace scene {

// Bits of approachFlags.
constexpr uint32_t kApproachMoves = 1;   // the value may move toward the target
constexpr uint32_t kApproachFrozen = 2;  // approachValue leaves the record alone

struct ApproachingValue {
    float value = 0.0f;
    float previousValue = 0.0f;  // value before the last step
    uint32_t approachFlags = 0;
    uint8_t moving = 0;  // non-zero while the value is short of the target
    float target = 0.0f;
    float step = 0.0f;  // signed by the caller to point toward the target
};

// One step: value moves by step, or onto the target when it is nearer than
// one step. Returns whether the value is still moving (0 when frozen).
uint8_t approachValue(ApproachingValue& record);

}  // namespace scene
