#pragma once
// The screens that follow a race: the results of a single or career race
// and the end of a two-player race. Until they are built, each is a screen
// that a tap leaves for the menus. Null when one cannot be allocated.

#include <cstdint>

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// bestLapTime in ticks; position 1 = first.
core::GameState* createRaceResultsScreen(core::GameApp& app, int32_t bestLapTime, int32_t position);
core::GameState* createNetworkRaceEndScreen(core::GameApp& app);

}  // namespace menus
