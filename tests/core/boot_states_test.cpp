// The splash, the hand-over and the title screen.

#include "core/boot_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "audio/sound_effects.h"
#include "content/sprite_bank.h"
#include "core/boot_fixture.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/loading_states.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "core/text_manager.h"
#include "menus/career.h"

namespace {

using core_testing::BootFixture;

// Adds nothing to BootFixture. The first test relies on the fixture leaving a SplashState on top
// of the stack; the others clear the stack before making a state of their own.
class BootStatesTest : public BootFixture {};

TEST_F(BootStatesTest, TheSplashShowsTheLogoFor300UpdatesTheIntroFor200AndHandsOverOnThe501st) {
    auto* splash = dynamic_cast<core::SplashState*>(app().states.top());
    ASSERT_NE(splash, nullptr);
    // The phase is read after each update, so these totals pin both lengths: 300 updates leave
    // splashPhase at 0, the other 200 at another value.
    int logoDraws = 0;
    int introDraws = 0;
    for (int update = 1; update <= 500; ++update) {
        ticks(1);
        // Must come before splashPhase is read: once the splash has left the stack, the pointer
        // can no longer be trusted, and a fatal assertion ends the test first.
        ASSERT_EQ(app().states.top(), splash) << update;
        (splash->splashPhase == 0 ? logoDraws : introDraws) += 1;
    }
    EXPECT_EQ(logoDraws, 300);
    EXPECT_EQ(introDraws, 200);
    EXPECT_NE(content::loadedBank(app().spriteSet, 22), nullptr) << "the intro font";
    ticks(1);
    EXPECT_NE(dynamic_cast<core::BootHandoffState*>(app().states.top()), nullptr);
    EXPECT_EQ(content::loadedBank(app().spriteSet, 28), nullptr) << "the logo goes with the splash";
    // The hand-over state lasts a single update, so update 502 brings up the loading state.
    ticks(1);
    const auto* loading = dynamic_cast<core::BootLoadingState*>(app().states.top());
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->firstStart);
    EXPECT_FALSE(loading->returnBack);
    EXPECT_EQ(loading->tipIndex, core::LoadingState::kFirstStartTip);
}

TEST_F(BootStatesTest, TheSplashLoadsTheCareerTheSavedLayoutTheTextsAndTurnsTheSoundOn) {
    app().states.clearStates();
    core::getSettings().orientationMode = 4;
    core::getSettings().language = 1;
    ASSERT_EQ(core::saveGame(app(), true), 0);
    // The order matters: with the settings saved and then dropped from memory, language 1 and mode
    // 4 can only come back from the file. The career and the sound flag are cleared for the same
    // reason.
    core::discardSettings();
    app().career.reset();
    app().audio.soundOn = false;
    // No update runs between this push and the checks, so the push itself does all the loading.
    app().states.pushState(new core::SplashState(app()));
    ASSERT_NE(app().career, nullptr);
    EXPECT_EQ(core::getSettings().language, 1) << "read from data.sav";
    EXPECT_EQ(app().orientationMode, 4);
    // Mode 4 is a portrait layout, 240 wide instead of 400.
    EXPECT_EQ(core::display().gameWidth, 240);
    EXPECT_STREQ(core::getText(539), "Welcome to Ostravel");
    EXPECT_NE(content::loadedBank(app().spriteSet, 28), nullptr);
    EXPECT_TRUE(app().audio.soundOn);
}

TEST_F(BootStatesTest, WithoutItsLanguagePackTheSplashGoesOnWithTheLogoAndSound) {
    app().states.clearStates();
    std::filesystem::remove(folder.file("EN.bar"));
    // An empty manager is needed besides the missing file, or texts loaded earlier could still
    // answer the lookup below.
    app().textManager.reset(new core::TextManager());
    app().audio.soundOn = false;
    // Entered by hand rather than pushed, so that the -1 can be seen; leave() then has to be
    // called by hand too.
    core::SplashState splash(app());
    EXPECT_EQ(splash.enter(), -1);
    EXPECT_STREQ(core::getText(539), "!!NOT LOADED!!");
    EXPECT_NE(content::loadedBank(app().spriteSet, 28), nullptr);
    EXPECT_TRUE(app().audio.soundOn);
    splash.leave();
}

TEST_F(BootStatesTest, WithoutItsPicturesAndTexturesTheBootStillReachesTheTitle) {
    app().states.clearStates();
    core::getSettings().language = 0;  // not the first start: the title, not the language list
    for (const char* name : {"sprites.bar", "sprites2.bar", "textureslib.bar"}) {
        std::filesystem::remove(folder.file(name));
    }
    app().states.pushState(new core::SplashState(app()));
    // Stops one update short of the title. If 502 updates reach the loading state, as in the first
    // test, loading takes 14 more plus one per effect.
    ticks(516 + audio::kEffectCount - 1);  // the effects load one per update
    EXPECT_NE(dynamic_cast<core::BootLoadingState*>(app().states.top()), nullptr);
    ticks(1);
    EXPECT_NE(dynamic_cast<core::TitleScreen*>(app().states.top()), nullptr);
}

TEST_F(BootStatesTest, TheTitleForgetsEarlierTapsBlinksItsPromptAndATapLeavesIt) {
    app().states.clearStates();
    loadBanks({24});  // the prompt's font comes with the boot load
    // Leaves a stale tap and touch count behind, which entering the title has to clear before any
    // update.
    tapAt(10, 10);
    core::stylus().touchCount = 3;
    app().states.pushState(new core::TitleScreen(app()));
    EXPECT_EQ(app().tap.tapCountdown, 0);
    EXPECT_EQ(core::stylus().touchCount, 0);
    EXPECT_NE(content::loadedBank(app().spriteSet, 1), nullptr);
    EXPECT_TRUE(app().states.top()->isKind(core::kKindMenuScreen));
    ticks(40);
    EXPECT_NE(dynamic_cast<core::TitleScreen*>(app().states.top()), nullptr) << "no tap, no change";

    // The prompt shows while (updateCount & 15) < 7: on 7 of every 16 frames.
    std::vector<std::vector<uint16_t>> shown;
    std::vector<std::vector<uint16_t>> hidden;
    // Sixteen updates in a row meet each value of updateCount & 15 once, wherever the count
    // starts, giving 7 shown and 9 hidden rows.
    for (int i = 0; i < 16; ++i) {
        ticks(1);
        const core::Display& d = core::display();
        // The row is copied because the next update draws over the buffer. At 400 by 240 it is row
        // 210, starting at pixel 84000.
        const auto row = d.backBuffer.begin() + (d.gameHeight - 30) * d.gameWidth;
        ((app().updateCount & 15) < 7 ? shown : hidden).emplace_back(row, row + d.gameWidth);
    }
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), shown[0]), 7);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), hidden[0]), 9);
    EXPECT_NE(shown[0], hidden[0]) << "the prompt is drawn on that row";

    tapAt(100, 100);
    ticks(1);
    const core::GameState* menu = app().states.top();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isKind(core::kKindMenuScreen));
    // The title is a menu screen as well, so the kind alone would not prove that it has gone.
    EXPECT_EQ(dynamic_cast<const core::TitleScreen*>(menu), nullptr);
    EXPECT_EQ(content::loadedBank(app().spriteSet, 1), nullptr) << "the title picture goes with the title";
}

}  // namespace
