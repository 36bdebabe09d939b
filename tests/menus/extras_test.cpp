// The extras: what each item opens, the tab bar, the help pages and the
// credits.

#include <gtest/gtest.h>

#include <typeinfo>

#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "menus/credits_screen.h"
#include "menus/extras_menu.h"
#include "menus/help_pages.h"
#include "menus/menu_fixture.h"

namespace {

using menus::menuItem;
using menus_testing::MenuFixture;

// Keeps one plain screen at the bottom of the stack, so a size of 1 means that the extras have
// closed and 2 means that one screen lies over it.
class ExtrasTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        app().states.pushState(newTestScreen({}, {menuItem(140, 0, 40, 40)}));  // what the extras open over
    }
    // The screen gets one tick before the cast, and the result is null if it is not of the
    // requested type.
    template <typename Screen>
    Screen* push(core::GameState* screen) {
        app().states.pushState(screen);
        ticks(1);
        return dynamic_cast<Screen*>(screen);
    }
    menus::HelpPagesScreen* help() { return dynamic_cast<menus::HelpPagesScreen*>(top()); }
};

TEST_F(ExtrasTest, EachItemOpensItsScreenAfterTheLeaveDelay) {
    // Two fields choose the checks: no title means that the item only closes the extras, and a
    // title without a first text means the credits in place of help pages.
    struct Case {
        core::TextId item;
        core::TextId title;  // of the screen opened; -1: back, the extras close
        core::TextId firstText;
        int32_t effect;
    };
    const Case cases[] = {
        {140, 495, 575, menus::kEffectSelect},
        {141, 141, 470, menus::kEffectSelect},
        {142, 142, core::kNoText, menus::kEffectSelect},
        {258, core::kNoText, core::kNoText, menus::kEffectBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto* extras = push<menus::MenuScreen>(menus::createExtrasMenu(app()));
        // Clears what opening the extras may have played, so the effect found later belongs to the
        // tap.
        forgetEffects();
        tapItem(c.item);
        // The tap is acted on at the 13th tick, so after twelve the extras must still be on top.
        ticks(12);
        EXPECT_EQ(top(), extras) << "still waiting";
        ticks(1);
        EXPECT_EQ(lastEffect(), c.effect);
        if (c.title == core::kNoText) {
            EXPECT_EQ(app().states.size(), 1);
            continue;
        }
        // The bottom screen, the extras and the screen just opened.
        ASSERT_EQ(app().states.size(), 3);
        EXPECT_EQ(topMenu()->titleTextId, c.title);
        if (c.firstText != core::kNoText) {
            ASSERT_NE(help(), nullptr);
            EXPECT_EQ(help()->firstText, c.firstText);
        } else {
            EXPECT_NE(dynamic_cast<menus::CreditsScreen*>(top()), nullptr);
        }
        // Closes the opened screen and then the extras, so the next case starts over the bottom
        // screen alone. The back case skips this because the extras have already gone.
        app().states.popState();
        app().states.popState();
    }
}

TEST_F(ExtrasTest, ATabReplacesTheExtrasAtOnce) {
    push<menus::MenuScreen>(menus::createExtrasMenu(app()));
    forgetEffects();
    tapItem(137);
    ticks(1);
    // The size stays at 2 because the new screen takes the place of the extras. One tick is enough
    // here: a tab has no leave delay, and it plays the click effect instead of the select one.
    EXPECT_EQ(app().states.size(), 2);
    EXPECT_EQ(topMenu()->titleTextId, 137);
    EXPECT_EQ(lastEffect(), menus::kEffectClick);
}

TEST_F(ExtrasTest, TheHelpTurnsThroughThreePagesBothWays) {
    menus::HelpPagesScreen* pages = push<menus::HelpPagesScreen>(menus::createHelpPages(app(), 495, 575, 8));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->count, 3) << "always three pages";
    std::vector<int32_t> seen;
    // Item 403 turns forward and wraps, giving pages 1, 2 and 0. Item 402 then steps back from 0
    // to the last page, 2.
    for (int i = 0; i < 3; ++i) {
        tapItem(403);
        ticks(1);
        seen.push_back(pages->current);
        EXPECT_FALSE(pages->steppedBack);
    }
    tapItem(402);
    ticks(1);
    seen.push_back(pages->current);
    EXPECT_TRUE(pages->steppedBack);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 2}));
    EXPECT_EQ(menus::helpPageHeading(575, 0), 575);
    EXPECT_EQ(menus::helpPageHeading(575, 1), 579);
    EXPECT_EQ(menus::helpPageHeading(575, 2), 583);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_FALSE(pages->itemCentre(255, x, y)) << "the start item is out of reach";
}

