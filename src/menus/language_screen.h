#pragma once
// The language list: five languages, chosen at the very first start (then
// without tabs or back item, going on to the title) or from the options.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Null when the screen cannot be allocated.
core::GameState* createLanguageScreen(core::GameApp& app);

}  // namespace menus
