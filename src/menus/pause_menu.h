#pragma once
// The pause menu over a race: restart (or watch the replay again), the
// options and the settings, the camera view, help, quit and resume. The
// restart and quit ask first; the camera item steps the player's view at
// once, without the leave delay. Pushed by the race's pause button and when
// the window loses the focus mid-race.

#include <array>
#include <cstdint>

#include "menus/menu_screen.h"

namespace menus {

class PauseMenuScreen final : public MenuScreen {
public:
    explicit PauseMenuScreen(core::GameApp& app);

    bool isKind(int32_t kind) const override { return kind == core::kKindPauseMenu; }
    // Greys the settings during a replay and the restart in a two-player race.
    int32_t enter() override;
    void update() override;
    void onCommand(int32_t region, int32_t flags) override;
    // The camera item names the player's current view.
    const char* getItemText(TextId id) override;

    int32_t restartAnswer = 0;  // the restart question's answer; quitAnswer the quit question's

protected:
    void defineItems() override;
    void updateLeaving() override;

private:
    // The player's view steps on (4..8, 3..8 in a replay); nothing without a camera.
    void stepCameraView();
    void openOver(core::GameState* screen, const char* what);
    void resumeRace();

    std::array<MenuItem, 7> itemList{};
};

// Null when the screen cannot be allocated.
core::GameState* createPauseMenuScreen(core::GameApp& app);

}  // namespace menus
