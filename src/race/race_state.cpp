// Stand-in until the race session is built: a race state that runs nothing.

#include "race/race_state.h"

#include "core/game_app.h"
#include "core/game_state.h"

namespace race {
namespace {

class RaceState final : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindRaceState; }
    void update() override {}
};

}  // namespace

core::GameState* createRaceState(core::GameApp& app, int32_t) {
    return new RaceState(app);
}

}  // namespace race
