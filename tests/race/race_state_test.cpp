// The race state: the first race's hints stop the race, the automatic
// throttle, the buttons of a replay, the layout after a screen closes, the
// screens pushed by the buttons and what happens when one cannot be made,
// and the settings log of a recorded race and its replay.

#include "race/race_state.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "base/alloc_hooks.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/race_load.h"
#include "core/settings.h"
#include "race/race_session.h"
#include "race/replay_recorder.h"
#include "race/session_fixture.h"
#include "sim/car.h"

namespace {

class RaceStateTest : public race_testing::SessionFixture {
protected:
    void load() {
        ASSERT_EQ(loadRace({.opponents = 3}), core::kRaceLoadOk);
        app().hints.hintPhase = -1;  // as the menus leave it: no hint shown
        app().states.clearStates();
        app().states.pushState(race::createRaceState(app(), 1));
        state = static_cast<race::RaceState*>(app().states.top());
        if (core::getSettings().promptFlags[core::kTutorialSeen] != 0) {
            stateUpdate();  // past the first update, which lays the buttons out again
        }
    }
    void stateUpdate(int n = 1) {
        for (int i = 0; i < n && app().states.top() == state; ++i) {
            state->update();
        }
    }
    void press(int32_t region) { state->findZone(region)->pressed = true; }
    bool shown(int32_t region) { return state->findZone(region)->x1 < 400; }

    race::RaceState* state = nullptr;
};

TEST_F(RaceStateTest, TheFirstRacesHintsStartOnTheSecondUpdateAndHoldTheRace) {
    core::getSettings().promptFlags[core::kTutorialSeen] = 0;
    load();
    stateUpdate(2);
    EXPECT_EQ(app().hints.hintStep, 11);
    EXPECT_EQ(app().hints.hintLastStep, 12);
    EXPECT_EQ(core::getSettings().promptFlags[core::kTutorialSeen], 1);
    const int32_t ticks = race().raceTicks;
    stateUpdate(5);
    EXPECT_EQ(race().raceTicks, ticks) << "the race waits while a hint is shown";
    // The last note asks for the assistance overlay, which its end closes.
    app().hints.hintPhase = -1;
    app().hints.hintFinalStarted = true;
    stateUpdate();
    ASSERT_NE(app().states.top(), state);
    EXPECT_TRUE(app().states.top()->isKind(core::kKindPauseMenu));
    app().hints.hintFinalDone = true;
    for (int u = 0; u < 8 && app().states.top() != state; ++u) {
        app().states.top()->update();  // it opens, then takes the end of the notes
    }
    EXPECT_EQ(app().states.top(), state);
    stateUpdate();
    EXPECT_EQ(race().raceTicks, ticks + 1);
}

TEST_F(RaceStateTest, TheThrottleIsPressedWhileTheCarIsSlowOrFullLockIsShort) {
    core::getSettings().promptFlags[core::kTutorialSeen] = 1;
    load();
    sim::Car& player = car(0);
    const struct {
        uint8_t autoThrottle;
        int32_t speed;
        int32_t lockTicks;
        bool pressed;
    } cases[] = {{1, 93, 28, true}, {1, 94, 12, true}, {1, 94, 13, false}, {1, 200, 28, false}, {0, 10, 0, false}};
    for (const auto& c : cases) {
        core::getSettings().autoThrottle = c.autoThrottle;
        player.modelSpeed = c.speed;
        player.fullLockTicks = c.lockTicks;
        core::clearKeys(app().keyState);
        stateUpdate();
        EXPECT_EQ((app().keyState.heldMask & 0x1208) == 0x1208, c.pressed)
            << "speed " << c.speed << ", lock " << c.lockTicks << ", auto " << int{c.autoThrottle};
    }
}

TEST_F(RaceStateTest, AReplayKeepsOnlyThePauseAndCameraButtons) {
    core::getSettings().promptFlags[core::kTutorialSeen] = 1;
    load();
    app().raceSetup.replayPlayback = true;
    press(race::kButtonCamera);
    stateUpdate();
    EXPECT_TRUE(shown(race::kButtonPause));
    EXPECT_TRUE(shown(race::kButtonCamera));
    EXPECT_FALSE(shown(race::kButtonSettings));
    EXPECT_FALSE(shown(race::kButtonCentre));
    EXPECT_EQ(race().cameraState, 1) << "the camera is asked for its next view";
    EXPECT_NE(app().keyState.buttons.downEvents & race::kReplayCameraBit, 0u);
    app().raceSetup.replayPlayback = false;
}

TEST_F(RaceStateTest, TheButtonsOpenTheirScreensAndAScreenThatCannotBeMadeLeavesTheRace) {
    core::getSettings().promptFlags[core::kTutorialSeen] = 1;
    load();
    const base::AllocHooks saved = base::allocHooks();
    base::allocHooks().allocate = [](size_t) -> void* { return nullptr; };
    press(race::kButtonPause);
    stateUpdate();
    base::allocHooks() = saved;
    EXPECT_EQ(app().states.top(), state) << "no pause menu: the race stays on top";
    EXPECT_EQ(app().states.size(), 1);

    for (const int32_t button : {race::kButtonPause, race::kButtonSettings, race::kButtonCentre}) {
        press(button);
        stateUpdate();
        ASSERT_NE(app().states.top(), state) << "button " << button;
        EXPECT_EQ(app().states.size(), 2);
        app().states.popState();  // the screen closes: the race lays its buttons out again
        EXPECT_EQ(app().states.top(), state);
        EXPECT_FALSE(state->findZone(button)->pressed);
        EXPECT_TRUE(shown(race::kButtonSettings));
    }
}

TEST_F(RaceStateTest, ARecordedRacesSettingsAreReplayedUpdateByUpdate) {
    core::getSettings().promptFlags[core::kTutorialSeen] = 1;
    core::GameSettings& settings = core::getSettings();
    settings.assistPreset = 2;
    core::applyAssistPreset(settings);
    race::startReplayRecording(app());
    load();
    stateUpdate(10);
    settings.assistPreset = 3;
    core::applyAssistPreset(settings);
    stateUpdate(10);
    race::stopReplayRecording(app());
    EXPECT_EQ(app().replayRecorder.settingsRunCount, 2);

    settings.assistPreset = 5;  // the player's own
    race::startReplayPlayback(app());
    std::vector<int16_t> presets;
    for (int u = 0; u < 22; ++u) {
        stateUpdate();
        presets.push_back(core::getSettings().assistPreset);
    }
    // Eleven updates with preset 2 (the load's first among them), then ten with 3.
    EXPECT_EQ(presets[0], 2);
    EXPECT_EQ(presets[10], 2);
    EXPECT_EQ(presets[11], 3);
    EXPECT_EQ(presets[21], 3) << "past the end the last word stays";
    race::endReplayPlayback(app());
    EXPECT_EQ(core::getSettings().assistPreset, 5);
}

}  // namespace
