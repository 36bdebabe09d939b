#include "sim/race_step.h"

#include <algorithm>
#include <utility>

#include "math/fixed_q15.h"
#include "sim/car_step.h"
#include "sim/collisions.h"
#include "sim/driving_model.h"
#include "sim/track_props.h"

namespace sim {
namespace {

constexpr int32_t kRestingSpeed = 5;  // a finished opponent at or below it is left alone
constexpr int32_t kDistancePerSegment = 4096;

bool isPlayerFlagged(const Car& car) {
    return (car.flags & kCarLocalPlayer) != 0;
}

// A finished opponent that has slowed to a stop takes no further part.
bool isAtRest(const Car& car) {
    return car.finished != 0 && !isPlayerFlagged(car) && car.modelSpeed <= kRestingSpeed;
}

// Whether car a lies ahead of the player's car along the player's heading,
// in 32-bit arithmetic as the race has always computed it.
bool isAheadOfPlayer(const Car& a, const Car* player) {
    if (player == nullptr) {
        return false;
    }
    if (&a == player) {
        return true;
    }
    const SimVec3 d = math::subtract(a.position, player->position);
    const SimVec3 f = player->getForwardAxis();
    const int32_t along =
        math::wrapAdd(math::wrapAdd(math::wrapMul(d.x, f.x), math::wrapMul(d.y, f.y)), math::wrapMul(d.z, f.z));
    return along > 0;
}

// The distance a car has covered: 4096 a segment from the start line, one
// lap less while it has not crossed the line yet. Kept as it was while the
// car is in a crash or off the main route.
void updateRaceDistance(Car& car, int32_t mainCount) {
    if (car.crashFrame != -1 || car.currentSegment >= mainCount || car.previousSegment >= mainCount) {
        return;
    }
    const int32_t lap = math::wrapMul(mainCount, kDistancePerSegment);
    int32_t distance = math::wrapAdd(math::wrapMul(car.previousSegment, kDistancePerSegment), car.segmentFraction);
    distance = math::wrapAdd(distance, math::wrapMul(car.lapsCompleted, lap));
    car.raceDistance = car.lapQuarter < 0 ? math::wrapSub(distance, lap) : distance;
}

}  // namespace

CountdownEvent advanceCountdown(RaceView& race) {
    if (race.countdownTicks <= 0 || --race.countdownTicks != 0) {
        return CountdownEvent::None;
    }
    if (race.countdownStep < kCountdownLastStep) {
        ++race.countdownStep;
        race.countdownTicks = kCountdownStepTicks;
        return CountdownEvent::NextStep;
    }
    for (int32_t i = 0; i < race.carCount; ++i) {
        if (Car* car = race.cars[i]) {
            car->raceTime = car->lapTime = 0;
            if (car->gearProgress != 0) {
                car->gearProgress = car->gears[1].length / 4;
            }
        }
    }
    race.countdownTicks = -1;
    return CountdownEvent::Started;
}

StuckCheck driveComputerCar(Car& car, RaceView& race) {
    if ((car.flags & kCarLeaving) != 0) {
        car.flags |= kCarNotRacing;
        return StuckCheck::kMoving;
    }
    if (isAtRest(car)) {
        return StuckCheck::kMoving;
    }
    return driveOpponent(car, race);
}

void collideField(RaceView& race, bool playerPairsOnly) {
    const int32_t n = race.carCount;
    for (int32_t i = 0; i < n; ++i) {
        if (race.cars[i] != nullptr && race.cars[i]->isRacingOnGround()) {
            rollContactRecord(*race.cars[i]);
        }
    }
    Car* player = playerCarOf(race);
    if (playerPairsOnly) {
        for (int32_t i = 0; i < n && player != nullptr; ++i) {
            Car* other = race.cars[i];
            if (other != nullptr && other != player && other->isRacingOnGround()) {
                collideCars(*player, *other, false, race);
            }
        }
    } else {
        for (int32_t a = 0; a < n; ++a) {
            Car* first = race.cars[a];
            if (first == nullptr || !first->isRacingOnGround()) {
                continue;
            }
            const bool ahead = isAheadOfPlayer(*first, player);
            for (int32_t b = a + 1; b < n; ++b) {
                if (race.cars[b] != nullptr && race.cars[b]->isRacingOnGround()) {
                    collideCars(*first, *race.cars[b], ahead, race);
                }
            }
        }
    }
    if (race.path != nullptr) {
        updateTrackObjects(*race.path, race);
    }
}

void endComputerStep(Car& car, RaceView& race) {
    if ((car.flags & kCarLeaving) != 0) {
        car.flags |= kCarNotRacing;
        return;
    }
    if ((car.flags & kCarNotRacing) != 0 || isAtRest(car)) {
        return;
    }
    updateCarBonuses(car, race);
    if (!isPlayerFlagged(car)) {
        // A drift is banked once it has ended; the other bonuses at once.
        if (car.slideAngle == 0) {
            car.score += car.driftScore;
            car.driftScore = 0;
        }
        car.score += car.speedBonus + car.overtakeBonus + car.lapRecordBonus;
        car.speedBonus = car.overtakeBonus = car.lapRecordBonus = 0;
        car.score = std::max(car.score, 0);
    }
    finishCarStep(car, race);
}

void computeStandings(RaceView& race, std::array<int32_t, kMaxRaceCars>& order) {
    struct Entry {
        int32_t key = 0;
        bool finished = false;
        int32_t distance = 0;
        int32_t index = 0;
    };
    std::array<Entry, kMaxRaceCars> entries{};
    const int32_t mainCount = race.path != nullptr ? race.path->route.mainCount : 0;
    int32_t n = 0;
    for (int32_t k = 0; k < std::min(race.carCount, kMaxRaceCars); ++k) {
        Car* car = race.cars[k];
        if (car == nullptr) {
            continue;
        }
        if (car->finished == 0) {
            updateRaceDistance(*car, mainCount);
        }
        Entry& e = entries[static_cast<size_t>(n++)];
        e.finished = car->finished != 0;
        e.key = e.finished ? car->raceTime : car->raceDistance;
        e.distance = car->raceDistance;
        e.index = k;
    }
    // Passes of neighbour swaps until none is needed: equal keys keep
    // car-index order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t k = 0; k + 1 < n; ++k) {
            Entry& e = entries[static_cast<size_t>(k)];
            Entry& next = entries[static_cast<size_t>(k + 1)];
            // mended: cars finished on one tick (the field is finished with
            // the player) have one time; the distance each had then ranks
            // them, so the order at the finish stands.
            const bool laterFinish = next.key < e.key || (next.key == e.key && next.distance > e.distance);
            const bool behind = (e.finished && next.finished && laterFinish) ||
                                (!e.finished && !next.finished && next.key > e.key) || (!e.finished && next.finished);
            if (behind) {
                std::swap(e, next);
                swapped = true;
            }
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        const Entry& e = entries[static_cast<size_t>(k)];
        race.cars[e.index]->racePosition = k + 1;
        order[static_cast<size_t>(k)] = e.index;
    }
}

}  // namespace sim
