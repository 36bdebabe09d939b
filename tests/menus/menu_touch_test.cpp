// Touches and commands on a menu screen: the leave delay and the blink,
// tabs, disabled items, busy screens and hints, the event queue's limit,
// and screens that cannot be entered or that replace themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/display.h"
#include "core/game_app.h"
#include "core/tutorial_hints.h"
#include "menus/carousel_screen.h"
#include "menus/help_pages.h"
#include "menus/main_menu.h"
#include "menus/main_tabs.h"
#include "menus/menu_fixture.h"
#include "menus/screen_flow.h"

namespace {

using menus::menuItem;
using menus_testing::MenuFixture;
using menus_testing::NoMemory;
using menus_testing::TestScreen;

// Fills the back buffer before a draw, so that a pixel that differs afterwards must have been
// painted; an item drawn wholly in this colour would count as not shown.
constexpr uint16_t kSentinel = 0xF81F;

// Whether drawing the item now puts any pixel into its zone.
bool itemShows(menus::MenuScreen& screen, int32_t index) {
    core::Display& d = core::display();
    std::fill(d.backBuffer.begin(), d.backBuffer.end(), kSentinel);
    screen.drawItem(index, 0);
    const core::TouchZone* zone = screen.findZone(screen.itemTable[index].region);
    // Both zone edges are inclusive. They are clamped to the display so that a zone reaching past
    // an edge cannot index outside the frame; one that lies wholly outside leaves the loops empty
    // and gives false.
    for (int32_t y = std::max(zone->y1, 0); y <= std::min(zone->y2, d.gameHeight - 1); ++y) {
        for (int32_t x = std::max(zone->x1, 0); x <= std::min(zone->x2, d.gameWidth - 1); ++x) {
            if (d.backBuffer[static_cast<size_t>(y * d.gameWidth + x)] != kSentinel) {
                return true;
            }
        }
    }
    return false;
}

// Empties the queue into a vector of just the events that were waiting. It has to run before the
// next tick, or the screen on top takes the events first.
std::vector<core::StateEvent> takeEvents(core::GameApp& app) {
    std::array<core::StateEvent, core::EventQueue::kCapacity> events;
    const int32_t n = app.events.take(events);
    return {events.begin(), events.begin() + n};
}

class MenuTouchTest : public MenuFixture {
protected:
    TestScreen* pushRows() {
        TestScreen* screen = newTestScreen({}, {menuItem(140, 0, 39, 39), menuItem(141, 0, 40, 40)});
        app().states.pushState(screen);
        ticks(1);  // phase 1: commands are taken
        return screen;
    }
};

TEST_F(MenuTouchTest, AChosenItemBlinksThroughTheLeaveDelayAndIsActedOnInTheThirteenthUpdate) {
    TestScreen* screen = pushRows();
    tapItem(140);
    EXPECT_EQ(screen->focus, 0) << "the item is focused at once";
    std::string shown;
    // After update n the delay stands at 12 - n: update 1 leaves 11, update 8 leaves 4 and update
    // 12 leaves 0. Each character of the string is thus one delay, and the item acts one update
    // after zero.
    for (int update = 1; update <= 13; ++update) {
        ticks(1);
        shown += itemShows(*screen, 0) ? 'x' : '.';
        EXPECT_EQ(screen->acted.empty(), update < 13) << update;
    }
    // Hidden at delays 11 to 8 and 3 to 1; the 13th update acts.
    EXPECT_EQ(shown, "....xxxx...xx");
    EXPECT_EQ(screen->acted, (std::vector<core::TextId>{140}));
    EXPECT_TRUE(itemShows(*screen, 1)) << "an item neither focused nor pressed never blinks";
}

TEST_F(MenuTouchTest, TapsWhileAChoiceWaitsAreDropped) {
    TestScreen* screen = pushRows();
    tapItem(140);
    ticks(2);
    // This tap falls two updates into the delay. The first choice acts 11 updates later, and the
    // 19 left of the 30 would let a second choice run its full 13, so a tap that was merely
    // postponed would show up in acted.
    tapItem(141);
    ticks(30);
    EXPECT_EQ(screen->acted, (std::vector<core::TextId>{140}));
}

// From the main menu a tab pushes its screen, taking the stack from 1 to 2; from a tab's screen
// another tab replaces it, so the stack stays at 2.
TEST_F(MenuTouchTest, ATabActsAtOnceWithAClickAndTheScreensOwnTabDoesNothing) {
    app().states.pushState(menus::createMainMenu(app()));
    ticks(2);
    forgetEffects();
    tapItem(254);
    ticks(1);
    ASSERT_EQ(app().states.size(), 2) << "the tab's screen is pushed over the main menu";
    menus::MenuScreen* career = topMenu();
    ASSERT_NE(career, nullptr);
    EXPECT_EQ(career->titleTextId, 254);
    EXPECT_EQ(career->currentTab, 1);
    EXPECT_EQ(lastEffect(), menus::kEffectClick);

    // The new screen needs an update of its own before it takes taps, and the earlier click must
    // be forgotten or the check for silence would find it.
    ticks(1);
    forgetEffects();
    tapItem(254);
    ticks(1);
    EXPECT_EQ(top(), career);
    EXPECT_EQ(lastEffect(), -1) << "the own tab is silent";

    tapItem(138);
    ticks(1);
    ASSERT_EQ(app().states.size(), 2) << "another tab replaces the screen";
    EXPECT_EQ(topMenu()->titleTextId, 138);
    EXPECT_EQ(lastEffect(), menus::kEffectClick);
}

TEST_F(MenuTouchTest, ADisabledItemPassesTheTouchOnToTheRegionBehindIt) {
    TestScreen* screen = newTestScreen({}, {menuItem(140, 0, 40, 40)});
    screen->wantedExtraRegions = 1;
    screen->extraPlaces = {{1, 0, 0, 400, 240}};  // the whole screen, behind the row
    app().states.pushState(screen);
    ticks(1);
    screen->disableItem(0);
    EXPECT_TRUE(screen->isItemDisabled(0));
    // No tick runs between the tap and takeEvents, so the queue still shows which region took the
    // touch: 1 for the one behind, 0 for the row itself.
    tapItem(140);
    std::vector<core::StateEvent> events = takeEvents(app());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(screen->focus, -1) << "an extra region is no item";

    screen->enableItem(0);
    tapItem(140);
    events = takeEvents(app());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 0);
    EXPECT_EQ(screen->focus, 0);
}

