#pragma once
// The extras: the two help texts and the credits, under the main tab bar.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Null when the screen cannot be allocated.
core::GameState* createExtrasMenu(core::GameApp& app);

}  // namespace menus
