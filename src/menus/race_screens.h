#pragma once
// The screens the race opens over itself, as stand-ins until the menus
// build them: the assistance overlay and the settings screen. Each is
// closed by a tap; the overlay also closes when the tutorial hints ask it
// to, and applies the assistance preset and starts the track's music as it
// goes. Null when one cannot be allocated.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

core::GameState* createRaceStartState(core::GameApp& app);
core::GameState* createSettingsScreen(core::GameApp& app);

}  // namespace menus
