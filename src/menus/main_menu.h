#pragma once
// The main menu: the scrolling strip with the main tab bar, the extras
// corner button and the quit button. It asks once about the tutorial.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Null when the screen cannot be allocated.
core::GameState* createMainMenu(core::GameApp& app);

}  // namespace menus
