// Stand-in until the menus are built: a pause screen that a tap closes.

#include "menus/pause_menu.h"

#include "core/game_app.h"
#include "core/game_state.h"
#include "core/input.h"

namespace menus {
namespace {

class PauseMenuScreen final : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindPauseMenu; }
    // The touch that opened the menu is not its closing tap.
    int32_t enter() override {
        core::stylus().touchCount = 0;
        return 0;
    }
    void update() override {}
    void penUp() override { app.states.popState(); }
};

}  // namespace

core::GameState* createPauseMenuScreen(core::GameApp& app) {
    return new PauseMenuScreen(app);
}

}  // namespace menus
