#pragma once
// The screens that follow a race: the results of a single or career race
// and the end of a two-player race. Until they are built, the results show
// the standings and offer a restart, the replay and the way back to the
// menus; the end of a two-player race is left by a tap. Null when one
// cannot be allocated.

#include <cstdint>

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// The labels of the results' choices.
constexpr int32_t kResultsRestart = 458;
constexpr int32_t kResultsReplay = 459;
constexpr int32_t kResultsBack = 460;

// bestLapTime in ticks; position 1 = first.
core::GameState* createRaceResultsScreen(core::GameApp& app, int32_t bestLapTime, int32_t position);
core::GameState* createNetworkRaceEndScreen(core::GameApp& app);
// The middle of the choice labelled textId when the state is the results
// screen; false otherwise.
bool resultsChoicePoint(const core::GameState* state, int32_t textId, int32_t& x, int32_t& y);

}  // namespace menus