TEST_F(ExtrasTest, TheControlsHelpAlwaysShowsItsOnePageWithoutArrows) {
    menus::HelpPagesScreen* pages = push<menus::HelpPagesScreen>(menus::createHelpPages(app(), 141, 470, 3));
    EXPECT_EQ(pages->firstText, 483);
    // A copy, not a pointer, so the comparison below is with the zone as it stood before the tick.
    const core::TouchZone before = *pages->findZone(2);
    // The event is queued directly because there is no arrow on the screen to tap.
    app().events.queueStateEvent(2, 0);  // next
    ticks(1);
    EXPECT_EQ(pages->current, 0);
    EXPECT_EQ(pages->findZone(2)->x1, before.x1) << "no arrow is placed";
    EXPECT_EQ(menus::helpPageHeading(483, 0), 483);
}

TEST_F(ExtrasTest, ARunWithoutItsClosingTildeEndsWithItsBankAndBackStillLeaves) {
    // Bank 0 ends at entry 1023; bank 1 starts at 1024 with a "~" it must not lend.
    useTexts({{1019, "Heading"}, {1020, "~"}, {1021, "Last page"}, {1022, "Body"}, {1023, "More"}, {1025, "~"}});
    // A "~" closes a page and the next entry is the following heading: the one at 1020 makes 1021
    // the heading of page 1. No other follows up to 1023, so page 2 has none. Searching on into
    // bank 1 would wrongly find the "~" at 1025.
    EXPECT_EQ(menus::helpPageHeading(1019, 1), 1021);
    EXPECT_EQ(menus::helpPageHeading(1019, 2), core::kNoText);
    EXPECT_EQ(menus::helpPageHeading(1021, 1), core::kNoText);
    push<menus::HelpPagesScreen>(menus::createHelpPages(app(), 495, 1019, 3));
    for (int page = 0; page < 3; ++page) {
        tapItem(403);
        ticks(1);  // draws the page, empty from the third on
    }
    forgetEffects();
    tapItem(258);
    ticks(13);
    EXPECT_EQ(app().states.size(), 1) << "back leaves";
    EXPECT_EQ(lastEffect(), menus::kEffectBack);
}

TEST_F(ExtrasTest, TheCreditsScrollUpFollowEachPenMovementOnceAndStartAgainAtTheBottom) {
    menus::CreditsScreen* credits = push<menus::CreditsScreen>(menus::createCreditsScreen(app()));
    const int32_t start = core::display().gameHeight - 25;
    // This is the second tick after the one in push, yet the list has moved up by only one pixel
    // in all.
    ticks(1);
    EXPECT_EQ(credits->scrollY, start - 1);
    // Both moves fall within one tick and add up: 10 + 5 = 15 pixels down, on top of the tick's
    // own step of one up.
    core::dispatchPenDown(100, 120);
    core::dispatchPenMove(100, 130);
    core::dispatchPenMove(100, 135);
    ticks(1);
    EXPECT_EQ(credits->scrollY, start - 2 + 15);
    ticks(1);
    EXPECT_EQ(credits->scrollY, start - 3 + 15) << "a movement is taken once";
    core::dispatchPenUp(100, 135);

    credits->scrollY = start;
    int32_t restarts = 0;
    int32_t lowest = start;
    // With no pen down scrollY only falls, so a rise marks a restart. The limit of 2000 ticks ends
    // the loop if no restart comes.
    for (int i = 0; i < 2000 && restarts < 2; ++i) {
        const int32_t before = credits->scrollY;
        ticks(1);
        lowest = std::min(lowest, credits->scrollY);
        restarts += credits->scrollY > before ? 1 : 0;
        if (credits->scrollY > before) {
            EXPECT_EQ(credits->scrollY, start);
        }
    }
    EXPECT_EQ(restarts, 2) << "the credits loop";
    EXPECT_LT(lowest, 0) << "the first texts have passed above the top first";

    // Movements that end above the list are not taken.
    credits->scrollY = start;
    // The first move ends at 20, above the list, so its 210 pixels are dropped and only the tick's
    // own step remains. The next two end inside it and count in full: from 20 to 230 is +210, from
    // 230 to 40 is -190, together +20.
    core::dispatchPenDown(100, 230);
    core::dispatchPenMove(100, 20);
    ticks(1);
    EXPECT_EQ(credits->scrollY, start - 1);
    core::dispatchPenMove(100, 230);
    core::dispatchPenMove(100, 40);
    ticks(1);
    EXPECT_EQ(credits->scrollY, start - 2 + 20);
    core::dispatchPenUp(100, 40);

    // Dragged up far enough, the last text passes the top and the credits start again.
    bool restarted = false;
    // Each drag takes the list up by 190 pixels plus one for the tick, so six drags cover at most
    // 1146.
    for (int drag = 0; drag < 6 && !restarted; ++drag) {
        const int32_t before = credits->scrollY;
        core::dispatchPenDown(100, 230);
        core::dispatchPenMove(100, 40);
        ticks(1);
        core::dispatchPenUp(100, 40);
        restarted = credits->scrollY > before;
    }
    EXPECT_TRUE(restarted);
    // The restart goes exactly to the start position; what the drag overshot is not carried over.
    EXPECT_EQ(credits->scrollY, start);
}

}  // namespace
