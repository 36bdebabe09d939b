#pragma once
// The per-tick driving input of every car, whoever drives it: the touch
// areas through the race tick, a replay, or the opponent AI.

#include <cstdint>

namespace sim {

using KeyMask = uint32_t;

enum KeyBit : KeyMask {
    kKeyLeft = 1,  // raises steering toward +4096
    kKeyRight = 2,
    kKeyThrottle = 4,
    kKeyBrake = 8,
    kKeyExtraBrake = 16,
    kKeyReverse = 64,
    kKeyBoost = 128,
};

}  // namespace sim
