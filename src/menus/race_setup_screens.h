#pragma once
// The four screens of the single-race set-up: the summary (the main tab
// "single race"), the car, the track and the race settings. Each is null
// when it cannot be allocated.

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// startAtOnce: the summary opened by a start item, which starts the race
// after showing the set-up for 72 updates.
core::GameState* createRaceSummaryScreen(core::GameApp& app, bool startAtOnce);
core::GameState* createCarSelectScreen(core::GameApp& app);
core::GameState* createTrackSelectScreen(core::GameApp& app);
core::GameState* createRaceSettingsScreen(core::GameApp& app);

}  // namespace menus
