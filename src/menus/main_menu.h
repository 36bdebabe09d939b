#pragma once
// The first menu screens the boot reaches: the main menu, and the language
// screen of a first start.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Null when the screen cannot be allocated (the stack then shows its fallback).
core::GameState* createMainMenu(core::GameApp& app);
core::GameState* createLanguageScreen(core::GameApp& app);

}  // namespace menus
