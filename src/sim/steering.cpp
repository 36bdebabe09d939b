// The steering half of the driving model: the wheel from the keys or the
// tilt sensor, drifts and spins of player cars, and the automatic slide.

#include <algorithm>
#include <cstdlib>

#include "base/random.h"
#include "math/sim_math.h"
#include "sim/driving_model.h"
#include "sim/internal/car_maths.h"

namespace sim {
namespace {

using detail::isDrifting;

constexpr int32_t kFullLock = 4096;
constexpr int32_t kHeldLock = 4086;  // beyond this the wheel counts as held at full lock
constexpr int32_t kLockTicksMax = 28;
constexpr int32_t kDriftSteer = 1024;  // more steering than this with the brake starts a drift
constexpr int32_t kDriftExitSteer = 3072;
constexpr int32_t kDriftSpeedLoss = 42;  // a drift that has lost this much speed ends
constexpr int32_t kDriftExitTicks = 11;
constexpr int32_t kSpinTicks = 35;
constexpr int32_t kSpinTicksInWeather = 17;
constexpr int32_t kSpinEndSpeed = 80;
constexpr int32_t kAutoSlideAngle = 341;

bool isMiddle(int32_t zone) {
    return zone == 3 || zone == 4;
}

bool isOuterStrip(int32_t zone) {
    return zone == 1 || zone == 6;
}

// The wheel from the keys. Cars other than the local player's car halve
// the steering velocity every tick, which keeps their steering smooth.
void steerByKeys(Car& car, KeyMask keys, int32_t rate, bool damped) {
    const int32_t push = (car.steerSpeed * rate) >> 4;
    const int32_t lock = car.speed < car.lowSpeed ? kFullLock - 1 : kFullLock;
    int32_t& v = car.steeringVelocity;
    if ((keys & kKeyLeft) != 0) {
        v = damped ? (v + push) >> 1 : v + push;
        car.steering = std::min(car.steering + v, lock);
    } else if ((keys & kKeyRight) != 0) {
        v = damped ? (v - push) >> 1 : v - push;
        car.steering = std::max(car.steering + v, -lock);
    } else {
        // The wheel returns.
        const int32_t step = car.spinRate != 0 ? 500 : 700;
        if (std::abs(car.steering) < step) {
            car.steering = v = 0;
            return;
        }
        const bool negative = car.steering < 0;
        car.steering += negative ? step : -step;
        if (damped) {
            v = (v + (negative ? push : -push)) >> 1;
        } else {
            const int32_t full = car.steerSpeed * rate;
            v = (v + (negative ? full : -full)) >> 4;
        }
    }
}

// The drift is over: some of its turn stays with the car.
void endDrift(Car& car) {
    car.spinRate = car.spinRate * 2 / 3;
    car.spinOffset = car.spinOffset * 2 / 3;
    car.flags &= ~kCarDrifting;
    car.spinning = 0;
    car.counterSteerCount = car.driftTicks = car.driftExitCount = 0;
}

// A tick of a running drift: hard steering one way spins the car out,
// steering the other way ends the drift.
void countDriftTick(Car& car, const RaceView& race) {
    ++car.driftTicks;
    const bool against = (car.steering >= kDriftSteer + 1 && car.spinDirection < 1) ||
                         (car.steering < -kDriftSteer && car.spinDirection >= 1);
    car.counterSteerCount += against ? 1 : -1;
    const bool outOfIt = (car.spinDirection >= 1 && car.steering > kDriftExitSteer) ||
                         (car.spinDirection < 1 && car.steering < -kDriftExitSteer);
    if (outOfIt) {
        ++car.driftExitCount;
    } else {
        car.spinRate += 3 * car.spinDirection;
        --car.driftExitCount;
    }
    car.counterSteerCount = std::max(car.counterSteerCount, 0);
    car.driftExitCount = std::max(car.driftExitCount, 0);
    int32_t spinAt = kSpinTicks;
    if (race.fieldDense && race.settings.assistPreset != 5) {
        spinAt = race.settings.assistPreset == 2 ? kSpinTicks : kSpinTicksInWeather;
    }
    if (car.counterSteerCount >= spinAt) {
        car.spinning = 1;
        car.counterSteerCount = 0;
        car.driftTicks = car.driftExitCount = 0;
    } else if (car.driftExitCount >= kDriftExitTicks) {
        endDrift(car);
    }
}

// The drift's turn and offset fade; the sideways offset stays within
// about a sixteenth of the car's side slip.
void decaySpin(Car& car) {
    const int32_t offset = car.spinOffset * 15 / 16;
    car.spinRate = car.spinRate * 15 / 16;
    car.spinOffset = offset;
    if (isDrifting(car)) {
        car.spinOffset += car.spinRate;
    }
    car.spinOffset = car.modelSpeed > car.lowSpeed ? car.spinOffset * 7 / 8 : car.spinOffset / 2;
    const int32_t limit = car.sideSlipScale / 16;
    if (car.spinOffset > limit) {
        car.spinOffset = (3 * car.spinOffset + limit) / 4;
    } else if (car.spinOffset < -limit) {
        car.spinOffset = (3 * car.spinOffset - limit) / 4;
    }
}

}  // namespace

int32_t steerRate(const Car& car, KeyMask keys) {
    if ((keys & kKeyBrake) != 0) {
        return 32;
    }
    if (!detail::isPlayerCar(car)) {
        return std::abs(car.slideAngle) > 32 ? 16 : 8;
    }
    // A player car steers faster uphill and slower downhill.
    const int32_t a = detail::segmentAt(car, car.currentSegment).pitch;
    const int32_t slope = a >= 1024 ? 2048 - a : a;
    if (slope < 20) {
        return 8;
    }
    const int32_t v = std::min(slope, 50);
    return a >= 1024 ? math::mapRange(8, 16, 20, v, 50) : math::mapRange(8, 4, 20, v, 50);
}

void updateSteering(Car& car, KeyMask keys, const RaceView& race) {
    if (car.spinning != 0) {
        return;
    }
    const bool local = isLocalPlayerCar(car, race);
    if (local && car.finished != 0) {
        car.steerSpeed = car.baseSteerSpeed;
    }
    const int32_t rate = steerRate(car, keys);
    const int32_t before = car.steering;
    const bool driving = local && car.finished == 0;
    if (!driving) {
        steerByKeys(car, keys, rate, true);
    } else if (race.settings.controlScheme == 1) {
        car.steering = std::max(-kFullLock, std::min(car.tiltInput, kFullLock));
        if (car.speed < car.lowSpeed && std::abs(car.steering) == kFullLock) {
            car.steering = car.steering > 0 ? kFullLock - 1 : 1 - kFullLock;
        }
    } else if (race.settings.controlScheme == 2) {
        steerByKeys(car, keys, rate, false);
    }
    // Other control schemes leave the wheel where it is.
    if (driving && std::abs(car.steering) > kHeldLock) {
        if (isDrifting(car)) {
            car.fullLockTicks = 0;
        } else if (car.fullLockTicks < kLockTicksMax) {
            ++car.fullLockTicks;
        }
    } else {
        car.fullLockTicks = 0;
    }
    car.smoothedSteering = (car.smoothedSteering * 15 + car.steering) >> 4;
    car.steeringDelta = before - car.steering;
}

void updateSpin(Car& car, KeyMask& keys, const RaceView& race) {
    if (car.spinning != 0) {
        car.spinRate += 3 * car.spinDirection;
        car.spinOffset += car.spinRate;
        keys = kKeyBrake;
        int32_t d = std::abs(car.slideAngle - car.spinOffset);
        const int32_t turns = d >> 11;
        while (d > 2048) {
            d -= 2048;
        }
        if (car.modelSpeed < kSpinEndSpeed && d < (turns + 2) * 150) {
            car.slideAngle = car.spinOffset = car.spinRate = 0;
            car.counterSteerCount = car.driftExitCount = car.driftTicks = 0;
            car.spinning = 0;
            car.flags &= ~kCarDrifting;
        }
        return;
    }
    if ((car.flags & kCarInAir) != 0) {
        return;
    }
    const int32_t driftSpeed = car.lowSpeed * 105 / 100;
    if ((keys & kKeyBrake) != 0 && std::abs(car.steering) > kDriftSteer && car.modelSpeed > driftSpeed) {
        // A drift starts, or starts again.
        car.flags |= kCarDrifting;
        car.counterSteerCount /= 2;
        car.spinDirection = car.steering < 1 ? 1 : -1;
        car.driftExitCount = 0;
        car.driftStartSpeed = car.modelSpeed;
    } else if (isDrifting(car)) {
        if (car.modelSpeed < driftSpeed || car.driftStartSpeed - car.modelSpeed >= kDriftSpeedLoss) {
            endDrift(car);
            return;
        }
        countDriftTick(car, race);
    } else {
        car.driftTicks = car.driftExitCount = 0;
    }
    decaySpin(car);
}

void updateAutoSlide(Car& car, const RaceView& race) {
    car.autoSlideAngle = 0;
    if (race.settings.assistSlide != 0) {
        return;
    }
    const int32_t left = car.cornerZones[0], right = car.cornerZones[1];
    if (isMiddle(left) && isMiddle(right)) {
        car.autoSlideArmed = 1;
        return;
    }
    if (isOuterStrip(left) && left == right) {
        car.autoSlideArmed = 0;
        return;
    }
    if (car.autoSlideArmed == 0 || car.modelSpeed < car.lowSpeed || car.spinRate != 0 || isDrifting(car)) {
        return;
    }
    // One front corner has left the road: the car slides toward it.
    if (isOuterStrip(left) && left != right) {
        car.autoSlideAngle = kAutoSlideAngle;
        car.spinRate = -base::raceRandomRange(21, 42);
        car.spinDirection = -1;
    } else if (isOuterStrip(right) && right != left) {
        car.autoSlideAngle = -kAutoSlideAngle;
        car.spinRate = base::raceRandomRange(21, 42);
        car.spinDirection = 1;
    } else {
        return;
    }
    car.flags |= kCarDrifting;
    car.autoSlideArmed = 0;
}

}  // namespace sim
