// The main menu: the extras and the quit question at once, quitting, the
// first-run tutorial question, the way back to the career, and screens
// that cannot be allocated.

#include "menus/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/sound_effects.h"
#include "core/boot_states.h"
#include "core/game_app.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/tutorial_hints.h"
#include "menus/menu_fixture.h"
#include "support/temp_folder.h"

namespace {

using menus_testing::MenuFixture;
using menus_testing::NoMemory;

// The menu is pushed over an empty stack, and the text ids 139, 144, 32 and 33 stand for the
// entries and buttons the tests tap.
class MainMenuTest : public MenuFixture {
protected:
    // Returns what is on top after two ticks, which need not be the main menu: the career test
    // gets the hub that opened over it, and the tutorial test has a message box on top by then.
    menus::MenuScreen* pushMainMenu() {
        app().states.pushState(menus::createMainMenu(app()));
        ticks(2);
        return topMenu();
    }
    core::MessageBoxState* box() { return dynamic_cast<core::MessageBoxState*>(top()); }
    // Taps a button of the box on top once it has opened; ticks until it has
    // closed and the screen below has taken the answer.
    void answer(core::TextId button) {
        ticks(core::MessageBoxState::kFadeSteps);
        tapBoxButton(button);
        // The limit of 30 ticks keeps a box that stays open from hanging the test; the checks that
        // follow then fail instead.
        for (int i = 0; i < 30 && box() != nullptr; ++i) {
            ticks(1);
        }
        ticks(2);
    }
};

TEST_F(MainMenuTest, TheExtrasAndTheQuitQuestionOpenAtOnce) {
    menus::MenuScreen* menu = pushMainMenu();
    tapItem(139);
    ticks(1);
    ASSERT_NE(topMenu(), menu) << "no leave delay";
    EXPECT_EQ(topMenu()->titleTextId, 139);
    // The extras are popped and a tick is run first, so that the next tap meets the main menu on
    // top again.
    app().states.popState();
    ticks(1);
    tapItem(144);
    ticks(1);
    ASSERT_NE(box(), nullptr);
    EXPECT_STREQ(box()->text.data(), core::getText(430));
    EXPECT_EQ(box()->messageStyle, core::kMessageYesNo);
}

TEST_F(MainMenuTest, AnsweringTheQuitQuestionWithYesEndsTheGameAndWithNoStays) {
    pushMainMenu();
    tapItem(144);
    ticks(1);
    // Button 33 closes the box only: the main menu is the one state left and the game still runs.
    answer(33);
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_TRUE(app().running);

    // Music is started so that the last check can tell that quitting stopped it.
    audio::playMusic(app().audio, 1);
    tapItem(144);
    ticks(1);
    answer(32);
    EXPECT_TRUE(app().states.empty());
    EXPECT_FALSE(app().running) << "the main loop ends";
    EXPECT_FALSE(app().audio.musicPlaying);
}

TEST_F(MainMenuTest, TheTutorialQuestionComesUntilItIsAnsweredAndEachAnswerIsKept) {
    // Button 32 starts the hints, leaves only the first part flag set and writes no save; button
    // 33 starts none, sets all three flags and writes the save.
    struct Case {
        core::TextId button;
        bool hints;
        std::array<uint8_t, 3> parts;  // tutorial parts offered
        bool saved;
    };
    for (const Case& c : {Case{32, true, {1, 0, 0}, false}, Case{33, false, {1, 1, 1}, true}}) {
        SCOPED_TRACE(c.button);
        // Without this, a save written by an earlier case would make the check on the file
        // meaningless.
        std::filesystem::remove(folder.file("data.sav"));
        core::GameSettings& settings = core::getSettings();
        // SetUp marks the question as asked, so the flags have to be cleared before the menu is
        // pushed.
        settings.promptFlags = {};
        pushMainMenu();
        ASSERT_NE(box(), nullptr) << "asked on the first running update";
        EXPECT_STREQ(box()->text.data(), core::getText(434));
        answer(c.button);
        EXPECT_EQ(box(), nullptr) << "asked once";
        EXPECT_EQ(settings.promptFlags[core::kTutorialAsked], 1);
        EXPECT_EQ(settings.promptFlags[1], c.parts[0]);
        EXPECT_EQ(settings.promptFlags[2], c.parts[1]);
        EXPECT_EQ(settings.promptFlags[3], c.parts[2]);
        EXPECT_EQ(app().hints.hintPhase != core::kHintNone, c.hints);
        if (c.hints) {
            EXPECT_EQ(app().hints.hintStep, 0);
            EXPECT_EQ(app().hints.hintLastStep, 5);
        }
        EXPECT_EQ(testing_support::fileExists(folder.file("data.sav")), c.saved);
        // The next case needs an empty stack, since it pushes a main menu of its own.
        app().states.clearStates();
    }
}

TEST_F(MainMenuTest, ATapOnTheTitleOpensTheMainMenuAndWithoutMemoryTheTitleStays) {
    app().states.pushState(new core::TitleScreen(app()));
    // The tap is dispatched beforehand, so the title acts on it in the tick that runs without
    // memory.
    tap(200, 120);
    {
        NoMemory noMemory;
        ticks(1);
    }
    EXPECT_NE(dynamic_cast<core::TitleScreen*>(top()), nullptr);
    tap(200, 120);
    ticks(1);
    ASSERT_NE(topMenu(), nullptr);
    EXPECT_EQ(topMenu()->tabCount, 4);
    // One state on the stack means that the menu replaced the title and doesn't stand over it.
    EXPECT_EQ(app().states.size(), 1);
}

TEST_F(MainMenuTest, TheWayBackToTheCareerOpensTheCareerHubOnce) {
    app().returnToCareer = 1;
    pushMainMenu();
    ASSERT_EQ(app().states.size(), 2);
    EXPECT_EQ(topMenu()->titleTextId, 254);
    // The request is used up on opening the hub, so coming back to the main menu doesn't open it
    // again.
    EXPECT_EQ(app().returnToCareer, -1);
}

TEST_F(MainMenuTest, AScreenOrBoxThatCannotBeAllocatedLeavesTheMainMenuAsItWas) {
    menus::MenuScreen* menu = pushMainMenu();
    for (const core::TextId item : {139, 144}) {
        tapItem(item);
        {
            NoMemory noMemory;
            ticks(1);
        }
        EXPECT_EQ(top(), menu) << item;
        // The failed command is dropped completely, with the phase back to running and no chosen
        // id; otherwise the menu would stay stuck leaving.
        EXPECT_EQ(menu->phase, menus::kPhaseRunning) << item;
        EXPECT_EQ(menu->chosenId, -1) << item;
    }
    tapItem(139);
    ticks(1);
    EXPECT_EQ(topMenu()->titleTextId, 139) << "the menu goes on taking taps";
}

}  // namespace
