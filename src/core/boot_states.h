#pragma once
// The states that boot the game.

#include "core/game_state.h"

namespace core {

// The first state of the game.
class SplashState final : public GameState {
public:
    using GameState::GameState;
    void update() override;
};

}  // namespace core
