// The step after the move, by stage: contacts and impacts, the direction
// against the track, slopes and jumps, the steering a wall gives, and the
// gear and heading brought into range.

#include "sim/car_step.h"

#include <algorithm>
#include <cstdlib>

#include "sim/crash.h"
#include "sim/driving_model.h"
#include "sim/internal/car_maths.h"
#include "sim/track_contact.h"
#include "sim/track_queries.h"

namespace sim {
namespace {

using detail::isPlayerCar;

constexpr uint32_t kHardContact = 0x3000;  // a wall or a track object
// A radius of this value exempts the car: impactCounts answers false before it weighs the push.
constexpr int32_t kNoRadius = 0x7FFFFFFF;
constexpr int64_t kCos30 = 3547;  // 4096 x cos 30 degrees
constexpr int32_t kContactGrip = 4096;
constexpr int32_t kWallSteer = 409;
constexpr int32_t kWallTurn = 1024;

// A wall met within about 30 degrees of head-on, hard enough for the
// car's radius: the impact starts a crash.
bool impactCounts(const Car& car) {
    const int32_t radius = car.getRadius(0);
    const SimVec3& push = car.wallPush;
    // A zero push has to leave here, because with a length of 0 the angle test below would hold as
    // 0 >= 0.
    if (radius == kNoRadius || push == SimVec3{}) {
        return false;
    }
    // The forward axis is 4096 long, so this is the push's forward part times 4096, and 135 / 160
    // turns speed units into km/h for the radius. With a radius of 100, a forward part of 119
    // gives 100.4 and counts, while 118 gives 99.6 and does not. Both tests take the magnitude, so
    // the sign of the push does not matter.
    const int64_t along = detail::dot3(push, car.getForwardAxis());
    const int64_t length = math::vectorLength3(push);
    return std::abs(along * 135 / 160) >= static_cast<int64_t>(radius) * 4096 && std::abs(along) >= length * kCos30;
}

void resolveImpact(Car& car, RaceView& race) {
    MovingObject* partner = car.contactPartner != nullptr ? car.contactPartner : car.lastPartner;
    if (partner != nullptr) {
        partner->notifyContact();
    }
    const bool local = isLocalPlayerCar(car, race);
    if (impactCounts(car)) {
        // Tested before startCrash, which sets crashFrame to 0; after it the hit that begins the
        // crash would go uncounted.
        if (car.crashFrame == -1 && local) {
            ++race.carHitCount;
        }
        // Gets this tick's partner, not the older one that may have been notified above: null here
        // makes startCrash choose a crash without a partner.
        startCrash(car, car.contactPartner);
        car.grip = kContactGrip;
        // Marks the crash as counted, so that collideCars does not take a later contact for its
        // start and count it again.
        car.flags |= kCarCrashed;
    } else if (local && race.path->contactEffect >= 0) {
        race.sounds.request(race.path->contactEffect, false);
    }
}

// The direction of the track here: from the previous segment's centre to
// the current one's.
SimVec3 trackDirection(const Car& car) {
    return detail::minus(detail::segmentAt(car, car.currentSegment).centre(),
                         detail::segmentAt(car, car.previousSegment).centre());
}

// A dot product of 0 sets the bit, so a standing car counts as going the wrong way. It needs the
// velocity of this step and must run before followSlopes and steerOffWall, which read
// kCarWrongWay.
void judgeDirection(Car& car) {
    const SimVec3 d = trackDirection(car);
    const auto set = [&car](uint32_t bit, bool on) { car.flags = on ? car.flags | bit : car.flags & ~bit; };
    set(kCarFacingBack, detail::dotXZ(car.forwardAxis, d) <= 0);
    set(kCarWrongWay, detail::dotXZ(car.velocity, d) <= 0);
}

// On the road the car follows its height; over a crest fast enough it
// takes off, and in the air it rises and falls until it meets the road.
void followSlopes(Car& car, int32_t c0, int32_t p0) {
    // In the order of travel the car passes t, then b, then a, whichever way it drives, so the
    // height steps below need no second sign for wrong-way driving.
    const TrackRoute& route = *car.route;
    const bool wrongWay = (car.flags & kCarWrongWay) != 0;
    const TrackSegment& current = route.segments[car.currentSegment];
    const TrackSegment& previous = route.segments[car.previousSegment];
    const TrackSegment& a = wrongWay ? previous : current;
    const TrackSegment& b = wrongWay ? current : previous;
    const TrackSegment& t =
        wrongWay ? route.segments[car.nextSegment] : *segmentBehindPtr(route, car.previousSegment, 1);
    car.slopeStep = a.centre().y - b.centre().y;
    const int32_t crest = b.centre().y - t.centre().y;  // the step before it: a crest when it rose more
    int32_t& y = car.position.y;
    if (car.jumpTimer != 0) {
        y += car.slopeStep / 4;
    }
    // The lift is held while jumpTimer runs and then shrinks each tick. Slowing to jumpSpeed ends
    // the flight even above the road: the takeoff test below fails as well, and the car is set on
    // the ground.
    if ((car.flags & kCarInAir) != 0 && y >= car.groundHeight && car.speed > car.jumpSpeed) {
        ++car.airTicks;
        y += car.liftSpeed;
        if (car.jumpTimer != 0) {
            --car.jumpTimer;
        } else {
            car.liftSpeed -= car.bigJump != 0 ? 20 : 5;
        }
        // Both heights are written, so that the rise does not show up in position -
        // previousPosition, which the collision code takes as the tick's move.
        car.previousPosition.y = y;
        return;
    }
    // The faster the car, the smaller the crest it needs. Heights 100, 140, 130 give crest 40 and
    // slopeStep -10; with jumpThreshold 20, topSpeed 300 and speed 290 the limit is 20 - 290 + 300
    // - 10 = 20, so the car takes off with a lift of 40 / 4 = 10.
    if (car.currentSegment != c0 && car.speed > car.jumpSpeed &&
        crest > car.jumpThreshold - car.speed + car.topSpeed + car.slopeStep) {
        // A car already in the air gets here when it has sunk below the road at a new crest; it
        // flies on with its old lift and airTicks.
        if ((car.flags & kCarInAir) == 0) {
            car.liftSpeed = std::max(-15, std::min(crest / 4, 30));
            car.airTicks = 0;
            y += car.liftSpeed;
            car.flags |= kCarInAir;
            car.takeoffSegment = wrongWay ? p0 : c0;
        }
        car.previousPosition.y = y;
        return;
    }
    // Tested before the flag is cleared, so the throttle state is reset on the landing tick and
    // not on each tick spent on the road.
    if ((car.flags & kCarInAir) != 0) {
        car.throttleState = 0;
    }
    car.flags &= ~kCarInAir;
    y = car.previousPosition.y = car.groundHeight;
    car.liftSpeed = 0;
    car.bigJump = 0;
    car.takeoffSegment = car.currentSegment;
    car.takeoffNext = car.nextSegment;
    car.takeoffPrevious = car.previousSegment;
    car.airTicks = car.jumpTimer = car.landingBounce = 0;
}

// A wall turns the wheel away from it.
void steerOffWall(Car& car) {
    // The sign of the cross product tells on which side of the track direction the wall's
    // direction lies. Driving the right way, the two changes to the steering add up to 409 + 1024
    // = 1433; the wrong way they oppose each other and leave 615 the other way.
    const SimVec3 d = trackDirection(car);
    const int64_t wx = car.wallDirection[0], wz = car.wallDirection[1];
    const bool side = static_cast<int64_t>(d.x) * wz - static_cast<int64_t>(d.z) * wx < 0;
    const bool wrongWay = (car.flags & kCarWrongWay) != 0;
    if (car.speed > car.lowSpeed) {
        car.wallNudge = side == wrongWay ? -8 : 8;
    }
    car.steering += side ? kWallSteer : -kWallSteer;
    if (car.modelSpeed > 0) {
        if (side == wrongWay) {
            // The range is checked after the first change: steering of 1700 becomes 2109 with +409
            // and gets no further turn to that side.
            if (car.steering >= -2048) {
                car.steering -= kWallTurn;
            }
        } else if (car.steering <= 2048) {
            car.steering += kWallTurn;
        }
    }
}

}  // namespace

void finishCarStep(Car& car, RaceView& race) {
    if (car.route == nullptr || car.route->segmentCount <= 0 || race.path == nullptr) {
        return;
    }
    playRumbleSound(car, race);
    if ((car.flags & kCarTouchedCar) != 0) {
        car.grip = kContactGrip;
    }
    // Kept from before the contacts, so that a change of segment during this step can be seen by
    // followSlopes and the lap count.
    const int32_t c0 = car.currentSegment, p0 = car.previousSegment;
    collideCarWithTrack(car, *car.route);
    updateVelocity(car);
    const bool hard = (car.contactFlags & kHardContact) != 0;
    if (hard) {
        resolveImpact(car, race);
    }
    judgeDirection(car);
    // A crashing car takes its height from playCrashFrame, and resolveImpact may have started that
    // crash a moment ago.
    if (car.crashFrame == -1) {
        followSlopes(car, c0, p0);
    }
    if (hard) {
        steerOffWall(car);
    } else if (car.autoSlideAngle != 0) {
        car.steering += car.autoSlideAngle;
        // kept: the wheel is wrapped by 2048 as if it were an angle.
        if (car.steering >= 2048) {
            car.steering -= 2048;
        } else if (car.steering <= -2048) {
            car.steering += 2048;
        }
    }
    if (car.currentSegment != c0) {
        updateLapProgress(car, race);
    }
    bringGearIntoRange(car);
    // One turn is 2048 units and is added or removed once, so yaw must come in within a turn of
    // the range: -10 becomes 2038.
    if (car.yaw < 0) {
        car.yaw += 2048;
    } else if (car.yaw > 2047) {
        car.yaw -= 2048;
    }
    if (car.ai.lane == 999) {
        car.ai.lane = isPlayerCar(car) ? 0 : -car.edgeSide;
    }
}

void playRumbleSound(const Car& car, RaceView& race) {
    if (!isLocalPlayerCar(car, race) || car.modelSpeed == 0 || detail::isDrifting(car)) {
        return;
    }
    // Zones 3 and 4 are the middle of the road; corners in zones 3, 4, 5 and 2 make two off it,
    // enough for the sound.
    const auto off = std::count_if(car.cornerZones.begin(), car.cornerZones.end(),
                                   [](uint8_t zone) { return zone != 3 && zone != 4; });
    if (off >= 2) {
        race.sounds.request(race.raceTrack == 2 ? 12 : 13, true);
    }
}

BodyLean computeBodyLean(const Car& car, const RaceView& race) {
    BodyLean lean;
    lean.drawnYaw = car.yaw + car.slideAngle - car.spinOffset;
    const int32_t scale = car.leanValues[2];
    const auto term = [&car, scale](int32_t value) {
        int64_t t = static_cast<int64_t>(scale) * value;
        // A spin fades the pitch: a spinRate of 64 halves it and 128 removes it.
        if (car.spinRate != 0) {
            t = t * (128 - std::abs(car.spinRate)) / 128;
        }
        return t / 3500;
    };
    const int64_t pitch = term(car.bodyTilt) - term(car.brakeBuild);
    int64_t turn = -2 * static_cast<int64_t>(car.turnRate);
    // Above 16 the whole-number quotient is at least 1, so the division is defined; a spinOffset
    // of 40 gives 2 and halves the roll.
    if (std::abs(car.spinOffset) > 16) {
        turn /= std::abs(car.spinOffset / 16);
    }
    const int64_t roll = car.leanValues[3] * turn / 2048;
    lean.pitchLean = detail::low32(pitch * leanScalePitch(race) / 50);
    lean.rollLean = detail::low32(roll * leanScaleRoll(race) / 50);
    return lean;
}

}  // namespace sim
