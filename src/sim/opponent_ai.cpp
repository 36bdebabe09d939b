#include "sim/opponent_ai.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "math/sim_math.h"
#include "sim/driving_model.h"
#include "sim/internal/car_maths.h"
#include "sim/track_queries.h"

namespace sim {
namespace {

constexpr int32_t kNearGap = 2000;
constexpr int32_t kCloseGap = 2500;
constexpr int32_t kBehindGap = 4000;
constexpr int32_t kWaitGap = 3000;      // an opponent this far from the player waits for it
constexpr int32_t kStuckInterval = 64;  // ticks between stuck checks
constexpr int32_t kStuckGrace = 150;
constexpr int32_t kStuckMove = 100;        // moving less than this between checks is stuck
constexpr int32_t kStuckStartStep = 5;     // countdown step from which the race has started
constexpr int32_t kNearPlayerTrack = 500;  // a stuck car this near the player is not put back
constexpr int32_t kSharpTurn = 3192;       // turn cosines below this are braked for
constexpr int32_t kLookAhead = 15000;
constexpr int32_t kNoBend = 99999;
constexpr int32_t kQuarterTurn = 512;
constexpr uint32_t kPedals = kKeyThrottle | kKeyBrake;

// Target speed percentages by rule, for other tracks and for track 2; both
// columns hold the same values.
constexpr std::array<std::array<int32_t, 2>, 3> kTargetSpeedTable = {{{35, 35}, {90, 90}, {90, 90}}};

void brake(Car& car, KeyMask& keys) {
    keys = (keys & ~kPedals) | kKeyBrake;
    car.flags |= kCarBrakeLights;
}

bool hasNotMoved(const Car& car) {
    const SimVec3 d = detail::minus(car.ai.stuckCheckPosition, car.position);
    return std::abs(d.x) < kStuckMove && std::abs(d.y) < kStuckMove && std::abs(d.z) < kStuckMove &&
           math::vectorLength3(d) < kStuckMove;
}

// The largest bend within kLookAhead, and how far ahead it starts: a bend
// is the angle between the car's heading and a segment's, at most a
// quarter turn counted. mended: the walk also ends after as many segments
// as the route has, so that segments without length cannot hold it.
void largestBendAhead(const Car& car, int32_t& bend, int32_t& at) {
    const int32_t heading = (car.yaw - 1024) & 2047;
    const int32_t segments = car.route->segmentCount;
    bend = 0;
    at = kNoBend;
    int64_t sum = 0;
    for (int32_t j = 0; j <= segments && sum < kLookAhead; ++j) {
        const TrackSegment& s = j == 0 ? detail::segmentAt(car, car.nextSegment) : *carSegmentAhead(car, j);
        int32_t turn = std::abs(heading - s.heading);
        if (turn > 1024) {
            turn = 2048 - turn;
        }
        if (turn > bend) {
            bend = turn;
            at = static_cast<int32_t>(sum);
        }
        if (bend >= kQuarterTurn) {
            bend = kQuarterTurn;
            break;
        }
        sum += s.length;
    }
}

SimVec3 midpoint(const SimVec3& a, const SimVec3& b) {
    return {detail::low32((static_cast<int64_t>(a.x) + b.x) / 2), detail::low32((static_cast<int64_t>(a.y) + b.y) / 2),
            detail::low32((static_cast<int64_t>(a.z) + b.z) / 2)};
}

SimVec3 steeringTarget(const Car& car, bool stuck) {
    if (stuck) {
        const TrackSegment& here = detail::segmentAt(car, car.currentSegment);
        return car.wallSide == -1 ? here.points[2] : here.points[6];
    }
    const TrackSegment& next = detail::segmentAt(car, car.nextSegment);
    const int32_t lane = car.ai.lane;
    return lane == -1 || lane == 1 ? midpoint(next.centre(), next.points[static_cast<size_t>(4 + lane)])
                                   : next.centre();
}

// Steer toward the target when the heading it needs turns faster than
// the car turns now.
KeyMask steerToward(const Car& car, const SimVec3& target) {
    int32_t dx = target.x - car.position.x, dz = target.z - car.position.z;
    if (dx == 0 && dz == 0) {
        return 0;
    }
    math::normalize2Safe(dx, dz);
    int32_t h = math::angleOf(dz, dx) + 1024;
    while (h - car.yaw > 1024) {
        h -= 2048;
    }
    while (h - car.yaw < -1024) {
        h += 2048;
    }
    const int32_t t = (h - car.yaw) * car.steerLimit / 128;
    if (t == car.turnRate) {
        return 0;
    }
    return t > car.turnRate ? kKeyLeft : kKeyRight;
}

}  // namespace

int32_t gapToPlayer(Car& car, const RaceView& race) {
    if (car.finished != 0) {
        return kGapBehind;
    }
    const Car* player = playerCarOf(race);
    if (player == nullptr) {
        return kGapFar;
    }
    if (car.currentSegment == player->currentSegment) {
        const int32_t gap = car.ai.playerGap = math::planarDistance(car.position, player->position);
        // Far apart in one segment: any class but near and ahead will do.
        if (gap < kNearGap) {
            return kGapNear;
        }
        return gap < kCloseGap ? kGapClose : kGapFar;
    }
    const int32_t low = std::min(car.currentSegment, player->currentSegment);
    const int32_t high = std::max(car.currentSegment, player->currentSegment);
    int64_t sum = 0;
    for (int32_t i = low; i < high; ++i) {
        sum += car.route->segments[i].length;
    }
    const int32_t gap = car.ai.playerGap = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    if (gap < kNearGap) {
        return kGapNear;
    }
    if (car.currentSegment > player->currentSegment) {
        return kGapAheadOfPlayer;
    }
    return gap < kCloseGap ? kGapClose : (gap < kBehindGap ? kGapBehind : kGapFar);
}

void opponentTargetSpeed(Car& car, const RaceView& race) {
    if (isLocalPlayerCar(car, race)) {
        car.ai.targetSpeed = car.topSpeed * 80 / 100;
        return;
    }
    if (race.sessionActive) {
        car.ai.targetSpeed = car.topSpeed * 75 / 100;
        return;
    }
    const int32_t n = race.carCount, p = car.racePosition, k = n - p + 1;
    const Car* player = playerCarOf(race);
    const int32_t playerPlace = player != nullptr ? player->racePosition : p;
    const size_t column = race.raceTrack == 2 ? 1 : 0;
    const auto part = [&](size_t row) {
        const int32_t v = kTargetSpeedTable[row][column];
        return (k * v * 25 / n + 75 * v) / 100;
    };
    int32_t percent;
    switch (car.ai.aiMode) {
        case 0:
            percent = car.ai.speedBias + k * 25 / n + part(0);
            break;
        case 1:
            percent = car.ai.speedBias + (n - std::abs(p - playerPlace) + 1) * 30 / n + part(1);
            if (car.ai.playerGap < kNearGap && percent >= 96) {
                percent = 95;
            }
            break;
        case 3:
            percent = (n - p) * 6 + 46;
            break;
        default:
            percent = car.ai.speedBias + part(2) + (p > playerPlace ? 5 : 0);
            break;
    }
    // kept: mode 1 may aim past 95 percent.
    if (car.ai.aiMode != 1) {
        percent = std::min(percent, 95);
    }
    car.ai.targetSpeed = car.topSpeed * percent / 100;
}

int32_t trackDistance(const Car& car, const Car& other) {
    const SimVec3 d = detail::minus(car.position, other.position);
    if (std::abs(d.x) <= 500 && std::abs(d.y) <= 500 && std::abs(d.z) <= 500 && detail::dot3(d, d) < 250001) {
        // Near: along the other car's segment. A segment whose centre
        // stands on its predecessor's has no direction: the distance is 0.
        SimVec3 e = detail::minus(detail::segmentAt(other, other.currentSegment).centre(),
                                  detail::segmentAt(other, other.previousSegment).centre());
        math::normalize3(e);
        return static_cast<int32_t>(detail::dot3(e, d) >> 12);
    }
    const TrackRoute& route = *car.route;
    const int32_t m = route.mainCount;
    int32_t n = segmentDistance(route, car.currentSegment, other.currentSegment);
    if (2 * n > m) {
        n -= m;
    } else if (2 * n < -m) {
        n += m;
    }
    const int32_t f = car.segmentFraction - other.segmentFraction;
    const int32_t length = route.segments[car.currentSegment].length;
    using math::wrapAdd;
    using math::wrapMul;
    if (std::abs(f) > 46340) {
        return wrapMul(length, (f >> 12) + n);
    }
    if (std::abs(length) < 46341) {
        return wrapAdd(wrapMul(f, length) >> 12, wrapMul(length, n));
    }
    return wrapAdd(wrapMul(length >> 12, f), wrapMul(length, n));
}

StuckCheck driveOpponent(Car& car, RaceView& race) {
    if ((car.flags & kCarNotRacing) != 0 || car.route == nullptr || car.route->segmentCount <= 0) {
        return StuckCheck::kMoving;
    }
    car.ai.gapClass = gapToPlayer(car, race);
    const Car* player = playerCarOf(race);
    KeyMask keys = 0;
    StuckCheck stuck = StuckCheck::kMoving;
    // mended: a finished car's clock has stopped, so the check would run
    // every tick, and standing still is what it does once it has driven on:
    // it is never put back.
    if (car.raceTime % kStuckInterval == 0 && car.finished == 0) {
        if (car.raceTime > kStuckGrace && hasNotMoved(car) && race.countdownStep >= kStuckStartStep) {
            stuck = StuckCheck::kStuck;
            if (player == nullptr || std::abs(trackDistance(car, *player)) > kNearPlayerTrack) {
                respawnOnTrack(car, race, kRespawnLateral);
                setVelocity(car, {});
                stuck = StuckCheck::kPutBack;
            }
        }
        car.ai.stuckCheckPosition = car.position;
    }
    car.ai.lane = chooseLane(car, keys, race);
    opponentTargetSpeed(car, race);
    // Pedals: up to the target speed, then wait for the player.
    if (car.shiftDelay == 0) {
        if (car.speed < car.ai.targetSpeed) {
            keys |= kKeyThrottle;
        } else if (car.ai.playerGap > kWaitGap || (player != nullptr && car.racePosition > player->racePosition)) {
            keys |= kKeyBrake;
            car.flags |= kCarBrakeLights;
        }
    }
    // A sharp bend at the next segment, unless racing the player closely.
    const bool racingPlayer = car.ai.gapClass == kGapNear || car.ai.gapClass == kGapAheadOfPlayer;
    if (std::abs(detail::segmentAt(car, car.nextSegment).turnCosine) < kSharpTurn && car.speed > car.lowSpeed &&
        !racingPlayer) {
        brake(car, keys);
    }
    if ((keys & kKeyBrake) == 0) {
        car.flags &= ~kCarBrakeLights;
    }
    if (car.finished != 0 && !isLocalPlayerCar(car, race)) {
        keys = (keys & ~(kKeyThrottle | kKeyReverse | kKeyBoost)) | kKeyBrake;
        car.flags |= kCarBrakeLights;
        car.brakeLightTicks = 10;
    }
    // Braking for what lies ahead: the faster, the further ahead.
    int32_t bend = 0, at = 0;
    largestBendAhead(car, bend, at);
    const int64_t kmh = car.modelSpeed * 135 / 160;
    if ((kmh + (bend - kQuarterTurn) * 200 / kQuarterTurn - 120) * kLookAhead / 100 > at) {
        brake(car, keys);
    }
    if ((car.flags & kCarInAir) == 0) {
        keys |= steerToward(car, steeringTarget(car, stuck != StuckCheck::kMoving));
        if ((car.flags & kCarFacingBack) != 0) {
            // Facing the wrong way: turn away from the wall last touched.
            const SimVec3& f = car.forwardAxis;
            const int64_t across =
                static_cast<int64_t>(f.z) * car.wallDirection[0] - static_cast<int64_t>(f.x) * car.wallDirection[1];
            keys = (keys & ~(kKeyLeft | kKeyRight)) | (across < 0 ? kKeyRight : kKeyLeft);
        }
    }
    driveCar(car, keys, race);
    return stuck;
}

}  // namespace sim
