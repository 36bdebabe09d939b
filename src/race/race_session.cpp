// Stand-ins until the race session is built: the race loads nothing.

#include "race/race_session.h"

namespace race {

void pickOpponentCars(RaceSession&) {}

int32_t loadRaceScript(RaceSession&, int32_t) {
    return 0;
}

int32_t loadRaceScene(RaceSession&, int32_t) {
    return 0;
}

void unloadRaceSession(RaceSession&) {}
void broadcastPause(RaceSession&, bool) {}
void requestPause(RaceSession&, bool) {}

}  // namespace race
