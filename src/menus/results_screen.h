#pragma once
// The screens that follow a race. The results of a single or career race
// book the race (menus/trophies.h) on entry and then show it over the
// still-running race, offering by race mode a restart, the replay and the
// way back to the menus, or only a tap to go on with a completed career
// event. The end of a two-player race is still a stand-in, left by a tap.
// Null when one cannot be allocated.

#include <cstdint>

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// The labels of the results' items, which are also their commands.
constexpr int32_t kResultsContinue = 457;  // the tap anywhere, when there are no items
constexpr int32_t kResultsRestart = 458;
constexpr int32_t kResultsReplay = 459;
constexpr int32_t kResultsBack = 460;

// bestLapTicks: the player's best lap in race ticks (15 a second), 0 none;
// finishPosition: 1 = first.
core::GameState* createRaceResultsScreen(core::GameApp& app, int32_t bestLapTicks, int32_t finishPosition);
core::GameState* createNetworkRaceEndScreen(core::GameApp& app);
// Whether the state is the results of a single or career race.
bool isRaceResultsScreen(const core::GameState* state);

}  // namespace menus
