#pragma once
// Small sums and products the car's steps share. Products of world units
// and 4096-scaled axes are formed in 64 bits: where a sign decides a branch
// a wrapped product would decide it wrongly.

#include <cstdint>
#include <cstdlib>

#include "math/fixed_q15.h"
#include "math/sim_math.h"
#include "sim/car.h"

namespace sim::detail {

inline int64_t dot3(const SimVec3& a, const SimVec3& b) {
    return static_cast<int64_t>(a.x) * b.x + static_cast<int64_t>(a.y) * b.y + static_cast<int64_t>(a.z) * b.z;
}

// On the ground: x and z only.
inline int64_t dotXZ(const SimVec3& a, const SimVec3& b) {
    return static_cast<int64_t>(a.x) * b.x + static_cast<int64_t>(a.z) * b.z;
}

inline int32_t low32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// (axis x length) >> 12 per component.
inline SimVec3 along(const SimVec3& axis, int32_t length) {
    return {low32((static_cast<int64_t>(axis.x) * length) >> 12), low32((static_cast<int64_t>(axis.y) * length) >> 12),
            low32((static_cast<int64_t>(axis.z) * length) >> 12)};
}

inline SimVec3 plus(const SimVec3& a, const SimVec3& b) {
    return {low32(static_cast<int64_t>(a.x) + b.x), low32(static_cast<int64_t>(a.y) + b.y),
            low32(static_cast<int64_t>(a.z) + b.z)};
}

inline SimVec3 minus(const SimVec3& a, const SimVec3& b) {
    return math::subtract(a, b);
}

inline int32_t signOf(int32_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// A car with the player flag (driven by a person, or by the AI once it has
// finished), as against the local player's car, which is the one at the
// player index.
inline bool isPlayerCar(const Car& car) {
    return (car.flags & kCarLocalPlayer) != 0;
}

inline bool isDrifting(const Car& car) {
    return (car.flags & kCarDrifting) != 0;
}

// Within 10 of the road: the grip and the coasting rules count it on the ground.
inline bool isOnGround(const Car& car) {
    return math::wrapSub(car.position.y, car.groundHeight) < 10;
}

inline const TrackSegment& segmentAt(const MovingObject& o, int32_t i) {
    return o.route->segments[i];
}

// The cars of the race other than `car`, null entries skipped.
template <typename Visit>
void forEachOtherCar(const RaceView& race, const Car& car, Visit visit) {
    for (int32_t i = 0; i < race.carCount; ++i) {
        Car* other = race.cars[i];
        if (other != nullptr && other != &car) {
            visit(*other);
        }
    }
}

}  // namespace sim::detail
