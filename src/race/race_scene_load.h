#pragma once
// The race world's load, after the race script: the track's scene entry,
// the track path with its collision data and the race's cars, the scene's
// objects with the props the cars hit, the checkpoints, the weather and the
// tyre smoke, the sky and flares (whose sky the start commands may have
// chosen), the race car models and the countdown.

#include <cstdint>

namespace race {

class RaceSession;

// 0, or a negative result: race/race_cars.h's kFieldNoMemory when memory
// ran short, any other a scene that cannot be raced. What was made stays
// in the session for unloadRaceSession.
int32_t loadRaceScene(RaceSession& session, int32_t track);
// The track path of the track, its race values and cars, and the minimap.
int32_t createTrackPath(RaceSession& session, int32_t track);

}  // namespace race
