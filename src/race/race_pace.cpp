/*
 * Sorts the race into lap sections from the player's progress and moves the opponents' pace states
 * to match. updateLapSection first relaxes states that no longer suit a car's place or gap, then
 * restarts or checks a timer, and when it runs out has promote hand state 0 or 1 to one car near
 * the player. The section, the timer and the reference place are kept in the session from tick to
 * tick.
 */
#include "race/race_pace.h"

#include <cstdint>

#include "core/game_app.h"
#include "race/race_session.h"

namespace race {
namespace {

using sim::Car;

constexpr int32_t kBehindNearGap = 4000;
constexpr int32_t kAheadNearGap = 1500;
constexpr int32_t kRaceSectionMs = 2500;
constexpr int32_t kLastLapSectionMs = 1500;

int32_t raceClockMs(const RaceSession& session) {
    // The first car in the list serves as the race clock; an empty first slot gives 0.
    const Car* first = session.carList[0];
    return first != nullptr ? raceMilliseconds(first->raceTime) : 0;
}

int32_t sectionOf(const RaceSession& session, const Car& player) {
    const int32_t main = session.track->route.mainCount;
    // With 300 main segments and 3 laps, section 0 lasts to segment 100 of the first lap, and
    // section 2 starts past segment 150 once 2 laps are completed.
    if (player.lapsCompleted == 0 && (player.currentSegment <= main / 3 || player.lapQuarter == -1)) {
        return 0;
    }
    if (player.lapsCompleted >= session.track->lapCount - 1 && player.currentSegment > main / 2) {
        return 2;
    }
    return 1;
}

// Every opponent but the player's car: `visit` with the car.
template <typename Visit>
void forEachOpponent(RaceSession& session, const Car& player, Visit visit) {
    for (int32_t i = 0; i < session.carCount; ++i) {
        Car* car = session.carList[static_cast<size_t>(i)];
        if (car != nullptr && car != &player) {
            visit(*car);
        }
    }
}

// The car at a place, searched among the first kMaxCars places only.
Car* carAtPlace(RaceSession& session, int32_t place) {
    if (place < 1 || place > kMaxCars) {
        return nullptr;
    }
    for (int32_t i = 0; i < session.carCount; ++i) {
        Car* car = session.carList[static_cast<size_t>(i)];
        if (car != nullptr && car->racePosition == place) {
            return car;
        }
    }
    return nullptr;
}

// From the place next to the player's, one place further each time a car
// already holds the state; the first other car takes it.
void promote(RaceSession& session, int32_t step, int32_t state) {
    const Car* player = playerCar(session);
    if (player == nullptr) {
        return;
    }
    // Ends because carAtPlace returns null outside places 1 to kMaxCars, so step must not be 0.
    // With the player fourth, step -1 and the third car already in the state, the second takes it.
    for (int32_t place = player->racePosition + step;; place += step) {
        Car* car = carAtPlace(session, place);
        if (car == nullptr) {
            return;
        }
        if (car->ai.paceState != state) {
            car->ai.paceState = state;
            return;
        }
    }
}

}  // namespace

void updateLapSection(RaceSession& session) {
    Car* player = playerCar(session);
    if (player == nullptr || !session.track) {
        return;
    }
    const int32_t section = sectionOf(session, *player);
    if (section != session.lapSection) {
        // -1 marks the timer as unset, so the section's wait starts from its own first tick.
        session.paceTimerMs = -1;
    }
    session.lapSection = section;
    const int32_t place = player->racePosition;
    if (section != 0) {
        forEachOpponent(session, *player, [&](Car& car) {
            int32_t& state = car.ai.paceState;
            // State 0 is kept only by a car ahead with enough gap, state 1 only by one behind.
            // State 3, given to all opponents in section 0, ends here.
            if ((state == 0 && (car.racePosition > place || car.ai.playerGap < kBehindNearGap)) ||
                (state == 1 && (car.racePosition < place || car.ai.playerGap < kAheadNearGap)) || state == 3) {
                state = 2;
            }
        });
    }
    const int32_t clock = raceClockMs(session);
    if (section == 0) {
        session.paceReferencePosition = place;
        session.paceTimerMs = clock;
        forEachOpponent(session, *player, [](Car& car) { car.ai.paceState = 3; });
        return;
    }
    if (session.paceTimerMs < 0) {
        session.paceTimerMs = clock;
        session.paceReferencePosition = place;
        return;
    }
    if (section == 1) {
        if (clock - session.paceTimerMs > kRaceSectionMs) {
            // A place gained since the reference, or the lead, promotes behind; holding or losing
            // a place promotes ahead. From a reference of 4, place 3 is a gain and place 4 is not.
            if (place < session.paceReferencePosition || place == 1) {
                promoteCarBehind(session);
            } else {
                promoteCarAhead(session);
            }
            session.paceReferencePosition = place;
            session.paceTimerMs = clock;
        }
        return;
    }
    if (clock - session.paceTimerMs > kLastLapSectionMs) {
        // The timer is not reset: from here this repeats every tick.
        forEachOpponent(session, *player, [](Car& car) { car.ai.paceState = 2; });
        // All opponents have just been set to 2, so the car directly ahead takes state 0; a
        // leading player has none ahead and nothing changes.
        if (session.carCount >= 3) {
            promoteCarAhead(session);
        }
    }
}

void promoteCarBehind(RaceSession& session) {
    promote(session, 1, 1);
}

void promoteCarAhead(RaceSession& session) {
    promote(session, -1, 0);
}

}  // namespace race
