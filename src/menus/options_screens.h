#pragma once
// The options hub (main tab "options") and the screens it opens: the
// volumes, the race options and the settings with their second page. Each
// is null when it cannot be allocated. Over a race the hub shows a short
// list without tabs.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

core::GameState* createOptionsScreen(core::GameApp& app);
core::GameState* createVolumeScreen(core::GameApp& app);
core::GameState* createRaceOptionsScreen(core::GameApp& app);
core::GameState* createSettingsScreen(core::GameApp& app);
core::GameState* createSettingsPage2Screen(core::GameApp& app);

}  // namespace menus
