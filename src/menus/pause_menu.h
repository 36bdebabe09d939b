#pragma once
// The in-race pause menu, pushed when the window loses the focus mid-race.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Null when it cannot be allocated (the stack then shows its fallback).
core::GameState* createPauseMenuScreen(core::GameApp& app);

}  // namespace menus
