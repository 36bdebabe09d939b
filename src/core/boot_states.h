#pragma once
// The states that carry the game from its start to the title screen: the
// splash with its logo and intro page, the one-update hand-over to the boot
// loading state, and the title screen that waits for a tap.

#include <cstdint>

#include "core/game_state.h"

namespace core {

// The first state: creates and loads the career (which reads "data.sav"),
// applies the saved layout, loads the language pack and shows the logo for
// 300 updates and the intro page for 200; the 501st update hands over.
class SplashState final : public GameState {
public:
    static constexpr int32_t kLogoUpdates = 300;
    static constexpr int32_t kIntroUpdates = 200;

    using GameState::GameState;
    // 0, or -1 when the language pack did not load (the splash goes on
    // without texts).
    int32_t enter() override;
    void leave() override;
    void update() override;
    void draw() override;

    int32_t splashTicks = 0;  // updates counted in the current phase
    int32_t splashPhase = 0;  // 0 logo, 1 intro page
};

// Stands for one update between the splash and the boot loading state.
class BootHandoffState final : public GameState {
public:
    using GameState::GameState;
    void update() override;
};

// Shows the title picture and a blinking prompt until a tap.
class TitleScreen final : public GameState {
public:
    // Loads the title picture and forgets the taps that ended the screen before.
    explicit TitleScreen(GameApp& app);
    // Frees the title picture.
    ~TitleScreen() override;

    bool isKind(int32_t kind) const override { return kind == kKindMenuScreen; }
    void update() override;
    void draw() override;
};

}  // namespace core
