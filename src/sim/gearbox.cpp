// The gearbox half of the driving model: what adds and takes gear
// progress, the gear changes, and the speeds that follow from a gear.

#include <algorithm>
#include <cassert>

#include "sim/driver_tables.h"
#include "sim/driving_model.h"
#include "sim/internal/car_maths.h"

namespace sim {
namespace {

using detail::isPlayerCar;

constexpr int32_t kThrottleGain = 273;  // x 15 = 4095: a second of throttle crosses a gear of file length 100
constexpr int32_t kSlipstreamGain = 286;
constexpr int32_t kBoostGain = 136;
// Equal to what brakeLimit gives at standstill with no reduction, so a spinning car brakes at that
// pressure whatever its speed or the ground.
constexpr int32_t kBrakeCeiling = 48;
constexpr int32_t kSpinningDriftDrag = 324;
constexpr uint32_t kRoadMiddle = 0x200;  // ground kinds of contactFlags, from the track contact step
constexpr uint32_t kRoadEdge = 0x400;
constexpr uint32_t kVerge = 0x800;
constexpr uint32_t kWall = 0x1000;

// The weather makes the road slippery, unless the assist preset is one of
// the two that ignore it.
bool weatherBites(const RaceView& race) {
    return race.fieldDense && race.settings.assistPreset != 5 && race.settings.assistPreset != 2;
}

int32_t surfaceOf(const Car& car) {
    return detail::segmentAt(car, car.currentSegment).surface;
}

// Entry 0 is read as the lower neighbour of gear 1, so car.gear must be at least 1 wherever gear -
// 1 is looked up.
const CarGear& gearAt(const Car& car, int32_t i) {
    return car.gears[static_cast<size_t>(i)];
}

// How far through its gear the car is, 0..4096, in single precision as the
// engine always measured it. bounded: progress outside the gear reads its
// ends.
size_t gearFraction(const Car& car) {
    const int32_t length = gearAt(car, car.gear).length;
    assert(length != 0);
    const int32_t i = static_cast<int32_t>(static_cast<float>(car.gearProgress) / static_cast<float>(length) * 4096.0f);
    // 4096 itself is a possible index, so the easing table needs 4097 entries. Progress 512 in a
    // gear of length 2048 reads entry 1024.
    return static_cast<size_t>(std::max(0, std::min(i, 4096)));
}

void updateEngineRpm(Car& car, const RaceView& race) {
    const CarGear& here = gearAt(car, car.gear);
    if (car.shiftDelay != 0) {
        const CarGear& below = gearAt(car, car.gear - 1);
        // An upshift sets shiftDelay to shiftTime + 4, so the engine starts at the old gear's top
        // and falls evenly to the new gear's bottom as applyCoasting counts down. With 8000 above
        // 5000 and shiftTime 6, a delay of 10 gives 8000 and a delay of 5 gives 6500.
        car.engineRpm = here.rpmBottom + (below.rpmTop - here.rpmBottom) * car.shiftDelay / (car.shiftTime + 4);
        return;
    }
    car.engineRpm =
        here.rpmBottom + easingTablesOf(race).easeOut[gearFraction(car)] * (here.rpmTop - here.rpmBottom) / 4096;
}

}  // namespace

int32_t brakeLimit(const Car& car, const RaceView& race) {
    // The cap at 300 makes kmh at most 253 and p at most 84, so 100 - p stays positive.
    const int32_t kmh = std::min(car.modelSpeed, 300) * 135 / 160;
    const int32_t p = kmh * 100 / 300;
    int32_t pct = 100;
    // Slippery weather replaces the verge reduction; the two are not multiplied.
    if (weatherBites(race)) {
        pct = 80;
    } else if ((car.contactFlags & kVerge) != 0) {
        switch (surfaceOf(car)) {
            case 4:
                pct = 60;
                break;
            case 1:
                pct = 70;
                break;
            case 3:
                pct = 40;
                break;
            default:
                break;
        }
    }
    const int32_t limit = (pct * (100 - p) / 100) * 24 / 100 + 24;
    // Rounded down to a multiple of 4, the step in which applyBrakes builds pressure. At model
    // speed 160 on plain road p is 45, the limit comes to 37 and 36 is returned.
    return limit / 4 * 4;
}

int32_t slideLimit(const Car& car, const RaceView& race) {
    int32_t pct = 100;
    if (weatherBites(race)) {
        pct = 85;
    } else if ((car.contactFlags & kVerge) != 0) {
        const int32_t surface = surfaceOf(car);
        pct = surface == 4 || surface == 3 ? 60 : (surface == 1 ? 70 : 100);
    }
    // Each division truncates, so the order matters: 60 percent with the slide assist becomes 84
    // percent of slideLimitBase.
    return (pct * (race.settings.assistSlide != 0 ? 140 : 100) / 100) * car.slideLimitBase / 100;
}

void applyBrakes(Car& car, KeyMask keys, const RaceView& race) {
    const DrivingSettings& settings = race.settings;
    car.brakePercent = settings.assistBrake != 0 ? 120 : 80;
    if (settings.brakeScaleOption != 0) {
        car.brakePercent = car.brakeScale * car.brakePercent / 100;
    }
    if ((keys & kKeyBrake) != 0) {
        const int32_t most = brakeLimit(car, race);
        if (car.spinning != 0) {
            // A spin skips the build-up; the pressure may then exceed the current limit, and v
            // below exceeds what a full normal brake gives.
            car.brakeBuild = kBrakeCeiling;
        } else if (car.brakeBuild < most) {
            car.brakeBuild += 4;
        }
        // Full pressure yields the whole brakePower, and a slide halves it. With brakePower 16,
        // pressure 24 of 48 gives 8, or 4 while sliding.
        const int32_t v = car.brakeBuild * car.brakePower / (car.slideAngle != 0 ? 2 * most : most);
        car.throttleState = -1;
        // The factor 256 / 15 turns a rate into progress per tick: 16 at 100 percent takes 273,
        // exactly what the throttle adds. Progress may go below zero here; updateGearbox turns
        // that into a downshift.
        car.gearProgress -= ((car.brakePercent * v / 100) * 256) / 15;
    } else {
        car.brakeBuild = car.brakeBuild > 4 ? car.brakeBuild - 4 : 0;
    }
    // Acts at full strength at once, without build-up or brakePercent, and adds to the normal
    // brake when both keys are held.
    if ((keys & kKeyExtraBrake) != 0) {
        car.throttleState = -1;
        car.gearProgress -= (car.brakePower * 256) / 15;
    }
}

void applyCoasting(Car& car, KeyMask keys) {
    // A car slower than its model (held back by a contact) loses progress.
    if (detail::isOnGround(car) && !(car.gear < 2 && car.gearProgress < 1707)) {
        const auto along = static_cast<int32_t>(detail::dot3(car.velocity, car.forwardAxis) >> 12);
        int32_t behind = along - car.modelSpeed;
        // In reverse both speeds are negative, so the sign is flipped to keep "too slow" below
        // zero: along -80 against a model of -100 gives 20, then -20.
        if ((car.flags & kCarReversing) != 0) {
            behind = -behind;
        }
        if (behind < -10) {
            car.gearProgress -= (car.brakePower * 512) / 15;
        }
    }
    // The shift delay runs down here, one per call. Returning early spares a shifting car the
    // coasting drag and the slope, but not the loss for being held back above.
    if (car.shiftDelay != 0) {
        --car.shiftDelay;
        return;
    }
    if ((keys & (kKeyThrottle | kKeyBrake | kKeyReverse)) == 0) {
        if (car.gearProgress >= 0 && car.gear >= 1) {
            // The two halvings combine, so a spinning car in first gear coasts with a quarter of
            // the drag.
            int32_t drag = car.coastDrag;
            if (car.spinRate != 0) {
                drag /= 2;
            }
            if (car.gear == 1) {
                drag /= 2;
            }
            car.gearProgress -= (drag * 256) / 15;
        }
        car.throttleState = 0;
    } else if (car.slopeStep < 0) {
        car.gearProgress -= (car.slopeStep * 4) / 15;  // downhill adds progress
    }
}

void applySurfaceDrag(Car& car) {
    const int32_t share = isPlayerCar(car) ? 1 : 2;
    car.surfaceDrag = 0;
    if (car.shiftDelay == 0) {
        if ((car.contactFlags & kRoadMiddle) == 0) {
            // The drag values are held for the kinds wall, verge, edge.
            const uint32_t f = car.contactFlags;
            // When several kinds are touched, verge wins over wall and wall over edge; the road's
            // middle has already ruled all of them out.
            const int32_t kind = (f & kVerge) != 0 ? 1 : ((f & kWall) != 0 ? 0 : ((f & kRoadEdge) != 0 ? 2 : -1));
            if (kind >= 0 && car.speed > car.lowSpeed) {
                const int32_t drag = car.route->surfaceDragValues[static_cast<size_t>(kind)];
                car.surfaceDrag = drag;
                car.gearProgress -= ((drag * 256) / 15) / share;
            }
        }
        if (car.slideAngle != 0 && car.speed > car.lowSpeed + 10) {
            car.gearProgress -= (car.spinRate != 0 ? (car.slideBrake * 256) / 15 : (car.slideBrake * 128) / 15) / share;
        }
    }
    if (detail::isDrifting(car)) {
        // Applies even during a shift and at low speed. A player loses 324 a tick, more than the
        // 273 of plain throttle, so progress falls unless boost is held.
        car.gearProgress -= kSpinningDriftDrag / share;
    }
}

void updateGearbox(Car& car, KeyMask keys, const RaceView& race) {
    if (car.shiftDelay == 0 && (keys & kKeyThrottle) != 0) {
        // The slipstream gain replaces the normal one, while boost is added on top of either.
        car.gearProgress += isLocalPlayerCar(car, race) && car.slipstream != 0 ? kSlipstreamGain : kThrottleGain;
        if ((keys & kKeyBoost) != 0) {
            car.gearProgress += kBoostGain;
        }
        car.throttleState = 1;
        const int32_t length = gearAt(car, car.gear).length;
        // Only progress strictly above the length shifts up, and the surplus is dropped. Where
        // shifting is barred, the clamp in the other branch is needed, or bringGearIntoRange below
        // would change gear anyway.
        if (car.gear < car.topGear && (car.flags & kCarReversing) == 0 && race.countdownTicks <= 0) {
            if (car.gearProgress > length) {
                car.gearProgress = 0;
                car.shiftDelay = car.shiftTime + 4;
                ++car.gear;
                car.throttleState = 0;
                car.flags &= ~kCarEngineDriving;
            } else {
                car.flags |= kCarEngineDriving;
            }
        } else {
            // The countdown, the top gear and reverse hold the gear full.
            car.gearProgress = std::min(car.gearProgress, length);
            car.flags |= kCarEngineDriving;
        }
    } else if (car.throttleState == 1) {
        car.flags |= kCarEngineDriving;
    } else {
        car.flags &= ~kCarEngineDriving;
    }
    // A downshift enters the lower gear full and drops the shortfall: -300 in gear 3 becomes gear
    // 2 at its full length, so one large loss costs a single gear.
    if (car.gearProgress < 0) {
        if (car.gear > 1) {
            --car.gear;
            car.shiftDelay = 0;
            car.gearProgress = gearAt(car, car.gear).length;
        } else {
            car.gearProgress = 0;
        }
    }
    // Catches progress past the gear's end when the throttle branch did not run, for instance from
    // a downhill while braking. The engine speed follows last because it reads the final gear and
    // progress.
    bringGearIntoRange(car);
    updateEngineRpm(car, race);
}

void bringGearIntoRange(Car& car) {
    if (car.gearProgress > gearAt(car, car.gear).length) {
        // Unlike the throttle's upshift, this one starts no shift delay.
        ++car.gear;
        if (car.gear >= car.topGear) {
            // kept: progress that spills into the top gear fills it.
            car.gear = car.topGear;
            car.shiftDelay = 0;
            car.gearProgress = gearAt(car, car.topGear).length;
        } else {
            car.gearProgress = 0;
        }
    } else if (car.gearProgress < 0) {
        --car.gear;
        if (car.gear < 1) {
            car.gear = 1;
            // Falling out of first gear is a full stop, so the model speed is cleared along with
            // the progress.
            car.shiftDelay = car.modelSpeed = car.gearProgress = 0;
        } else {
            car.gearProgress = gearAt(car, car.gear).length;
        }
    }
}

void updateModelSpeed(Car& car, const RaceView& race) {
    const CarGear& below = gearAt(car, car.gear - 1);
    const CarGear& here = gearAt(car, car.gear);
    // Each gear spans the speeds from the lower gear's top to its own: between 100 and 160, an
    // easing value of 2048 gives 130.
    int32_t speed =
        below.topSpeed + easingTablesOf(race).easeOut[gearFraction(car)] * (here.topSpeed - below.topSpeed) / 4096;
    if (isPlayerCar(car)) {
        // The cap is a percentage of the car's own top speed: 90 with a top speed of 300 limits a
        // player to 270.
        speed = std::min(speed, race.settings.topSpeedCap * car.topSpeed / 100);
    }
    if ((car.flags & kCarReversing) != 0) {
        speed = -speed;
        // Integer division can round a slow reverse to 0; -1 keeps the sign while there is still
        // progress.
        if (speed == 0 && car.gearProgress != 0) {
            speed = -1;
        }
    }
    car.modelSpeed = speed;
}

}  // namespace sim
