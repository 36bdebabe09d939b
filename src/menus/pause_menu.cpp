// Stand-in until the menus are built: a pause screen that a tap closes.

#include "menus/pause_menu.h"

#include "core/game_app.h"
#include "core/game_state.h"

namespace menus {
namespace {

class PauseMenuScreen final : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindPauseMenu; }
    void update() override {}
    void penUp() override { app.states.popState(); }
};

}  // namespace

core::GameState* createPauseMenuScreen(core::GameApp& app) {
    return new PauseMenuScreen(app);
}

}  // namespace menus
