#pragma once
// The base of the stand-ins for the screens the menus have not built yet:
// a state of a given kind that does nothing by itself and takes no tap from
// the touch that opened it.

#include <cstdint>

#include "core/game_state.h"
#include "core/input.h"

namespace menus {

class StandInScreen : public core::GameState {
public:
    StandInScreen(core::GameApp& app, int32_t kind) : GameState(app), kind(kind) {}
    bool isKind(int32_t k) const override { return k == kind; }
    int32_t enter() override {
        core::stylus().touchCount = 0;
        return 0;
    }
    void update() override {}

private:
    int32_t kind;
};

}  // namespace menus
