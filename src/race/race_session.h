#pragma once
// The race under way, as the application core sees it.

#include <cstdint>

#include "base/alloc_hooks.h"

namespace race {

struct SmokeParticles;

class RaceSession : public base::HookAllocated {
public:
    int32_t phase = 0;           // 0 while the race runs, above 0 once past racing
    int32_t countdownTicks = 0;  // above 0 while the start countdown runs
    int32_t lightX = 32768;      // the scene's light direction, Q15
    int32_t lightY = 0;
    SmokeParticles* smoke = nullptr;  // the race's tyre smoke; not owned by the session yet
};

// Draws the opponents of every grid slot after the fixed ones.
void pickOpponentCars(RaceSession& session);
// The track's race script and scene; negative on failure.
int32_t loadRaceScript(RaceSession& session, int32_t track);
int32_t loadRaceScene(RaceSession& session, int32_t track);
// Deletes everything the race loaded; the caller frees the session.
void unloadRaceSession(RaceSession& session);
// The host sends the pause message to every player; a client to the host.
void broadcastPause(RaceSession& session, bool paused);
void requestPause(RaceSession& session, bool paused);

}  // namespace race
