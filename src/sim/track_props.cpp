#include "sim/track_props.h"

#include <algorithm>

#include "sim/collisions.h"
#include "sim/internal/car_maths.h"

namespace sim {
namespace {

constexpr int32_t kContactEffect = 6;  // the scrape of the player's contacts

// High in a jump, a car passes over everything beside the road.
bool isHighInJump(const Car& car) {
    return car.bigJump != 0 && car.airTicks > 0;
}

}  // namespace

TrackProp* addTrackProp(TrackPath& path) {
    if (path.propCount >= TrackPath::kPropLimit) {
        return nullptr;
    }
    auto* prop = new TrackProp;
    if (prop != nullptr) {
        path.props[static_cast<size_t>(path.propCount++)] = prop;
    }
    return prop;
}

void updateTrackObjects(TrackPath& path, RaceView& race) {
    path.contactEffect = kContactEffect;
    for (int32_t i = 0; i < path.objectCount; ++i) {
        for (int32_t c = 0; c < race.carCount; ++c) {
            Car* car = race.cars[c];
            if (car != nullptr && !isHighInJump(*car)) {
                collideCarWithBox(*car, path.objects[i], true);
            }
        }
    }
    // bounded: the last of the 256 slots never takes part.
    const int32_t props = std::min(path.propCount, TrackPath::kPropLimit);
    for (int32_t i = 0; i < props; ++i) {
        TrackProp* prop = path.props[static_cast<size_t>(i)];
        if (prop == nullptr || prop->active == 0) {
            continue;
        }
        if (prop->resting == 0) {
            propFlight(*prop);
            continue;
        }
        for (int32_t c = 0; c < race.carCount; ++c) {
            Car* car = race.cars[c];
            if (car == nullptr || isHighInJump(*car) || (prop->kind != kPropAnyCar && !isLocalPlayerCar(*car, race))) {
                continue;
            }
            if (collideCarWithBox(*car, prop->box, false)) {
                propHit(*prop, *car, race);
            }
        }
    }
}

void propHit(TrackProp& prop, const Car& car, RaceView& race) {
    prop.resting = 0;
    prop.direction = {prop.base.x - car.position.x, 0, prop.base.z - car.position.z};
    prop.offset = {};
    // mended: a car without a top speed sends nothing flying.
    prop.horizontalSpeed = car.topSpeed != 0 ? car.speed * 200 / car.topSpeed : 0;
    prop.verticalSpeed = car.topSpeed != 0 ? car.speed * 100 / car.topSpeed : 0;
    prop.ticks = 0;
    prop.duration = 2 * prop.verticalSpeed / 5;
    if (isLocalPlayerCar(car, race) && car.finished == 0 && prop.kind != kPropAnyCar) {
        ++race.propHitCount;
    }
}

void propFlight(TrackProp& prop) {
    const int64_t t = ++prop.ticks;
    const int64_t length = math::tableSqrt(math::squaredLength(prop.direction));
    // mended: a prop hit by a car standing on its base has no direction to
    // fly in: it stays where it stood.
    if (length == 0) {
        prop.active = 0;
        return;
    }
    prop.offset.x = detail::low32(static_cast<int64_t>(prop.direction.x) * prop.horizontalSpeed * t / length);
    prop.offset.z = detail::low32(static_cast<int64_t>(prop.direction.z) * prop.horizontalSpeed * t / length);
    prop.offset.y = detail::low32(t * prop.verticalSpeed - 5 * t * t / 2);
    if (t >= prop.duration) {
        prop.active = 0;
    }
}

}  // namespace sim
