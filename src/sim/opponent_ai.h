#pragma once
// The computer's drivers: each tick a KeyMask chosen for the car and handed
// to the same driving step as the player's. The AI keeps the field near
// the player, holds a target speed by race position and mode, chooses one
// of three lanes, brakes before bends, and puts a car that is stuck back
// on the road. Its only random draws come from the race stream.

#include <cstdint>

#include "sim/car.h"
#include "sim/key_mask.h"
#include "sim/race_view.h"

namespace sim {

// Where a car is against the local player's car; only the near and ahead
// classes change how it drives.
enum GapClass : int32_t {
    kGapFar = 1,     // the player is 4000 or more ahead, or far off in the same segment
    kGapBehind = 2,  // the player is ahead, or the car has finished
    kGapClose = 3,   // the player is within 2500 ahead
    kGapNear = 4,    // within 2000 along the track
    kGapAheadOfPlayer = 5,
};

// What a stuck check found, for the race tick's and the tests' sake.
enum class StuckCheck {
    kMoving,   // no check this tick, or the car has moved
    kStuck,    // stuck near the player: it steers for the road's side
    kPutBack,  // stuck elsewhere: put back on the road
};

// Lane hints of aiFlags and lane codes of the nearest car: bits 1, 2, 4.
struct LaneScan {
    uint32_t hints = 0;
    uint32_t occupied = 0;
    int32_t playerSide = 0;  // the player's car's edge side, 0 when far
};

StuckCheck driveOpponent(Car& car, RaceView& race);
// Sets playerGap.
int32_t gapToPlayer(Car& car, const RaceView& race);
void opponentTargetSpeed(Car& car, const RaceView& race);
LaneScan scanAhead(const Car& car, const RaceView& race);
// The lane to steer for: -1, 0 or 1 (999 steers like 0); may add the brake.
int32_t chooseLane(Car& car, KeyMask& keys, const RaceView& race);
// Signed distance along the track from `other` to `car`.
int32_t trackDistance(const Car& car, const Car& other);

}  // namespace sim
