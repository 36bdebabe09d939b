#pragma once
// A hard impact takes a car out of the driving model for 44 ticks while it
// plays a key-framed tumble relative to its own axes; then the driving step
// puts it back on the road.

#include <cstdint>

#include "sim/car.h"
#include "sim/race_view.h"

namespace sim {

enum CrashKind : int32_t {
    kCrashAlone = 0,   // against a wall or a track object
    kCrashHeadOn = 1,  // two cars facing more than 150 degrees apart
    kCrashStruck = 2,  // struck from behind or at a slant
    kCrashSideOn = 3,  // struck from the side
};

// Starts a crash of `car`; `other` caused it, or is null for a wall or an
// object. Nothing while a crash runs.
void startCrash(Car& car, MovingObject* other);
// One row of the crash frame table for the impact, drawn from the race
// stream. speedClass: 0 above 150 km/h, 1 above 100, 2 below.
int32_t crashAnimationFor(int32_t kind, int32_t speedClass, int32_t variant);
int32_t crashSpeedClass(int32_t speed);
// The frame that call k (from 1) of a crash plays in a row of n frames: 0
// first, then k x n / 45; -1 from the 45th on, so every crash lasts 44 calls.
int32_t crashFrameOfCall(int32_t call, int32_t frameCount);
// Plays the current frame and advances; crashFrame -1 once it has ended.
void playCrashFrame(Car& car, const RaceView& race);
// The speed test between two touching cars.
void carImpulse(Car& a, Car& b);

}  // namespace sim
