#pragma once
// Stand-ins for the screens that are not built yet: each shows the title of
// the main tab that leads there, the main tab bar with that tab lit, and a
// back item. Null when the screen cannot be allocated.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// The career hub, or the name entry while the career has no player name.
core::GameState* createCareerScreen(core::GameApp& app);
core::GameState* createCareerHubScreen(core::GameApp& app);
core::GameState* createConnectionChoiceScreen(core::GameApp& app);

}  // namespace menus
