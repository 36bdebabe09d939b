#pragma once
// Movable things beside the road (cones, barrels and the like) that a car
// knocks flying, and the per-tick pass of every car against the track's
// boxes and props.

#include <cstdint>

#include "base/alloc_hooks.h"
#include "sim/car.h"
#include "sim/race_view.h"
#include "sim/track_path.h"

namespace sim {

struct TrackProp : base::HookAllocated {
    TrackObject box;
    SimVec3 offset;     // of the flying prop from its rest position, for the drawing
    SimVec3 base;       // rest position
    SimVec3 direction;  // from the car that hit it to the prop, y = 0
    int32_t ticks = 0;  // since the hit
    int32_t horizontalSpeed = 0;
    int32_t verticalSpeed = 0;
    int32_t duration = 0;   // ticks of its flight
    int32_t placement = 0;  // the scene placement that draws it
    int8_t kind = 0;        // 3: any car can hit it; otherwise only the local player's car
    uint8_t resting = 1;    // until hit
    uint8_t active = 1;     // until its flight has ended
};

constexpr int8_t kPropAnyCar = 3;

// A new resting prop at the end of the path's list; null when the list is
// full (TrackPath::kPropLimit) or memory is short.
TrackProp* addTrackProp(TrackPath& path);

// Every car against every track object and every prop; flying props move.
void updateTrackObjects(TrackPath& path, RaceView& race);
void propHit(TrackProp& prop, const Car& car, RaceView& race);
void propFlight(TrackProp& prop);

}  // namespace sim
