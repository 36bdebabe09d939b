// The options family: toggles that act at once beside items that wait out
// the leave delay, the control scheme's greying, the driving help's second
// page and preset, the camera views, the reset of saved data, the hub over
// a race and the master volume.

#include <gtest/gtest.h>

#include <functional>

#include "core/game_app.h"
#include "core/message_box.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "menus/career.h"
#include "menus/main_menu.h"
#include "menus/menu_fixture.h"
#include "menus/options_screens.h"
#include "support/temp_folder.h"

namespace {

using menus_testing::MenuFixture;

// Builds a real stack of menu screens and works on whichever screen is on top at the moment of the
// call. Items are looked up by their text ids, so the tests do not depend on how a screen numbers
// its regions.
class OptionsTest : public MenuFixture {
protected:
    core::GameSettings& settings() { return core::getSettings(); }
    // The main menu, the hub and the screen (none: the hub alone).
    menus::MenuScreen* open(core::GameState* (*create)(core::GameApp&) = nullptr) {
        app().states.pushState(menus::createMainMenu(app()));
        app().states.pushState(menus::createOptionsScreen(app()));
        if (create != nullptr) {
            app().states.pushState(create(app()));
        }
        // One update brings the new screen to the phase in which it takes commands; a tap before
        // it would be lost.
        ticks(1);
        return topMenu();
    }
    int32_t regionOf(core::TextId id) {
        menus::MenuScreen* screen = topMenu();
        for (int32_t i = 0; i < screen->itemCount; ++i) {
            if (screen->itemTable[i].textId == id) {
                return screen->itemTable[i].region;
            }
        }
        // No item of the top screen has this text. The helpers pass the result on as it is, so ask
        // only for items the screen lists.
        return -1;
    }
    bool disabled(core::TextId id) { return topMenu()->isItemDisabled(regionOf(id)); }
    // Answers the question on top with a button once it has opened.
    void answer(core::TextId button) {
        ticks(core::MessageBoxState::kFadeSteps);
        tapBoxButton(button);
        // The box takes some updates to close. The limit of 30 lets a box that stays open fail the
        // test's next checks instead of hanging the run, and the two ticks after the loop give the
        // screen below time to resume.
        for (int i = 0; i < 30 && dynamic_cast<core::MessageBoxState*>(top()) != nullptr; ++i) {
            ticks(1);
        }
        ticks(2);
    }
};

TEST_F(OptionsTest, TogglesActAtOnceWhileItemsThatOpenOrLeaveBlinkFirst) {
    settings().controlScheme = 1;  // the throttle item can be touched
    core::GameSettings& s = settings();
    const struct {
        core::GameState* (*screen)(core::GameApp&);
        core::TextId item;
        // Reads the setting anew at each call and brings the differing integer types to one, so a
        // single loop can compare every row before and after its tap.
        std::function<int32_t()> value;
    } toggles[] = {
        {menus::createRaceOptionsScreen, 289, [&] { return s.raceOptionFlag; }},
        {menus::createRaceOptionsScreen, 290, [&] { return s.drawTouchButtons; }},
        {menus::createSettingsScreen, 295, [&] { return s.autoThrottle; }},
        {menus::createSettingsScreen, 368, [&] { return s.assistPreset; }},
        {menus::createSettingsPage2Screen, 311, [&] { return s.customAssistFlags[0]; }},
        {menus::createSettingsPage2Screen, 314, [&] { return s.customAssistFlags[3]; }},
        {menus::createSettingsPage2Screen, 315, [&] { return s.extraAssistFlag; }},
    };
    for (const auto& t : toggles) {
        // Each row gets a fresh stack, but the settings carry over from row to row, so the loop
        // compares with the value just before the tap and not with a fixed one.
        app().states.clearStates();
        menus::MenuScreen* screen = open(t.screen);
        const int32_t before = t.value();
        forgetEffects();
        tapItem(t.item);
        ticks(1);
        // A failure inside a helper such as tapItem does not end this body, so the loop stops here
        // before comparing values that mean nothing.
        ASSERT_FALSE(HasFailure()) << t.item;
        EXPECT_NE(t.value(), before) << t.item;
        EXPECT_EQ(screen->phase, menus::kPhaseRunning) << t.item;
        EXPECT_EQ(screen->chosenId, -1) << t.item;
        EXPECT_EQ(screen->focus, -1) << t.item << ": nothing blinks";
        EXPECT_EQ(lastEffect(), menus::kEffectClick) << t.item;
    }
    EXPECT_TRUE(app().raceButtonsDirty) << "the throttle toggle lays a race's buttons out again";

    const struct {
        core::TextId item;
        core::TextId title;
    } opens[] = {{284, 138}, {288, 138}, {310, 138}, {20, 20}};
    for (const auto& o : opens) {
        app().states.clearStates();
        menus::MenuScreen* hub = open();
        tapItem(o.item);
        // After 12 updates the hub is still waiting; the 13th opens the screen. It is pushed over
        // the main menu and the hub, which makes three states.
        ticks(12);
        EXPECT_EQ(top(), hub) << o.item;
        EXPECT_EQ(hub->phase, menus::kPhaseLeaving) << o.item;
        ticks(1);
        ASSERT_NE(topMenu(), hub) << o.item;
        EXPECT_EQ(topMenu()->titleTextId, o.title) << o.item;
        EXPECT_EQ(app().states.size(), 3) << o.item;
    }
}

TEST_F(OptionsTest, UnderTheTouchSchemeTheThrottleIsForcedOnAndGreyedAndTheSchemeAlwaysIs) {
    const struct {
        int8_t scheme;
        const char* label;
        bool throttleGreyed;
    } schemes[] = {{0, "Controls: Standard", false}, {1, "Controls: Tilt", false}, {2, "Controls: Touch keys", true}};
    for (const auto& c : schemes) {
        app().states.clearStates();
        settings().controlScheme = c.scheme;
        // Starts at 0 in each row, so a 1 after opening can only come from the screen itself:
        // scheme 1 leaves 0, scheme 2 forces 1.
        settings().autoThrottle = 0;
        menus::MenuScreen* screen = open(menus::createSettingsScreen);
        EXPECT_TRUE(disabled(291)) << int{c.scheme};
        EXPECT_EQ(disabled(295), c.throttleGreyed) << int{c.scheme};
        EXPECT_EQ(settings().autoThrottle, c.throttleGreyed ? 1 : 0) << int{c.scheme};
        EXPECT_STREQ(screen->getItemText(291), c.label);
    }
    // Scheme 2 and the forced throttle are left over from the last row. In language 1 the
    // throttle's separator turns into " : ", while the scheme's stays ": ".
    useTexts({}, 1);
    EXPECT_STREQ(topMenu()->getItemText(291), "Controls: Touch keys") << "': ' in every language";
    EXPECT_STREQ(topMenu()->getItemText(295), "Auto throttle : On");
}

TEST_F(OptionsTest, TheSecondPageOpensOnlyWithCustomHelpAndLeavingTheSettingsAppliesIt) {
    settings().assistPreset = 4;
    settings().customAssistFlags = {};
    // A copy, not a reference, so that it still holds the old helps when the settings page is
    // left.
    const std::array<uint8_t, 4> inForce = settings().assistFlags;
    menus::MenuScreen* page = open(menus::createSettingsScreen);
    EXPECT_TRUE(disabled(370));
    EXPECT_STREQ(page->getItemText(368), "Driving help: Normal");
    // Queued directly because a touch on a greyed item never reaches it; this checks that the
    // screen itself refuses the command. The 13 ticks cover a whole leave delay, so an accepted
    // choice would have opened the page by then.
    app().events.queueStateEvent(regionOf(370), 0);
    ticks(13);
    EXPECT_EQ(top(), page) << "with a preset the second page stays shut";
    EXPECT_EQ(page->phase, menus::kPhaseRunning);

    tapItem(368);
    ticks(2);  // the item follows the preset from the next update on
    EXPECT_EQ(settings().assistPreset, 0);
    EXPECT_FALSE(disabled(370));
    EXPECT_STREQ(page->getItemText(368), "Driving help: Custom");
    tapItem(370);
    ticks(14);  // the page takes taps from its second update on
    ASSERT_NE(top(), page);
    // These switch on the first custom help, the third and the extra flag, which gives 1, 0, 1, 0
    // once applied. Until the settings page is left, only the custom flags hold them.
    for (const core::TextId item : {311, 313, 315}) {
        tapItem(item);
        ticks(1);
    }
    tapItem(menus::kTextBack);
    ticks(14);  // and so does the settings page once it has resumed
    EXPECT_EQ(top(), page);
    EXPECT_EQ(settings().assistFlags, inForce) << "not applied yet";
    tapItem(menus::kTextBack);
    ticks(13);
    EXPECT_EQ(settings().assistFlags, (std::array<uint8_t, 4>{1, 0, 1, 0})) << "the custom helps in force";
    EXPECT_EQ(settings().extraAssistFlag, 1);
}

TEST_F(OptionsTest, TheCameraViewCyclesFromFourToEightAndItsLabelNamesIt) {
    settings().cameraView = 4;
    menus::MenuScreen* options = open(menus::createRaceOptionsScreen);
    // Each round checks the current view and then taps on to the next, so the second 4 proves the
    // wrap after 8. The label's text id is 319 plus the view: 323 for view 4, 327 for view 8.
    for (const int32_t view : {4, 5, 6, 7, 8, 4}) {
        EXPECT_EQ(settings().cameraView, view);
        EXPECT_STREQ(options->getItemText(309), core::getText(319 + view));
        tapItem(309);
        ticks(1);
    }
    EXPECT_STREQ(options->getItemText(289), "Race option Off");
    settings().raceOptionFlag = 1;
    EXPECT_STREQ(options->getItemText(289), "Race option On");
}

TEST_F(OptionsTest, ResettingClearsSettingsAndCareerSavesAndGreysTheItemUntilTheNextSave) {
    app().career.reset(new menus::Career(app()));
    // Both values are set so that the reset can be told apart from its exception: the preset must
    // go from 0 to 4, the volume must stay at 40.
    settings().assistPreset = 0;
    settings().masterVolume = 40;
    menus::MenuScreen* hub = open();
    tapItem(298);
    ticks(1);
    answer(33);
    EXPECT_EQ(settings().assistPreset, 0) << "no: nothing changes";
    EXPECT_FALSE(disabled(298));

    tapItem(298);
    ticks(1);
    answer(32);
    ticks(1);
    EXPECT_EQ(top(), hub);
    EXPECT_EQ(settings().assistPreset, 4);
    EXPECT_EQ(settings().masterVolume, 40) << "the volumes stay";
    EXPECT_TRUE(app().savedBlocks.savedDataReset);
    EXPECT_TRUE(disabled(298));
    // The test has not saved anything itself up to here, so a file that loads must have been
    // written by the reset.
    EXPECT_EQ(core::loadGame(app()), core::kSaveOk) << "saved with the career after the reset";
    tapItem(298);
    ticks(2);
    EXPECT_EQ(top(), hub) << "the greyed item asks nothing";
    // A later save lifts the greying, and the item follows in the next update.
    core::saveGame(app(), true);
    ticks(1);
    EXPECT_FALSE(disabled(298)) << "until the next save";
}

TEST_F(OptionsTest, OverARaceTheHubListsTheVolumesAndThePanelsWithoutTabs) {
    app().menuOverRace = true;
    app().states.pushState(menus::createOptionsScreen(app()));
    ticks(1);
    menus::MenuScreen* hub = topMenu();
    EXPECT_EQ(hub->tabCount, 0);
    // Asserted, since the lines below index the table.
    ASSERT_EQ(hub->itemCount, 3);
    EXPECT_EQ(hub->itemTable[0].textId, 284);
    EXPECT_EQ(hub->itemTable[1].textId, 290);
    EXPECT_FALSE(hub->animatedBackground);
    EXPECT_STREQ(hub->getItemText(290), "Touch panels: On") << "the in-race on word";
    forgetEffects();
    tapItem(290);
    ticks(1);
    EXPECT_EQ(core::getSettings().drawTouchButtons, 0) << "at once";
    EXPECT_EQ(hub->phase, menus::kPhaseRunning);
    EXPECT_EQ(lastEffect(), menus::kEffectClick);
}

TEST_F(OptionsTest, MasterVolumeZeroSilencesAndDisablesTheOtherSlidersAndRaisingItRestartsTheMenuMusic) {
    menus::MenuScreen* volumes = open(menus::createVolumeScreen);
    const auto reachable = [&](int32_t slider) {
        // Regions run through the tabs, then the items, then three for each slider, of which the
        // third is the knob: slider 1's knob is 5 past the items. A slider that is switched off
        // has a zone whose right edge lies left of its left edge, so no touch can hit it.
        const core::TouchZone* knob = volumes->findZone(volumes->tabCount + volumes->itemCount + 3 * slider + 2);
        return knob->x2 >= knob->x1;
    };
    settings().masterVolume = 0;
    ticks(2);
    EXPECT_FALSE(app().audio.soundOn);
    EXPECT_FALSE(app().audio.musicPlaying);
    // The master slider stays within reach at zero, or the sound could not be turned up again from
    // here.
    EXPECT_TRUE(reachable(0));
    EXPECT_FALSE(reachable(1));
    EXPECT_FALSE(reachable(2));

    // The second region of slider 0 raises the master volume by one step, here from 0 to 1.
    const int32_t more = volumes->tabCount + volumes->itemCount + 1;
    app().events.queueStateEvent(more, 0);
    ticks(2);
    EXPECT_EQ(settings().masterVolume, 1);
    EXPECT_TRUE(app().audio.soundOn);
    EXPECT_EQ(app().audio.musicTrack, 1);
    EXPECT_TRUE(reachable(1));

    app().states.clearStates();
    // The master volume is still 1, so the new screen has sound to switch on. The music is stopped
    // by hand first, so any track found afterwards would have been started by that screen.
    audio::stopMusic(app().audio);
    app().menuOverRace = true;
    app().states.pushState(menus::createVolumeScreen(app()));
    ticks(2);
    EXPECT_TRUE(app().audio.soundOn);
    EXPECT_EQ(app().audio.musicTrack, -1) << "no menu music over a race";
}

}  // namespace
