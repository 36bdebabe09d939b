// Laps by quarters of the main route, and the per-tick score bookkeeping.

#include <algorithm>

#include "sim/car_step.h"
#include "sim/internal/car_maths.h"

namespace sim {
namespace {

constexpr int32_t kLapRecordBonus = 1000;
constexpr int32_t kSpeedBonus = 500;
constexpr int32_t kSpeedBonusTicks = 75;
constexpr int32_t kSpeedBonusRearm = 118;  // below this model speed the next speed bonus is armed
constexpr int32_t kOvertakeBonus = 500;
constexpr int32_t kDriftScore = 13;
constexpr uint32_t kAnyWall = 0x300F;

// The chime of laps and bonuses, for player cars while racing.
void chime(const Car& car, RaceView& race) {
    if (detail::isPlayerCar(car) && race.phase == 0) {
        race.sounds.request(0, false);
    }
}

int64_t milliseconds(int32_t ticks) {
    return static_cast<int64_t>(ticks) * 1000 / 15;
}

void completeLap(Car& car, RaceView& race) {
    car.lastLapTime = car.lapTime;
    // kept: an equal time is no record.
    const bool record = car.bestLapTime == 0 || milliseconds(car.lapTime) < milliseconds(car.bestLapTime);
    if (record && car.finished == 0) {
        car.bestLapTime = car.lapTime;
        car.lapRecordBonus += kLapRecordBonus;
        chime(car, race);
    }
    car.lapTime = 0;
    ++car.lapsCompleted;
    car.ai.lapWords = {};
    if (car.racePosition == 1) {
        ++car.lapsLed;
    }
}

}  // namespace

void updateLapProgress(Car& car, RaceView& race) {
    const TrackRoute* route = car.route;
    // mended: an empty route has no quarters to divide into.
    if (route == nullptr || route->mainCount <= 0) {
        return;
    }
    int32_t i = car.previousSegment;
    if (i >= route->mainCount && i < route->segmentCount) {
        const int32_t first = route->segments[i].branchFirst;
        i = route->segments[first].link + (i - first);
    }
    const int32_t q = std::max(0, std::min(static_cast<int32_t>(static_cast<int64_t>(i) * 4 / route->mainCount), 3));
    const int32_t was = car.currentQuarter;
    car.currentQuarter = q;
    if (car.lapQuarter == -1) {
        // Armed again once the car crosses the line forward.
        if (q == 0 && was == 3) {
            car.lapQuarter = q;
        }
    } else if (q == 3) {
        car.lapQuarter = car.lapQuarter == 0 ? -1 : 3;  // back over the line: the lap is void
    } else if (q == 0 && car.lapQuarter == 3) {
        completeLap(car, race);
        car.lapQuarter = q;
    } else {
        car.lapQuarter = q;
    }
}

void updateCarBonuses(Car& car, RaceView& race) {
    if (car.finished != 0) {
        return;
    }
    if (detail::isDrifting(car)) {
        car.driftScore += kDriftScore;
    }
    if (car.modelSpeed < kSpeedBonusRearm) {
        car.speedBonusArmed = 1;
    }
    if (car.speedBonusArmed != 0 && car.modelSpeed > (race.settings.topSpeedCap * car.topSpeed / 100) * 90 / 100) {
        if (++car.speedBonusTicks == kSpeedBonusTicks) {
            car.speedBonusArmed = 0;
            car.speedBonus += kSpeedBonus;
            car.speedBonusTicks = 0;
            chime(car, race);
        }
    }
    const int32_t lastPlace = race.path != nullptr ? race.path->carCount - 1 : 0;
    const int32_t p = car.racePosition;
    if (p != -1 && p < car.bestPosition && p <= lastPlace) {
        if (detail::isPlayerCar(car)) {
            chime(car, race);
        } else {
            ++car.overtakes;
        }
        car.overtakeBonus += (car.bestPosition - p) * kOvertakeBonus;
        car.bestPosition = p;
    }
    if ((car.contactFlags & kAnyWall) != 0) {
        ++car.wallTicks;
    }
}

}  // namespace sim
