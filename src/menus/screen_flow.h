#pragma once
// Opening one screen from another. A screen that could not be allocated
// leaves the current one on top as it was, with a line in the debug log;
// one whose enter fails is taken off again, so that the screen below
// resumes, never left half-built on the stack.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Pushes the screen over the top one; true when it stands entered on top.
// The screen on top is left alive either way.
bool pushScreen(core::GameApp& app, core::GameState* screen, const char* what);
// Replaces the top screen. True when the top screen has gone (deleted inside
// the call, whether or not the new one could be entered): a caller that
// replaces itself must then not touch itself. False only when there is no
// new screen; the top one stays as it was.
bool replaceScreen(core::GameApp& app, core::GameState* screen, const char* what);

}  // namespace menus
