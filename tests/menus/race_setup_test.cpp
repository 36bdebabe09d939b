// The single-race set-up: the summary's fall-backs, starting a race from
// the summary and from the carousels, the set-up's tab bar, the track screen
// and the race settings by mode.

#include <gtest/gtest.h>

#include "menus/career_tables.h"
#include "menus/race_settings_screen.h"
#include "menus/race_setup_fixture.h"
#include "menus/race_setup_screen.h"
#include "menus/race_setup_screens.h"

namespace {

using menus_testing::RaceSetupFixture;

// The same text id labels the summary's tab, so the tab test below taps 248 and then expects 248
// as the title.
constexpr core::TextId kSummaryTitle = 248;
// Commands are numbered by touch region, tabs before items. These numbers go straight into
// queueStateEvent, and a screen's focus is compared with them too.
constexpr int32_t kStartRegion = 4;
constexpr int32_t kNextRegion = 6;
constexpr int32_t kCarTab = 1;

class RaceSetupTest : public RaceSetupFixture {};

TEST_F(RaceSetupTest, TheSummaryFallsBackFromWhatCannotBeChosenAndFromACareerRace) {
    struct Case {
        const char* what;
        int32_t track;
        uint8_t car;
        int32_t mode;
        bool twoPlayer;
        int32_t wantTrack;
        uint8_t wantCar;
        int32_t wantMode, wantOpponents, wantLaps;
    };
    // A choice that cannot be made falls back by itself: track 1 with car 7 becomes track 3, still
    // with car 7, and car 0 on track 2 becomes car 1, still on track 2. After a career race the
    // track, mode, opponents and laps all go back to 3, 0, 7 and 3, though track 2 could have been
    // chosen, while car 7 stays.
    const Case cases[] = {
        {"choices that can be made stay", 2, 7, 1, false, 2, 7, 1, 5, 2},
        {"a locked track", 1, 7, 0, false, 3, 7, 0, 5, 2},
        {"a track no row has", 9, 7, 0, false, 3, 7, 0, 5, 2},
        {"a locked car", 2, 0, 0, false, 2, 1, 0, 5, 2},
        {"a car past the 32 counts as locked", 2, 200, 0, false, 2, 1, 0, 5, 2},
        {"a two-player game keeps both", 1, 0, 0, true, 1, 0, 0, 5, 2},
        {"after a career race", 2, 7, menus::kCareerRaceMode, false, 3, 7, 0, 7, 3},
    };
    for (const Case& c : cases) {
        // open pushes two states every time, so the stack is emptied first or the screens of
        // earlier cases would pile up below.
        app().states.clearStates();
        setup() = {};
        setup().raceTrack = c.track;
        setup().raceCar[0] = c.car;
        setup().raceMode = c.mode;
        setup().opponentCount = 5;
        setup().raceLaps = 2;
        setup().twoPlayerRace = c.twoPlayer;
        open(menus::createRaceSummaryScreen(app(), false));
        EXPECT_EQ(setup().raceTrack, c.wantTrack) << c.what;
        EXPECT_EQ(setup().raceCar[0], c.wantCar) << c.what;
        EXPECT_EQ(setup().raceMode, c.wantMode) << c.what;
        EXPECT_EQ(setup().opponentCount, c.wantOpponents) << c.what;
        EXPECT_EQ(setup().raceLaps, c.wantLaps) << c.what;
    }
}

TEST_F(RaceSetupTest, TheSummaryStartsAfterTheLeaveDelayAndAStartOnACarouselShowsTheSummaryFirst) {
    menus::MenuScreen* summary = open(menus::createRaceSummaryScreen(app(), false));
    tapItem(menus::kTextStart);
    // The tap and its leave delay take 13 updates in all. Checking after 12 and again after 13
    // catches a delay that is off by one in either direction.
    ticks(12);
    EXPECT_EQ(top(), summary);
    ticks(1);
    EXPECT_TRUE(loadingRace()) << "the 13th update loads the race";

    app().states.clearStates();
    open(menus::createTrackSelectScreen(app()));
    // Drops the sounds of opening the screen, so that the effect checked below can come from the
    // start tap alone.
    forgetEffects();
    tapItem(menus::kTextStart);
    ticks(1);
    auto* atOnce = dynamic_cast<menus::RaceSetupScreen*>(top());
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(atOnce->titleTextId, kSummaryTitle) << "in place of the track screen, at once";
    EXPECT_TRUE(atOnce->startAtOnce);
    EXPECT_EQ(atOnce->headerRegions, 0);
    EXPECT_EQ(app().states.size(), 2);
    EXPECT_EQ(lastEffect(), menus::kEffectSelect);
    EXPECT_EQ(atOnce->focus, kStartRegion) << "the start item blinks";
    // Had this tap counted, the screen would have left after 13 updates, well inside the 72
    // checked next.
    tapItem(menus::kTextBack);
    ticks(72);
    EXPECT_EQ(top(), atOnce) << "the set-up is shown for 72 updates; taps meanwhile are dropped";
    ticks(1);
    EXPECT_TRUE(loadingRace());
}

TEST_F(RaceSetupTest, TabsPutTheirScreenInPlaceAtOnceAndBackReturnsToTheMainMenu) {
    menus::MenuScreen* screen = open(menus::createRaceSummaryScreen(app(), false));
    const struct {
        core::TextId tab;
        core::TextId title;
    } tabs[] = {{251, 261}, {252, 260}, {253, 253}, {248, kSummaryTitle}};
    // Every step taps from the screen the step before left open, so the order of the table
    // matters: it ends on 248, and the check of a screen's own tab below needs the summary on top.
    for (const auto& t : tabs) {
        forgetEffects();
        tapItem(t.tab);
        ticks(1);
        ASSERT_NE(topMenu(), nullptr);
        EXPECT_EQ(topMenu()->titleTextId, t.title) << t.tab;
        EXPECT_EQ(app().states.size(), 2) << "the main menu and one set-up screen";
        EXPECT_EQ(lastEffect(), menus::kEffectClick) << t.tab;
    }
    // Taken again because the tabs have replaced the screen that open returned.
    screen = topMenu();
    forgetEffects();
    tapItem(248);
    ticks(1);
    EXPECT_EQ(top(), screen) << "the screen's own tab does nothing";
    EXPECT_EQ(lastEffect(), -1);
    tapItem(menus::kTextBack);
    // Going back waits out the same 13 updates as a start, whereas a tab needs one.
    ticks(13);
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_EQ(topMenu()->titleTextId, core::kNoText) << "the main menu";
    EXPECT_EQ(lastEffect(), menus::kEffectBack);
}

TEST_F(RaceSetupTest, TheTrackShownBecomesTheRaceTrackOnlyWhenItCanBeChosen) {
    setup().raceTrack = 2;
    auto* tracks = dynamic_cast<menus::CarouselScreen*>(open(menus::createTrackSelectScreen(app())));
    ASSERT_NE(tracks, nullptr);
    // The carousel's position is a table row and the race track is an id, so the two are compared
    // through trackRowOfId.
    EXPECT_EQ(tracks->current, menus::trackRowOfId(2));
    // These just receive the item's position. The test uses the return value, which tells whether
    // the item is there to be touched.
    int32_t x = 0;
    int32_t y = 0;
    tapItem(menus::kTextNext);
    ticks(1);
    EXPECT_EQ(setup().raceTrack, 3);
    EXPECT_TRUE(tracks->itemCentre(menus::kTextStart, x, y));
    tapItem(menus::kTextNext);
    ticks(1);
    EXPECT_EQ(setup().raceTrack, 3) << "track 4 is locked: the race keeps track 3";
    EXPECT_FALSE(tracks->itemCentre(menus::kTextStart, x, y)) << "no start item under the lock";

    // Put on the first row by hand to test both ends: Previous goes from 0 to kTrackCount - 1, and
    // Next from there to 0.
    tracks->current = 0;
    tapItem(menus::kTextPrevious);
    ticks(1);
    EXPECT_EQ(tracks->current, menus::kTrackCount - 1) << "from the first back to the last";
    tapItem(menus::kTextNext);
    ticks(1);
    EXPECT_EQ(tracks->current, 0);

    app().states.clearStates();
    setup().raceTrack = 9;
    // The carousel opened earlier went with clearStates, so the pointer has to be set anew before
    // it is used.
    tracks = dynamic_cast<menus::CarouselScreen*>(open(menus::createTrackSelectScreen(app())));
    EXPECT_EQ(tracks->current, menus::trackRowOfId(3)) << "a race track without a row shows track 3";
}

class RaceSettingsTest : public RaceSetupFixture {
protected:
    // Gives null when the screen on top is not the race settings, which one of the tests checks
    // before going on.
    menus::RaceSettingsScreen* openSettings() {
        return dynamic_cast<menus::RaceSettingsScreen*>(open(menus::createRaceSettingsScreen(app())));
    }
    // Whether the knob of slider k can be touched.
    static bool sliderReachable(const menus::MenuScreen& screen, int32_t k) {
        // Slider zones are numbered after the tabs and items, three to a slider: the button for
        // less, the button for more, then the knob. The knob of slider 1 is therefore tabCount +
        // itemCount + 5.
        const core::TouchZone* knob = screen.findZone(screen.tabCount + screen.itemCount + 3 * k + 2);
        // A slider that the mode does not offer may have no zone, or one whose right edge lies
        // left of its left edge, which no touch can hit.
        return knob != nullptr && knob->x2 >= knob->x1;
    }
};

TEST_F(RaceSettingsTest, EachModeHasItsSlidersAndStoresWhatTheyAllow) {
    const struct {
        int32_t mode;
        int32_t laps, opponents;
        bool lapsSlider, opponentsSlider;
    } modes[] = {{0, 3, 7, true, true}, {1, 4, 4, false, true}, {2, 3, 7, false, false}, {3, 3, 0, true, false}};
    for (const auto& m : modes) {
        app().states.clearStates();
        // Starting on page 0 makes the number of Next taps equal to the mode wanted: three taps
        // reach mode 3, passing modes 1 and 2, whose values must not stick.
        setup().raceMode = 0;
        menus::RaceSettingsScreen* screen = openSettings();
        ASSERT_NE(screen, nullptr);
        for (int32_t k = 0; k < m.mode; ++k) {
            tapItem(menus::kTextNext);
            ticks(1);
        }
        // One more update after the last page turn, so that the values are read once the page has
        // settled.
        ticks(1);
        EXPECT_EQ(screen->laps, m.laps) << m.mode;
        EXPECT_EQ(screen->opponents, m.opponents) << m.mode;
        EXPECT_EQ(sliderReachable(*screen, 0), m.lapsSlider) << m.mode;
        EXPECT_EQ(sliderReachable(*screen, 1), m.opponentsSlider) << m.mode;
        tapItem(menus::kTextBack);
        // Waits out the leave delay. From here on the results are read from the set-up, since the
        // screen has left the stack.
        ticks(13);
        EXPECT_EQ(setup().raceMode, m.mode);
        EXPECT_EQ(setup().raceLaps, m.laps);
        EXPECT_EQ(setup().opponentCount, m.opponents);
    }
}

TEST_F(RaceSettingsTest, LeavingByAnyWayStoresWhatTheModeAllowsEvenBeforeItsPageIsDrawn) {
    // The way out is queued first, so that the two page turns before it are
    // handed on first: the screen goes in the same tick, never drawing the
    // score race's page, whose turn sets 8 opponents.
    const struct {
        const char* how;
        int32_t region;
    } exits[] = {{"another tab", kCarTab}, {"the start item", kStartRegion}};
    for (const auto& exit : exits) {
        app().states.clearStates();
        setup().raceMode = 0;
        openSettings();
        app().events.queueStateEvent(exit.region, 0);
        app().events.queueStateEvent(kNextRegion, 0);
        app().events.queueStateEvent(kNextRegion, 0);
        ticks(1);
        EXPECT_EQ(dynamic_cast<menus::RaceSettingsScreen*>(top()), nullptr) << exit.how;
        // Mode 2 shows that both page turns were handled before the exit; with the exit first,
        // mode 0 would have been stored.
        EXPECT_EQ(setup().raceMode, 2) << exit.how;
        EXPECT_EQ(setup().opponentCount, 7) << exit.how;
        EXPECT_EQ(setup().raceLaps, 3) << exit.how;
    }
}

TEST_F(RaceSettingsTest, ThePageFollowsTheRaceModeAndNoOpponentsMeanSevenButInATimeTrial) {
    // Modes outside 0 to 3, such as 7, -1 and the career race, open page 0 and keep their 5
    // opponents. A count of 0 becomes 7 in mode 0 but stays 0 in mode 3.
    const struct {
        int32_t mode, opponents;
        int32_t wantPage, wantOpponents;
    } cases[] = {{1, 5, 1, 5}, {menus::kCareerRaceMode, 5, 0, 5}, {7, 5, 0, 5}, {-1, 5, 0, 5}, {0, 0, 0, 7},
                 {3, 0, 3, 0}};
    for (const auto& c : cases) {
        app().states.clearStates();
        setup().raceMode = c.mode;
        setup().opponentCount = c.opponents;
        const menus::RaceSettingsScreen* screen = openSettings();
        EXPECT_EQ(screen->current, c.wantPage) << c.mode;
        EXPECT_EQ(screen->opponents, c.wantOpponents) << c.mode;
    }
}

TEST_F(RaceSettingsTest, AButtonStepsItsSliderOnTheNextFrameAndNeverPastItsEnd) {
    setup().raceLaps = 5;
    menus::RaceSettingsScreen* screen = openSettings();
    // Region tabCount + itemCount is the laps slider's button for less, and the next one is its
    // button for more.
    const int32_t more = screen->tabCount + screen->itemCount + 1;
    app().events.queueStateEvent(more, 0);
    ticks(1);
    EXPECT_EQ(screen->laps, 5) << "the laps stop at 5";
    app().events.queueStateEvent(more - 1, 0);
    ticks(1);
    EXPECT_EQ(screen->laps, 4);
    // Stepping a slider must not start the leave that a choice on the screen does.
    EXPECT_EQ(screen->phase, menus::kPhaseRunning);
}

}  // namespace
