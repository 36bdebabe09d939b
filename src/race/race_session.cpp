// Stand-ins until the race session is built.

#include "race/race_session.h"

namespace race {

void unloadRaceSession(RaceSession&) {}
void broadcastPause(RaceSession&, bool) {}
void requestPause(RaceSession&, bool) {}

}  // namespace race
