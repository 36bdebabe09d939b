#pragma once
// The step after the move: the car placed on the road's surface, its
// contacts with the road's edges resolved, a hard frontal impact turned
// into a crash, jumps started, flown and landed, gear progress brought back
// into range and the lap counted. Also the per-tick score bookkeeping and
// the pose of the drawn body.

#include <cstdint>

#include "sim/car.h"
#include "sim/race_view.h"

namespace sim {

void finishCarStep(Car& car, RaceView& race);
// The hull's corners on the road and four ground samples along each side,
// each with its segment, its strip across the road and its triangle.
void fitCarToGround(Car& car, const TrackRoute& route);
// Lap quarters and lap completion.
void updateLapProgress(Car& car, RaceView& race);
// Drift, speed and overtaking scores, and the ticks against a wall.
void updateCarBonuses(Car& car, RaceView& race);
// The rumble of the local player's car with two corners off the road's middle.
void playRumbleSound(const Car& car, RaceView& race);

// The drawn body: its pitch under throttle and brakes, its heading with the
// slide, and its roll in turns (angle units).
struct BodyLean {
    int32_t pitchLean = 0;
    int32_t drawnYaw = 0;
    int32_t rollLean = 0;
};
BodyLean computeBodyLean(const Car& car, const RaceView& race);

// The height of the road under (x, z): the plane of strip `zone` of the
// segment, triangle `side`. bounded: a plane standing upright has no
// height there, and `fallback` is kept.
int32_t roadHeight(const TrackSegment& segment, int32_t zone, int32_t side, int32_t x, int32_t z, int32_t fallback);

}  // namespace sim
