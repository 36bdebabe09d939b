// The base layout of a menu screen in both orientations: the tab bar, the
// content size, the centred rows and the places of the special items. The
// frame sizes are the demo art's: tabs 80 by 60 wide and 60 by 32 upright,
// rows 220 by 26, start buttons 100 by 32 wide and 120 by 36 upright, back
// 56 by 26, small buttons 70 by 26, the field 160 by 26, corners 40 by 40.

#include <gtest/gtest.h>

#include "core/display.h"
#include "core/game_app.h"
#include "core/tutorial_hints.h"
#include "menus/main_tabs.h"
#include "menus/menu_fixture.h"

namespace {

using menus::menuItem;
using menus_testing::MenuFixture;
using menus_testing::TestScreen;

constexpr int32_t kLandscape = 2;
constexpr int32_t kPortrait = 4;

struct Rect {
    int32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// Lets a failed comparison print the rectangle in readable form.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// The zone's x2 and y2 belong to it, hence the 1 added to each size. A missing zone gives -1
// throughout, which differs from an unplaced one, whose corner is at 0, 0.
Rect zoneRect(const core::GameState& state, int32_t region) {
    const core::TouchZone* zone = state.findZone(region);
    return zone == nullptr ? Rect{-1, -1, -1, -1}
                           : Rect{zone->x1, zone->y1, zone->x2 - zone->x1 + 1, zone->y2 - zone->y1 + 1};
}

std::vector<core::MenuItem> mainTabs() {
    return {menus::kMainTabs.begin(), menus::kMainTabs.end()};
}

class MenuLayoutTest : public MenuFixture {};

TEST_F(MenuLayoutTest, TheTabBarStandsDownTheRightEdgeOrAlongTheBottomAndTakesItsRoomFromTheContent) {
    struct Case {
        int32_t mode;
        int32_t contentWidth, contentHeight;
        Rect firstTab, lastTab;
    };
    // Landscape is 400 by 240: tabs 80 wide leave 320, and four of 60 fill the height. Portrait is
    // 240 by 400: tabs 32 high leave 368, and four of 60 fill the width.
    const Case cases[] = {
        {kLandscape, 320, 240, {320, 0, 80, 60}, {320, 180, 80, 60}},
        {kPortrait, 240, 368, {0, 368, 60, 32}, {180, 368, 60, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setOrientation(c.mode);
        TestScreen* screen = newTestScreen(mainTabs(), {menuItem(140, 0, 40, 40)});
        // The push lays the screen out at once, so no tick is needed before the places are read.
        app().states.pushState(screen);
        EXPECT_EQ(screen->contentWidth, c.contentWidth);
        EXPECT_EQ(screen->contentHeight, c.contentHeight);
        EXPECT_EQ(zoneRect(*screen, 0), c.firstTab);
        EXPECT_EQ(zoneRect(*screen, 3), c.lastTab);
        app().states.clearStates();
    }
}

TEST_F(MenuLayoutTest, RowsAreCentredBelowTheTitleBarUnlessTheScreenSetsTheFirstRow) {
    struct Case {
        int32_t mode;
        bool tabs;
        int32_t headerOffset;
        int32_t firstRowY;
        int32_t rowX, rowY;
    };
    // Three rows of 26 with 2 between count 84; back and start count nothing.
    const Case cases[] = {
        {kLandscape, true, 0, -1, 50, 93}, {kLandscape, false, 0, -1, 90, 93}, {kLandscape, true, 20, -1, 50, 103},
        {kLandscape, true, 0, 60, 50, 60}, {kPortrait, true, 0, -1, 10, 157},  {kPortrait, true, 20, -1, 10, 167},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " tabs " << c.tabs << " offset " << c.headerOffset);
        setOrientation(c.mode);
        TestScreen* screen = newTestScreen(c.tabs ? mainTabs() : std::vector<core::MenuItem>{},
                                           {menuItem(140, 0, 39, 39), menuItem(141, 0, 40, 40),
                                            menuItem(142, 0, 41, 41), menuItem(258, 0, 7, 8), menuItem(255, 0, 1, 2)});
        screen->wantedHeaderOffset = c.headerOffset;
        app().states.pushState(screen);
        if (c.firstRowY != -1) {
            // Set on the pushed screen, so resume() is needed to lay it out again with the given
            // first row.
            screen->firstRowY = c.firstRowY;
            screen->resume();
        }
        // Regions are numbered with the tabs first, so the first row is region 4 with the main
        // tabs and 0 without.
        const int32_t first = screen->tabCount;
        for (int32_t row = 0; row < 3; ++row) {
            EXPECT_EQ(zoneRect(*screen, first + row), (Rect{c.rowX, c.rowY + 28 * row, 220, 26})) << row;
        }
        app().states.clearStates();
    }
}

TEST_F(MenuLayoutTest, EverySpecialItemHasItsOwnPlaceInBothOrientations) {
    // The place follows from the text id together with the flags: 32 and 33 appear twice, once as
    // a bottom pair and once without the flag, and land in different places. Ids such as 258 and
    // 304, or 255 and 153, share one place. The order must match the two lists of rectangles
    // below.
    const std::vector<core::MenuItem> items = {
        menuItem(258, 0, 7, 8),
        menuItem(304, 0, 9, 10),
        menuItem(255, 0, 1, 2),
        menuItem(153, 0, 1, 2),
        menuItem(385, 0, 51, 52),
        menuItem(382, 0, 51, 52),
        menuItem(383, 0, 51, 52),
        menuItem(145, 0, 51, 52),
        menuItem(259, 0, 53, 53),
        menuItem(250, 0, 1, 2),
        menuItem(139, menus::kItemCornerRight, 12, 13),
        menuItem(144, menus::kItemCornerLeft, 70, 71),
        menuItem(32, menus::kItemBottomPair, 51, 52),
        menuItem(33, menus::kItemBottomPair, 51, 52),
        menuItem(32, 0, 51, 52),
        menuItem(33, 0, 51, 52),
        menuItem(140, 0, 40, 40),  // the one row: ten items above it count
    };
    // The last entry shows the row block growing upwards: ten counted rows of 28 make 280, so the
    // first stands at (240 + 30 - 280) / 2, which is -5 and partly above the screen.
    const std::vector<Rect> landscape = {
        {5, 3, 56, 26},     {5, 3, 56, 26},     {220, 200, 100, 32}, {220, 200, 100, 32}, {230, 200, 70, 26},
        {140, 200, 70, 26}, {140, 200, 70, 26}, {15, 200, 70, 26},   {80, 209, 160, 26},  {100, 130, 120, 36},
        {270, 190, 40, 40}, {10, 190, 40, 40},  {45, 205, 70, 26},   {198, 205, 70, 26},  {40, 160, 70, 26},
        {280, 160, 70, 26}, {50, -5, 220, 26},
    };
    // The same ten rows fit here, starting at (368 + 30 - 280) / 2, which is 59.
    const std::vector<Rect> portrait = {
        {5, 3, 56, 26},     {5, 3, 56, 26},    {60, 330, 120, 36}, {60, 330, 120, 36}, {130, 330, 70, 26},
        {40, 330, 70, 26},  {40, 330, 70, 26}, {965, 308, 70, 26}, {40, 325, 160, 26}, {60, 290, 120, 36},
        {190, 306, 40, 40}, {10, 306, 40, 40}, {45, 309, 70, 26},  {118, 309, 70, 26}, {40, 240, 70, 26},
        {120, 240, 70, 26}, {10, 59, 220, 26},
    };
    for (const auto& [mode, expected] : {std::pair{kLandscape, landscape}, std::pair{kPortrait, portrait}}) {
        setOrientation(mode);
        TestScreen* screen = newTestScreen(mainTabs(), items);
        app().states.pushState(screen);
        for (size_t i = 0; i < items.size(); ++i) {
            // The four tabs take regions 0 to 3, so item i is region 4 + i.
            EXPECT_EQ(zoneRect(*screen, 4 + static_cast<int32_t>(i)), expected[i])
                << "mode " << mode << " item " << items[i].textId;
        }
        int32_t x = 0;
        int32_t y = 0;
        // kept: item 145 stands out of reach in portrait
        EXPECT_EQ(screen->itemCentre(145, x, y), mode == kLandscape) << mode;
        app().states.clearStates();
    }
}

TEST_F(MenuLayoutTest, EnteringMakesOneRegionPerEntryAndStopsTheHintsAndTheMainBarLightsNoTab) {
    // Set to a running phase so that the check below can see that entering the screen stopped the
    // hints.
    app().hints.hintPhase = 1;
    TestScreen* screen = newTestScreen(mainTabs(), {menuItem(140, 0, 40, 40), menuItem(258, 0, 7, 8)});
    // A tab is asked for on purpose: the base layout has to override it for the main bar.
    screen->wantedTab = 2;
    screen->wantedHeaderRegions = 1;
    screen->wantedExtraRegions = 3;
    app().states.pushState(screen);
    // Four tabs, two items, one header region and three extra ones make ten entries, each with one
    // zone.
    ASSERT_EQ(screen->entryCount, 4 + 2 + 1 + 3);
    ASSERT_EQ(screen->zones().size(), 10u);
    for (int32_t region = 0; region < 10; ++region) {
        // Ids run without gaps in the order of the entries, so a region number can also serve as
        // an index.
        EXPECT_EQ(screen->zones()[static_cast<size_t>(region)].id, region);
    }
    EXPECT_EQ(screen->entries[4].textId, 140);
    EXPECT_EQ(screen->entries[6].textId, 0) << "the extra entries stay clear";
    EXPECT_EQ(zoneRect(*screen, 8), (Rect{0, 0, -1, -1})) << "an extra region nobody places cannot be hit";
    EXPECT_EQ(app().hints.hintPhase, core::kHintNone);
    EXPECT_EQ(screen->currentTab, -1) << "the base layout lights no tab of the main bar";
    EXPECT_TRUE(screen->animatedBackground);
    // No tick has run since the push, so the screen is still in its first phase and nothing has
    // the focus.
    EXPECT_EQ(screen->phase, menus::kPhaseFirst);
    EXPECT_EQ(screen->focus, -1);
}

}  // namespace
