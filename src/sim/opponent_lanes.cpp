// The opponents' lanes: what lies ahead and beside, and the lane chosen
// from it.

#include <algorithm>

#include "math/sim_math.h"
#include "sim/internal/car_maths.h"
#include "sim/opponent_ai.h"
#include "sim/track_queries.h"

namespace sim {
namespace {

constexpr int32_t kUndecided = 1000;
constexpr int32_t kHintReach = 6000;  // how far ahead the lane hints are read
constexpr int32_t kPlayerSideReach = 4000;
constexpr int32_t kTailgateGap = 500;
constexpr uint32_t kHint1 = 1, kHint2 = 2, kHint4 = 4;

uint32_t laneCode(int32_t lane) {
    switch (lane) {
        case -1:
            return 1;
        case 0:
            return 2;
        case 1:
            return 4;
        default:
            return 0;
    }
}

// The lane of the nearest car in the same segment. kept: the first car of
// the list is never looked at.
uint32_t occupiedLane(const Car& car, const RaceView& race) {
    const Car* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (int32_t i = 1; i < race.carCount; ++i) {
        const Car* other = race.cars[i];
        if (other == nullptr || other == &car || other->currentSegment != car.currentSegment) {
            continue;
        }
        const int32_t distance = math::planarDistance(car.position, other->position);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = other;
            nearestDistance = distance;
        }
    }
    return nearest != nullptr ? laneCode(nearest->ai.lane) : 0;
}

// The hints of the first hinted segment within kHintReach ahead: the
// current segment counts twice, then the next and those after it.
// mended: the walk also ends after as many segments as the route has, so
// that segments without length cannot hold it.
uint32_t hintsAhead(const Car& car) {
    const TrackRoute& route = *car.route;
    int64_t sum = 0;
    for (int32_t step = 0; step < route.segmentCount + 2; ++step) {
        int32_t i = car.currentSegment;
        if (step == 2) {
            i = car.nextSegment;
        } else if (step > 2) {
            i = segmentAhead(route, car.nextSegment, step - 2);
        }
        const TrackSegment& s = route.segments[i];
        sum += s.length;
        if (const uint32_t hints = static_cast<uint32_t>(s.aiFlags) & 7; hints != 0) {
            return hints;
        }
        if (sum >= kHintReach) {
            break;
        }
    }
    return 0;
}

bool nearJunction(const Car& car) {
    return detail::segmentAt(car, car.nextSegment).link >= 0 || detail::segmentAt(car, car.currentSegment).link >= 0;
}

}  // namespace

LaneScan scanAhead(const Car& car, const RaceView& race) {
    LaneScan scan;
    scan.occupied = occupiedLane(car, race);
    scan.hints = hintsAhead(car);
    const Car* player = playerCarOf(race);
    if (player != nullptr && car.ai.playerGap < kPlayerSideReach) {
        scan.playerSide = player->edgeSide;
    }
    return scan;
}

int32_t chooseLane(Car& car, KeyMask& keys, const RaceView& race) {
    LaneScan scan = scanAhead(car, race);
    if (car.ai.aiMode == 3) {
        scan.occupied = 0;
        scan.playerSide = 0;
    }
    // Away from the car beside it.
    int32_t lane = kUndecided;
    switch (scan.occupied) {
        case 1:
            lane = 1;
            break;
        case 2:
            lane = -1;
            break;
        case 4:
            lane = 0;
            break;
        default:
            break;
    }
    // The track's hints.
    const uint32_t h = scan.hints;
    const bool h2 = (h & kHint2) != 0;
    if (h == (kHint1 | kHint2 | kHint4)) {
        return 0;
    }
    if (h != 0) {
        if ((lane == -1 || lane == kUndecided) && (h & kHint1) != 0) {
            lane = 0;
        }
        if ((lane == 0 || lane == kUndecided) && h2) {
            lane = 1;
        }
        if ((lane == 1 || lane == kUndecided) && (h & kHint4) != 0) {
            lane = h2 ? -1 : 0;
        }
    }
    if (nearJunction(car)) {
        if ((h & kHint1) != 0 && h2) {
            return 0;
        }
        return car.ai.lane == 0 ? 1 : car.ai.lane;
    }
    // Out of the player's way.
    const int32_t side = scan.playerSide;
    if (side != 0 && (side == lane || side == car.ai.lane)) {
        const bool decided = lane != kUndecided;
        // The player's side is an edge side: 1 or -1.
        if (side == -1) {
            lane = decided && h2 ? 1 : 0;
        } else {
            lane = decided && h2 ? -1 : 0;
        }
        const Car* player = playerCarOf(race);
        if (player != nullptr && car.speed > player->modelSpeed && car.ai.playerGap < kTailgateGap &&
            car.racePosition > player->racePosition) {
            keys |= kKeyBrake;
            car.flags |= kCarBrakeLights;
        }
    }
    return lane != kUndecided ? lane : car.ai.defaultLane;
}

}  // namespace sim
