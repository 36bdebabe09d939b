#pragma once
// The assistance overlay the race opens over itself, as a stand-in until
// the menus build it. A tap closes it; it also closes when the tutorial
// hints ask it to, and applies the assistance preset and starts the track's
// music as it goes. Null when it cannot be allocated.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

core::GameState* createRaceStartState(core::GameApp& app);

}  // namespace menus
