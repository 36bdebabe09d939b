#include "sim/driving_model.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "math/fixed_q15.h"
#include "sim/car_step.h"
#include "sim/crash.h"
#include "sim/driver_tables.h"
#include "sim/internal/car_maths.h"
#include "sim/track_queries.h"

namespace sim {
namespace {

using detail::isDrifting;
using detail::isPlayerCar;

constexpr int32_t kFullLock = 4096;
constexpr int32_t kCrashGearDrain = 4369;   // gear progress lost each tick of a crash
constexpr int32_t kRespawnTicks = 45;       // ticks a car put back on the road is left alone
constexpr int32_t kThrottleRpmLead = 500;   // an engine this far above its sound takes no throttle
constexpr int32_t kSlipstreamReach = 2499;  // a car this far ahead on the player's axis draws it along
constexpr int32_t kSlipstreamWidth = 100;
constexpr uint32_t kAirborneState = 0x100;  // state2 bit 8
constexpr int32_t kGripGain = 2730;
constexpr int32_t kFullGrip = 0x100000;
constexpr int32_t kMidTurnSpeed = 177;  // model speeds of the three turn rates
constexpr int32_t kFastTurnSpeed = 414;
constexpr int32_t kDriftSteer = 2457;  // the steering curve's entry that a drift turns by

// Before the countdown the local player's throttle and boost are ignored;
// while the engine runs well above its sound the throttle waits for it.
KeyMask followEngineSound(Car& car, KeyMask k) {
    if (car.previousGear > car.gear) {
        car.soundRpm = car.gears[static_cast<size_t>(car.gear)].rpmTop * 70 / 100;
    } else if ((k & (kKeyThrottle | kKeyReverse)) != 0) {
        if (car.engineRpm - car.soundRpm > kThrottleRpmLead && car.shiftDelay == 0) {
            k &= ~kKeyThrottle;
            car.soundRpm += 150;
        } else {
            car.soundRpm = (car.soundRpm * 6 + car.engineRpm * 10) / 16;
        }
    } else {
        car.soundRpm = std::max(std::min(car.soundRpm - 60, car.engineRpm), car.gear == 1 ? 1000 : 3000);
    }
    car.previousGear = car.gear;
    return k;
}

void countTimers(Car& car) {
    if (car.brakeLightTicks != 0) {
        --car.brakeLightTicks;
    }
    if (car.finished == 0) {
        ++car.lapTime;
        ++car.raceTime;
    }
    car.flags &= ~kCarTouchedCar;
    car.wallNudge -= detail::signOf(car.wallNudge);
    if (car.respawnTimer > 0) {
        --car.respawnTimer;
    }
}

// After the tumble: on the road again, facing along it, standing.
void putBackAfterCrash(Car& car, RaceView& race) {
    car.flags &= ~kCarCrashed;
    if (!isPlayerCar(car)) {
        car.currentSegment = car.crashCurrentSegment;
        car.previousSegment = car.crashPreviousSegment;
        car.nextSegment = car.crashNextSegment;
    }
    respawnOnTrack(car, race);
    const SimVec3& c = detail::segmentAt(car, car.currentSegment).centre();
    const SimVec3& p = detail::segmentAt(car, car.previousSegment).centre();
    // mended: the heading is the angle of (dz, dx), as every segment's is;
    // the angle of (dx, dz) would leave the car facing across the road.
    car.yaw = math::angleOf(c.z - p.z, c.x - p.x) + 1024;
    car.pitch = car.roll = 0;
    setVelocity(car, {});
    car.respawnTimer = kRespawnTicks;
    car.gear = 1;
    car.gearProgress = car.steering = car.slideAngle = car.spinRate = car.steeringVelocity = 0;
    car.contactFlags = 0;
}

// A tick of the crash: only the brake, the gears running down. True while
// the tumble still runs, which ends the step.
bool runCrash(Car& car, RaceView& race) {
    car.gearProgress -= kCrashGearDrain;
    car.steering = car.slideAngle = car.spinRate = 0;
    if (car.gearProgress < 0) {
        --car.gear;
        if (car.gear < 1) {
            car.gear = 1;
            car.gearProgress = 0;
        } else {
            car.gearProgress = car.gears[static_cast<size_t>(car.gear)].length;
        }
    }
    updateModelSpeed(car, race);
    car.flags &= ~(kCarDrifting | kCarInAir);
    car.spinOffset = car.spinRate = car.airTicks = car.liftSpeed = car.jumpTimer = car.landingBounce = 0;
    car.bigJump = 0;
    fitCarToGround(car, *car.route);
    playCrashFrame(car, race);
    if (car.crashFrame != -1) {
        car.collisionBoxValid = 0;
        return true;
    }
    putBackAfterCrash(car, race);
    return false;
}

KeyMask setBrakeLights(Car& car, KeyMask k, const RaceView& race) {
    if ((k & kKeyBrake) != 0) {
        car.brakeLightTicks = 10;
        car.flags |= kCarBrakeLights;
    } else {
        car.flags &= ~kCarBrakeLights;
    }
    if (car.speed == 0) {
        k &= ~kKeyBrake;
    }
    if (std::abs(car.steering) >= kFullLock && std::abs(car.slideAngle) >= slideLimit(car, race)) {
        car.flags |= kCarBrakeLights;
    }
    return k;
}

void clearDrift(Car& car) {
    car.flags &= ~kCarDrifting;
    car.spinOffset = car.spinRate = car.counterSteerCount = car.driftExitCount = car.driftTicks = 0;
    car.spinning = 0;
}

// The reverse key drives backward with the throttle; the throttle brakes
// a car that rolls backward.
KeyMask chooseDirection(Car& car, KeyMask k) {
    if ((k & kKeyReverse) != 0) {
        car.flags |= kCarReversing;
        return (k & ~kKeyReverse) | kKeyThrottle;
    }
    if (car.modelSpeed < 0) {
        car.flags |= kCarReversing;
        return (k & kKeyThrottle) != 0 ? (k & ~kKeyThrottle) | kKeyBrake : k;
    }
    car.flags &= ~kCarReversing;
    return k;
}

// The local player's car is drawn along by a car just ahead of it.
void markSlipstream(const Car& car, const RaceView& race) {
    Car* player = playerCarOf(race);
    if (player == nullptr || car.modelSpeed <= car.lowSpeed || player->modelSpeed <= player->lowSpeed) {
        return;
    }
    const SimVec3 gap = detail::minus(car.position, player->position);
    const int64_t ahead = detail::dot3(gap, player->forwardAxis) >> 12;
    const int64_t aside = detail::dot3(gap, player->sideAxis) >> 12;
    if (ahead >= 1 && ahead <= kSlipstreamReach && std::abs(aside) < kSlipstreamWidth) {
        player->slipstream = 1;
    }
}

// The velocity pulled toward modelSpeed along the heading, by at most the
// grip allows.
SimVec3 pullVelocity(Car& car) {
    const SimVec3& f = car.forwardAxis;
    car.wantedVelocity = {car.modelSpeed * f.x / 4096, car.modelSpeed * f.y / 4096, car.modelSpeed * f.z / 4096};
    car.grip = detail::isOnGround(car) ? std::min(car.grip + kGripGain, kFullGrip) : 0;
    const int64_t most = car.grip * 500 / 225;  // the largest change of this tick, x 4096
    SimVec3 d = detail::minus(car.wantedVelocity, car.velocity);
    // mended: |d|^2 formed in 64 bits and saturated, so that a large change
    // reads the square-root table inside its range.
    const auto s = static_cast<uint32_t>(std::min<int64_t>(detail::dot3(d, d), INT32_MAX));
    const math::SqrtTable& t = math::sqrtTable();
    int64_t length;  // |d| x 4096
    if (s >= (1u << 24)) {
        length = static_cast<int64_t>(t[s >> 20]) << 12;
    } else if (s >= (1u << 16)) {
        length = static_cast<int64_t>(t[s >> 12]) << 8;
    } else if (s >= 4096) {
        length = static_cast<int64_t>(t[s >> 4]) << 4;
    } else {
        length = static_cast<int64_t>(t[s] >> 2) << 4;
    }
    if (length != 0 && length > most) {
        d = {detail::low32(most * d.x / length), detail::low32(most * d.y / length),
             detail::low32(most * d.z / length)};
    }
    return detail::plus(car.velocity, d);
}

// Angle units the steering can turn the car at this gear and speed.
int32_t steeringLimit(const Car& car, KeyMask k) {
    const auto gear = [&car](int32_t i) -> const CarGear& { return car.gears[static_cast<size_t>(i)]; };
    assert(car.lowSpeed != 0);
    if ((car.flags & kCarReversing) != 0) {
        return gear(0).steerAngle * car.speed / (-2 * car.lowSpeed);
    }
    if (car.gear > 1) {
        const CarGear& below = gear(car.gear - 1);
        const CarGear& here = gear(car.gear);
        assert(here.length != 0);
        int32_t limit = below.steerAngle + (here.steerAngle - below.steerAngle) * car.gearProgress / here.length;
        if ((k & kKeyThrottle) == 0) {
            limit = limit * 10 / 8;
        }
        return limit;
    }
    if (car.speed < 1) {
        return 0;
    }
    if (car.speed < car.lowSpeed) {
        return car.speed * gear(0).steerAngle / car.lowSpeed;
    }
    assert(gear(1).topSpeed != car.lowSpeed);
    return gear(0).steerAngle +
           (gear(1).steerAngle - gear(0).steerAngle) * (car.speed - car.lowSpeed) / (gear(1).topSpeed - car.lowSpeed);
}

// The drawn body pitches up under throttle and down under the brakes.
void tiltBody(Car& car) {
    if (car.throttleState != 1) {
        car.flags &= ~kCarTiltAtLimit;
    }
    const int32_t limit = 46 - 6 * car.gear;
    const bool reversing = (car.flags & kCarReversing) != 0;
    if (car.speed == 0 || (car.flags & kCarTiltAtLimit) != 0) {
        car.bodyTilt = car.bodyTilt < 0 ? std::min(car.bodyTilt + 4, 0) : std::max(car.bodyTilt - 2, 0);
    } else if (car.throttleState < 0) {
        car.bodyTilt += reversing ? 6 : -6;
        car.bodyTilt = std::max(-limit, std::min(car.bodyTilt, limit));
    } else if (car.throttleState > 0) {
        car.bodyTilt += reversing ? -6 : 6;
        if (car.bodyTilt > limit || car.bodyTilt < -limit) {
            car.bodyTilt = car.bodyTilt > limit ? limit : -limit;
            car.flags |= kCarTiltAtLimit;
        }
    }
}

// Full lock at speed builds a slide that widens the turn; off the lock it
// decays into the heading.
void buildSlide(Car& car, KeyMask k, const RaceView& race) {
    const int32_t most = slideLimit(car, race);
    assert(most > 0);
    const bool held = (car.slideAngle != 0 && (k & (kKeyLeft | kKeyRight)) != 0) || std::abs(car.steering) >= kFullLock;
    if (held && car.speed > car.lowSpeed) {
        if (car.steering > 0) {
            car.slideAngle += car.slideBuild;
            if (car.slideAngle < 0) {
                car.slideAngle += car.slideBuild;
            }
        } else {
            car.slideAngle -= car.slideBuild;
            if (car.slideAngle > 0) {
                car.slideAngle -= car.slideBuild;
            }
        }
    } else {
        const int32_t r = car.slideDecay;
        if (car.slideAngle >= r) {
            car.yaw += r / 2;
            car.slideAngle -= r;
        } else if (car.slideAngle <= -r) {
            car.yaw -= r / 2;
            car.slideAngle += r;
        } else {
            car.slideAngle = 0;
        }
    }
    car.slideAngle = std::max(-most, std::min(car.slideAngle, most));
    const int32_t eased =
        easingTablesOf(race).easeIn[static_cast<size_t>(std::abs(car.slideAngle) * 4096 / most)] * most / 4096;
    car.easedSlide = car.slideAngle < 0 ? -eased : eased;
    car.steerLimit = car.steerLimit * (256 + std::abs(car.easedSlide)) / 256;
    if (car.slideAngle == 0 && car.brakeBuild >= 16) {
        car.slideAngle = 1;
        car.steerLimit = car.steerLimit * (256 + slideLimit(car, race)) / 256;
    }
}

// The steering through its curve (s), the drift's own turn (c) and the
// local player's gain at a held full lock (k, percent).
struct SteerOutput {
    int32_t s = 0;
    int32_t c = 0;
    int32_t k = 100;
};

SteerOutput steerOutput(Car& car, bool local, const EasingTables& tables) {
    if (std::abs(car.steering) >= kFullLock) {
        car.flags |= kCarFullLock;
    } else {
        car.flags &= ~kCarFullLock;
    }
    car.steering = std::max(-kFullLock, std::min(car.steering, kFullLock));
    SteerOutput o;
    o.s = detail::signOf(car.steering) * tables.easeInOut[static_cast<size_t>(std::abs(car.steering))];
    if (local && car.fullLockTicks > 13) {
        o.k = 100 + (car.fullLockTicks - 13) * 30 / 15;
    }
    const bool drifting = isDrifting(car);
    o.c = -(tables.easeInOut[drifting ? kDriftSteer : 0] * car.spinDirection);
    if (drifting) {
        const int32_t limit = std::abs(o.c) * 120 / 100;
        const bool oppose = (o.s <= 0) != (o.c <= 0);
        if (std::abs(o.s) > limit && oppose) {
            o.s = detail::signOf(o.s) * limit;
        }
    }
    return o;
}

// The boot's turn-rate words as angle units: 90, 50 and 30 give 76, 42, 25.
float turnUnits(int32_t value) {
    return static_cast<float>(
        static_cast<int32_t>(static_cast<float>(value) * 0.1f * 4096.0f * (1.0f / 720.0f) * 1.5f));
}

void turnAndMove(Car& car, const SteerOutput& o, const SimVec3& velocity, bool local, const RaceView& race) {
    if (car.finished == 0) {
        const float t0 = turnUnits(turnRateStill(race));
        const float t1 = turnUnits(turnRateMid(race));
        const float t2 = turnUnits(turnRateFast(race));
        const auto speed = static_cast<float>(car.modelSpeed);
        float f = car.modelSpeed < kMidTurnSpeed
                      ? math::mapRangeClamped(t0, t1, 0.0f, speed, static_cast<float>(kMidTurnSpeed))
                      : math::mapRangeClamped(t1, t2, static_cast<float>(kMidTurnSpeed), speed,
                                              static_cast<float>(kFastTurnSpeed));
        if (car.speed < 1) {
            f = 0.0f;
        }
        const int32_t t = math::truncateToInt32(static_cast<float>(o.s + o.c) * f / 4096.0f);
        car.turnRate = t * o.k * (local ? 53 : 65) / 10000;
    } else {
        car.turnRate = detail::low32((static_cast<int64_t>(o.s) * car.steerLimit + o.c) * o.k / 409600);
    }
    if (local && car.turnRate == 0 && o.s != 0 && car.modelSpeed != 0) {
        car.turnRate = detail::signOf(o.s);
    }
    car.yaw += car.modelSpeed < 0 ? -car.turnRate : car.turnRate;
    if (car.finished == 0 || local) {
        car.position = detail::plus(car.position, velocity);
        return;
    }
    // A finished opponent drives on a while, longer the further back it
    // finished, then stands where it is.
    const int32_t driveOn = (race.carCount - car.racePosition + 1) * 15;
    if (car.finishedTicks < driveOn) {
        ++car.finishedTicks;
        car.position = detail::plus(car.position, velocity);
    }
}

// A spinning player car slides sideways.
void slipSideways(Car& car) {
    if (car.spinRate == 0 || !isPlayerCar(car)) {
        return;
    }
    const int64_t j = static_cast<int64_t>(car.spinOffset) * car.sideSlipScale / 4096;
    const SimVec3& f = car.forwardAxis;
    car.position.x = detail::low32(car.position.x + j * f.z / 65536);
    car.position.y = detail::low32(car.position.y - j * f.y / 65536);
    car.position.z = detail::low32(car.position.z - j * f.x / 65536);
}

}  // namespace

void driveCar(Car& car, KeyMask keys, RaceView& race) {
    if (car.route == nullptr || car.route->segmentCount <= 0) {
        return;
    }
    const bool local = isLocalPlayerCar(car, race);
    KeyMask k = keys;
    if (local && race.countdownStep == 0) {
        k &= ~(kKeyThrottle | kKeyBoost);
    }
    k = followEngineSound(car, k);
    countTimers(car);
    if (car.crashFrame != -1) {
        if (runCrash(car, race)) {
            return;
        }
        k = kKeyBrake;
    }
    k = setBrakeLights(car, k, race);
    if (isPlayerCar(car) && car.finished == 0) {
        updateSpin(car, k, race);
    } else {
        clearDrift(car);
    }
    if (local && isDrifting(car) && race.phase == 0) {
        race.sounds.request(15, false);
    }
    k = chooseDirection(car, k);
    if ((car.flags & kCarInAir) != 0) {
        car.state2 |= kAirborneState;
        k &= ~(kKeyLeft | kKeyRight | kKeyBrake | kKeyExtraBrake);
    } else {
        fitCarToGround(car, *car.route);
        updateAutoSlide(car, race);
        updateSteering(car, k, race);
    }
    if ((car.state2 & kAirborneState) != 0 && (car.flags & kCarInAir) == 0) {
        car.state2 = 0;
    }
    applyBrakes(car, k, race);
    applyCoasting(car, k);
    applySurfaceDrag(car);
    updateGearbox(car, k, race);
    markSlipstream(car, race);
    if (race.countdownTicks <= 0) {
        updateModelSpeed(car, race);
    }
    car.slipstream = 0;  // set by cars stepped earlier, used by the gearbox above
    const SimVec3 velocity = pullVelocity(car);
    car.steerLimit = steeringLimit(car, k);
    if (isPlayerCar(car)) {
        tiltBody(car);
        buildSlide(car, k, race);
    }
    const SteerOutput steer = steerOutput(car, local, easingTablesOf(race));
    turnAndMove(car, steer, velocity, local, race);
    slipSideways(car);
    if (car.yaw < 0) {
        car.yaw += 2048;
    } else if (car.yaw > 2047) {
        car.yaw -= 2048;
    }
    buildCarMatrix(car);
    car.collisionBoxValid = 0;
}

void respawnOnTrack(Car& car, RaceView& race, int32_t lateral) {
    const TrackRoute& route = *car.route;
    // The point `across` (of 4096) from point 6 toward point 2, and a blend
    // of two points by f of 4096.
    const auto blend = [](const SimVec3& p, const SimVec3& q, int32_t f) {
        const auto mix = [f](int32_t a, int32_t b) {
            return detail::low32((static_cast<int64_t>(a) * (4096 - f) + static_cast<int64_t>(b) * f) >> 12);
        };
        return SimVec3{mix(p.x, q.x), mix(p.y, q.y), mix(p.z, q.z)};
    };
    const auto frontOf = [](const Car& c) { return c.hull != nullptr ? c.hull->frontLength : 0; };
    int32_t across = lateral;
    for (int32_t attempt = 1; attempt <= 10; ++attempt) {
        const TrackSegment& p = route.segments[car.previousSegment];
        const TrackSegment& c = route.segments[car.currentSegment];
        car.position = blend(blend(p.points[6], p.points[2], across), blend(c.points[6], c.points[2], across),
                             car.segmentFraction);
        bool clear = true;
        detail::forEachOtherCar(race, car, [&](const Car& other) {
            if ((other.flags & kCarNotRacing) != 0) {
                return;
            }
            const int64_t reach = static_cast<int64_t>(frontOf(other)) + frontOf(car);
            if (std::abs(static_cast<int64_t>(other.position.x) - car.position.x) < reach &&
                std::abs(static_cast<int64_t>(other.position.z) - car.position.z) < reach) {
                clear = false;
            }
        });
        if (clear) {
            break;
        }
        car.nextSegment = car.currentSegment;
        car.currentSegment = car.previousSegment;
        car.previousSegment = segmentBehind(route, car.previousSegment, 1);
        if (attempt == 6) {
            // Further back is no better: try ahead, across the road.
            car.currentSegment = carSegmentIndexAhead(car, 5);
            car.previousSegment = segmentBehind(route, car.currentSegment, 1);
            car.nextSegment = segmentAhead(route, car.currentSegment, 1);
            across = 4096 - across;
        }
    }
    updateLapProgress(car, race);
}

}  // namespace sim
