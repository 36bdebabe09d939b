#include "sim/race_grid.h"

#include "base/random.h"
#include "sim/track_queries.h"

namespace sim {
namespace {

constexpr std::array<int32_t, 3> kTypeCaps = {2, 3, 4};
constexpr int32_t kFirstDrawnCar = 4;
constexpr int32_t kPaceDraws = 6;
constexpr std::array<int32_t, 3> kBasePace = {10, 5, 0};
constexpr math::SimAngle kFacingOffset = 1024;  // a car's yaw faces opposite its direction angle

}  // namespace

GridPlace gridPlace(const TrackPath& path, int32_t carIndex, const SimVec3* recordPoint) {
    const TrackRoute& route = path.route;
    GridPlace place;
    if (recordPoint != nullptr) {
        place.position = *recordPoint;
        place.segment = findSegmentAt(path, *recordPoint, 0);
        if (place.segment < 0) {
            place.segment = 0;
        }
    } else {
        place.segment = route.mainCount > 0 ? carIndex % route.mainCount : 0;
        place.position = route.segments[place.segment].centre();
    }
    const SimVec3& here = route.segments[place.segment].centre();
    const SimVec3& next = route.segments[segmentAhead(route, place.segment, 1)].centre();
    // (dz, dx): the direction angle of the road, which a car faces with a
    // half turn added.
    const math::SimAngle yaw = math::angleOf(next.z - here.z, next.x - here.x) + kFacingOffset;
    place.angles = {0, yaw, 0};
    return place;
}

int32_t drawOpponentType(int32_t carIndex, std::array<int32_t, 3>& given) {
    if (carIndex < kFirstDrawnCar) {
        return (carIndex - 1) % 3;  // kept: truncating, so car 0 has type -1
    }
    // bounded: with every cap reached (never in a field of eight) the car
    // has no type rather than drawing for ever.
    if (given[0] >= kTypeCaps[0] && given[1] >= kTypeCaps[1] && given[2] >= kTypeCaps[2]) {
        return -1;
    }
    int32_t type = 0;
    do {
        type = static_cast<int32_t>(base::raceRandom().step() % 3);  // one generator step a try
    } while (given[static_cast<size_t>(type)] >= kTypeCaps[static_cast<size_t>(type)]);
    ++given[static_cast<size_t>(type)];
    return type;
}

int32_t drawBasePace(int32_t type) {
    if (type < 0 || type >= 3) {
        return 0;
    }
    return kBasePace[static_cast<size_t>(type)] + static_cast<int32_t>(base::raceRandom().next() % kPaceDraws);
}

}  // namespace sim
