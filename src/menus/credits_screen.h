#pragma once
// The credits: language texts scrolling up for as long as the screen is
// shown, starting again from the bottom once the last has passed the top.
// A drag moves them along with the pen.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Null when the screen cannot be allocated.
core::GameState* createCreditsScreen(core::GameApp& app);

}  // namespace menus
