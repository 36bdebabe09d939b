#pragma once
// The race load, one small step per call so that the loading screen keeps
// drawing, and the way out of a race: back to the menus, into a restart or
// into a replay of the race just run.

#include <cstdint>

namespace core {

class GameApp;

enum RaceLoadResult : int32_t {
    kRaceLoadOk = 0,
    kRaceLoadBadStep = -1,     // the step is below 0 or above the step count
    kRaceLoadTextures = -201,  // a texture entry failed
    kRaceLoadNoMemory = -204,  // no memory for the race session
    kRaceLoadScript = -209,
    kRaceLoadScene = -210,
};

// The fixed steps before the texture pass and after it: a load keeping its
// textures has exactly this many, a full one the library's textures more.
constexpr int32_t kRaceLoadFixedSteps = 7;

// Runs the step that *step names, of a load of stepCount steps. The texture
// pass may advance *step itself, past entries that need no loading; the
// caller adds 1 after every call that leaves it below stepCount.
int32_t loadRaceStep(GameApp& app, int32_t* step, int32_t stepCount, bool keepTextures);

// Ends the race or the replay: back to the menus (restart false), or a
// restart or a replay of the race just run. 0.
int32_t leaveRace(GameApp& app, bool restart, bool replay);

}  // namespace core
