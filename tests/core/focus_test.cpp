/*
 * Feeds focus messages straight into the window procedure and checks what becomes of the state
 * stack, the music, the button latch and a registry value. loseFocus and gainFocus hand the
 * message over directly, so no tick runs between a message and its checks. The main split is
 * whether the top state is a race in phase 0, which gets a pause menu and silence, or something
 * else, whose track is remembered for the return.
 */
#include <gtest/gtest.h>

#include "audio/sound_effects.h"
#include "core/program.h"
#include "platform/platform.h"
#include "race/race_session.h"
#include "support/app_fixture.h"

namespace {

using platform::Message;
using platform::MessageType;
using testing_support::LoggingState;
using Log = std::vector<std::string>;

class FocusTest : public testing_support::AppFixture {
protected:
    void loseFocus() { core::windowProc({MessageType::KillFocus, 0, 0, 0}); }
    void gainFocus() { core::windowProc({MessageType::SetFocus, 0, 0, 0}); }
    // Sets both things the pause decision depends on: a session with the given phase and a top
    // state of the race kind. Phase 0 counts as racing, phase 1 no longer does.
    void pushRace(int32_t phase) {
        app().raceSession.reset(new race::RaceSession());
        app().raceSession->view.phase = phase;
        app().states.pushState(new LoggingState(app(), log, "race", core::kKindRaceState));
    }
    Log log;
};

TEST_F(FocusTest, InAMenuTheTrackIsRememberedAndRestartedAndTheTopResumedOnce) {
    app().states.pushState(new LoggingState(app(), log, "menu"));
    audio::playMusic(app().audio, 3);
    ASSERT_TRUE(app().audio.musicPlaying);

    loseFocus();
    EXPECT_TRUE(core::program().paused);
    EXPECT_FALSE(app().audio.musicPlaying);
    EXPECT_EQ(app().audio.musicTrack, 3);
    EXPECT_EQ(app().states.size(), 1);

    // Drops what was logged so far, so that the log below holds the effect of the two gainFocus
    // calls alone.
    log.clear();
    gainFocus();
    gainFocus();  // a second set-focus while not paused changes nothing
    EXPECT_FALSE(core::program().paused);
    EXPECT_TRUE(app().audio.musicPlaying);
    EXPECT_EQ(app().audio.musicTrack, 3);
    EXPECT_EQ(log, (Log{"menu.resume"}));
}

TEST_F(FocusTest, WhileRacingOnePauseMenuIsPushedAndNoTrackIsRemembered) {
    pushRace(0);
    audio::playMusic(app().audio, 5);
    // Any value but 0 will do, so that the reset to 0 shows.
    app().pauseMessageTime = 1234;

    loseFocus();
    ASSERT_EQ(app().states.size(), 2);
    EXPECT_TRUE(app().states.top()->isKind(core::kKindPauseMenu));
    // With -1 there is no track to start again, which is why the music stays off after gainFocus.
    EXPECT_EQ(app().audio.musicTrack, -1);
    EXPECT_FALSE(app().audio.musicPlaying);
    EXPECT_EQ(app().pauseMessageTime, 0u);

    gainFocus();
    EXPECT_FALSE(app().audio.musicPlaying);
    loseFocus();
    EXPECT_EQ(app().states.size(), 2) << "the pause menu is on top now, not the race";
}

TEST_F(FocusTest, ARacePastItsRacingPhaseIsTreatedAsAMenu) {
    pushRace(1);
    audio::playMusic(app().audio, 2);
    loseFocus();
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_EQ(app().audio.musicTrack, 2);
}

TEST_F(FocusTest, LosingTheFocusClearsTheButtonLatch) {
    app().keyState.buttons.heldBits = 0xF;
    app().keyState.buttons.downEvents = 0x4;
    app().keyState.heldMask = 0xF;
    loseFocus();
    EXPECT_EQ(app().keyState.heldMask, 0u);
    EXPECT_EQ(app().keyState.buttons.heldBits, 0u);
    EXPECT_EQ(app().keyState.buttons.downEvents, 0u);
}

TEST_F(FocusTest, TheAutoRotationValueIsWrittenBackOnlyWhenItWasRead) {
    uint32_t value = 0;
    loseFocus();
    EXPECT_FALSE(platform::registryReadDword("ControlPanel/MotionSensor", "AutoOrientation", value));

    // Ends the first pause, so that the next loseFocus is a new loss of the focus.
    gainFocus();
    core::program().autoRotation = 7;
    core::program().autoRotationRead = true;
    loseFocus();
    ASSERT_TRUE(platform::registryReadDword("ControlPanel/MotionSensor", "AutoOrientation", value));
    EXPECT_EQ(value, 7u);
}

}  // namespace
