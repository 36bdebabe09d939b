#pragma once
// The in-race state, as the loading state starts it.

#include <cstdint>

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace race {

// The race state for the loaded race; null when it cannot be allocated.
core::GameState* createRaceState(core::GameApp& app, int32_t kind);

}  // namespace race