TEST_F(MenuTouchTest, NothingIsTakenWhileTheScreenIsBusyOrAHintShows) {
    TestScreen* screen = pushRows();
    screen->busy = true;
    tapItem(140);
    EXPECT_EQ(app().events.count(), 0);
    EXPECT_EQ(screen->focus, -1);
    screen->busy = false;
    app().hints.hintPhase = 1;
    tapItem(140);
    EXPECT_EQ(app().events.count(), 0);
    app().hints.hintPhase = core::kHintNone;
    // The same tap with nothing in its way. A count of 1 rather than 3 shows that the two earlier
    // taps were dropped, not held back.
    tapItem(140);
    EXPECT_EQ(app().events.count(), 1);
}

TEST_F(MenuTouchTest, TheQueueHoldsFiftyEventsAndTheNewestIsHandedOnFirst) {
    TestScreen* screen = pushRows();
    // Sixty taps overrun the limit of fifty. The 50th and the 60th are both on 141, so the newest
    // event is 141 whichever end of the queue gives way.
    for (int i = 0; i < 30; ++i) {
        tapItem(140);
        tapItem(141);
    }
    EXPECT_EQ(app().events.count(), core::EventQueue::kCapacity);
    ticks(13);
    EXPECT_EQ(screen->acted, (std::vector<core::TextId>{141})) << "the newest; the rest arrive in phase 2";
}

TEST_F(MenuTouchTest, AScreenThatCannotBeEnteredIsTakenOffAgainAndTheOneBelowResumes) {
    TestScreen* below = pushRows();
    below->resumes = 0;
    TestScreen* failing = newTestScreen({}, {menuItem(140, 0, 40, 40)});
    {
        // The screen is built before this guard and the guard ends with the block, so only the
        // entering runs short of memory.
        NoMemory noMemory;  // no room for the entries
        EXPECT_FALSE(menus::pushScreen(app(), failing, "a test screen"));
    }
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_EQ(top(), below);
    EXPECT_EQ(below->resumes, 1);
    EXPECT_FALSE(menus::pushScreen(app(), nullptr, "no screen")) << "nothing to push leaves the stack as it was";
    EXPECT_EQ(top(), below);
    EXPECT_FALSE(menus::replaceScreen(app(), nullptr, "no screen"));
    EXPECT_EQ(top(), below);
}

TEST_F(MenuTouchTest, AScreenThatReplacesItselfOnACommandHandsThatTicksOtherEventsToNoOne) {
    app().states.pushState(menus::createHelpPages(app(), 495, 575, 3));
    ticks(1);
    forgetEffects();
    app().events.queueStateEvent(3, 0);  // back, older
    app().events.queueStateEvent(0, 0);  // start, handed on first
    ticks(1);
    menus::MenuScreen* summary = topMenu();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->titleTextId, 248) << "the start item goes on to the race summary";
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_EQ(lastEffect(), menus::kEffectSelect);
    // Longer than the 13 updates of a leave delay, so a back event that had been taken after all
    // would have acted by now.
    ticks(20);
    EXPECT_EQ(top(), summary) << "the back event reached no one";
}

}  // namespace
