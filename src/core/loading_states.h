#pragma once
// The loading states: LoadingState runs the race load one step per update
// under a loading screen with a tip, waits for a tap and starts the race;
// BootLoadingState loads what the menus need in fifteen steps, at the
// program's start and on the way back from a race.

#include <cstdint>

#include "core/game_state.h"

namespace core {

class LoadingState : public GameState {
public:
    static constexpr int32_t kNoTip = -1;
    static constexpr int32_t kFirstStartTip = 133;  // the fixed text of the first start
    static constexpr int32_t kTipCount = 14;

    // kind 0: a full race load; any other: a restart or replay that keeps
    // the race textures.
    LoadingState(GameApp& app, int32_t kind);

    int32_t enter() override;
    void update() override;
    // The loading screen: background, tip box, progress or tap prompt.
    void draw() override;

    int32_t step = 0;       // the next load step
    int32_t stepCount = 0;  // the load is done when step equals it
    int32_t keepTextures = 0;
    bool promptVisible = false;  // the tap prompt is in the visible part of its blink
    bool showTipBox = true;
    int32_t tipIndex = kNoTip;  // 0..13 a loading tip, kFirstStartTip, or kNoTip until one is chosen

private:
    void failRaceLoad(int32_t result);
    void drawTipBox(int32_t y0);

    bool loadFailed = false;  // a step failed; the message box about it has been shown
};

class BootLoadingState final : public LoadingState {
public:
    static constexpr int32_t kLastStep = 14;

    // first: the load at the program's start; back: the load ends by
    // popping back to the state below.
    BootLoadingState(GameApp& app, bool first, bool back);

    int32_t enter() override;
    void update() override;

    bool firstStart = false;
    bool returnBack = false;

private:
    void runStep(int32_t bootStep);
    void finish();

    int32_t soundCalls = 0;  // calls of the sound-effect step so far
};

// One call of the sound-effect step: true when the step is over, because
// every effect is loaded or because the loader has been called once more
// than there are effects without finishing (the boot then goes on without
// sound). `calls` counts the calls.
bool soundEffectStepDone(int32_t loaderResult, int32_t& calls);

}  // namespace core
