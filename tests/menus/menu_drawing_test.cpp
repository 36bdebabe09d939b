// The drawing of menu screens: the background strip, the title, greyed
// rows, both sliders and the labels.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/ui_helpers.h"
#include "menus/main_tabs.h"
#include "menus/menu_fixture.h"

namespace {

using menus::menuItem;
using menus_testing::MenuFixture;
using menus_testing::TestScreen;
using Frame = std::vector<uint16_t>;

// Fills the back buffer before each drawing, so a pixel that still holds it afterwards was not
// drawn. This works only as long as the art under test doesn't use the colour.
constexpr uint16_t kSentinel = 0xF81F;
constexpr int32_t kLandscape = 2;
constexpr int32_t kPortrait = 4;

// Fills the whole buffer but returns only the gameWidth by gameHeight pixels in use, so two frames
// can be compared only within one orientation. The drawing also stays in the back buffer, where
// pixel() and the scan for gaps read it.
Frame render(const std::function<void()>& draw) {
    core::Display& d = core::display();
    std::fill(d.backBuffer.begin(), d.backBuffer.end(), kSentinel);
    draw();
    return {d.backBuffer.begin(), d.backBuffer.begin() + d.gameWidth * d.gameHeight};
}

// Rows lie gameWidth apart with no padding. The position isn't checked, so it must be inside the
// game area.
uint16_t pixel(int32_t x, int32_t y) {
    const core::Display& d = core::display();
    return d.backBuffer[static_cast<size_t>(y * d.gameWidth + x)];
}

class MenuDrawingTest : public MenuFixture {
protected:
    // setUp runs before the push because the screen reads its wanted values when it defines its
    // items on entering. The tick after the push gives the screen its first update and drawing.
    TestScreen* pushScreen(std::vector<core::MenuItem> tabs, std::vector<core::MenuItem> items,
                           const std::function<void(TestScreen&)>& setUp = {}) {
        TestScreen* screen = newTestScreen(std::move(tabs), std::move(items));
        if (setUp) {
            setUp(*screen);
        }
        app().states.pushState(screen);
        ticks(1);
        return screen;
    }
    // The result is dereferenced unchecked, so a test may ask only for a bank that the fixture's
    // SetUp has loaded.
    content::SpriteBank& bank(int32_t i) { return *content::loadedBank(app().spriteSet, i); }
    // A screen that draws a slider every frame, with its regions after no items.
    TestScreen* pushSlider(int32_t extraRegions, const std::function<void(TestScreen&)>& drawSlider) {
        // With no tabs and no items, the slider's own regions are numbered from 0. The drawing
        // function is kept by the screen and refers to the caller's local value, so callers clear
        // the stack before that value goes out of scope.
        TestScreen* screen = pushScreen({}, {}, [&](TestScreen& s) {
            s.wantedExtraRegions = extraRegions;
            s.drawWidgets = drawSlider;
        });
        // Drops sounds from entering the screen, so lastEffect() afterwards speaks only of the
        // slider.
        forgetEffects();
        return screen;
    }
    // Takes a knob with the pen, drags it over a frame and lets it go.
    void dragKnob(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
        // The down and the move need a tick each, because the slider handles the pen while it is
        // drawn. No tick follows the pen-up, so callers see what the pen-up alone did to the zone.
        core::dispatchPenDown(fromX, fromY);
        ticks(1);  // the knob takes the pen
        core::dispatchPenMove(toX, toY);
        ticks(1);
        core::dispatchPenUp(toX, toY);
    }
};

TEST_F(MenuDrawingTest, TheStripKeepsTheContentCoveredAsItScrollsAndWrapsAndOutlivesTheScreen) {
    for (const int32_t mode : {kLandscape, kPortrait}) {
        SCOPED_TRACE(mode);
        setOrientation(mode);
        // The scroll is shared by all menu screens and survives clearStates, so each orientation
        // has to start from a clean one.
        menus::backgroundScroll() = {};
        TestScreen* screen = pushScreen({menus::kMainTabs.begin(), menus::kMainTabs.end()}, {});
        ASSERT_TRUE(screen->animatedBackground);
        EXPECT_EQ(menus::backgroundScroll().x, 0) << "entering leaves the strip where it was";
        // With a content width of 320 in landscape this is -64, in portrait with 240 it is -144.
        const int32_t runOut = screen->contentWidth - 384;  // the strip is wrapped once x reaches this
        // From shortly before the strip runs out to well after the next one took over.
        menus::backgroundScroll().x = runOut + 30;
        int32_t expectedX = runOut + 30;
        int32_t expectedFrame = 0;
        // The first 30 moves, in frames 0 to 116, bring x down to runOut. Frame 117 wraps it to
        // -15 and switches the strip, and the 40 moves left end at -55, which is short of a second
        // wrap in both orientations.
        for (uint32_t frame = 0; frame < 4 * 30 + 4 * 40; ++frame) {
            // No ticks run inside the loop: the count is set by hand and the background drawn
            // directly, so each frame's movement is known exactly.
            app().updateCount = frame;
            render([&] { screen->drawBackground(); });
            const core::Display& d = core::display();
            for (int32_t y = 0; y < d.gameHeight; ++y) {
                const auto row = d.backBuffer.begin() + y * d.gameWidth;
                // Only the content width is scanned, since the tab bar may take the columns to its
                // right and the background needn't cover those.
                const auto gap = std::find(row, row + screen->contentWidth, kSentinel);
                ASSERT_EQ(gap, row + screen->contentWidth)
                    << "a gap at " << gap - row << "," << y << " in frame " << frame;
            }
            // The wrap is tested before the move, so a strip standing exactly at runOut is
            // replaced in the next frame, whether or not that frame also moves it.
            if (expectedX <= runOut) {
                expectedX = -15;
                expectedFrame = 1 - expectedFrame;
            }
            expectedX -= frame % 4 == 0 ? 1 : 0;  // one pixel every four frames
            ASSERT_EQ(menus::backgroundScroll().x, expectedX) << frame;
            ASSERT_EQ(menus::backgroundScroll().frame, expectedFrame) << frame;
        }
        EXPECT_EQ(expectedFrame, 1) << "the next strip took over";
        // Taken before the second screen is pushed; the one tick after that draws once, so x may
        // differ by a single pixel at most, and only when the update count divides by four.
        const menus::BackgroundScroll kept = menus::backgroundScroll();
        app().states.pushState(newTestScreen({menus::kMainTabs.begin(), menus::kMainTabs.end()}, {}));
        ticks(1);
        EXPECT_EQ(menus::backgroundScroll().x, kept.x - (app().updateCount % 4 == 0 ? 1 : 0))
            << "the next screen goes on from there";
        app().states.clearStates();
    }
}

TEST_F(MenuDrawingTest, ATitleThatFitsStandsInTheBarAndOneTooWideIsWrappedLower) {
    const std::string wide = "A title much too wide for the bar";
    const std::string middle = "Twenty letters title";
    useTexts({{900, wide}, {901, middle}});
    content::SpriteBank& titles = bank(25);
    int32_t middleWidth = 0;
    content::measureText(titles, middle.c_str(), &middleWidth, nullptr, 0, static_cast<int32_t>(middle.size()) - 1);
    // The cases below rest on this width: the same title must fit the 400 of a bare landscape bar,
    // yet be too wide for the 240 left beside a header region and for the 240 of portrait. A
    // change of the demo font that breaks this stops the test here.
    ASSERT_GT(middleWidth, 240) << "wider than the landscape room beside a header region";
    ASSERT_LT(middleWidth, 380);
    struct Case {
        int32_t mode;
        core::TextId title;
        int32_t headerRegions;
        int32_t headerOffset;
        bool wrapped;
        int32_t cx;
        // The room for the title. Wrapped text gets 20 less, so 400 gives lines of up to 380 and
        // 240 gives 220.
        int32_t limit;
    };
    const Case cases[] = {
        {kLandscape, 142, 0, 0, false, 200, 400}, {kLandscape, 142, 1, 20, false, 200, 240},
        {kLandscape, 900, 0, 0, true, 200, 400},  {kLandscape, 901, 0, 0, false, 200, 400},
        {kLandscape, 901, 1, 0, true, 200, 240},  {kPortrait, 142, 1, 0, false, 160, 160},
        {kPortrait, 901, 0, 10, true, 120, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " title " << c.title << " header " << c.headerRegions);
        setOrientation(c.mode);
        // Title, header regions and offset all have to be set before the push, as they are read on
        // entering.
        TestScreen* screen = pushScreen({}, {}, [&](TestScreen& s) {
            s.wantedTitle = c.title;
            s.wantedHeaderRegions = c.headerRegions;
            s.wantedHeaderOffset = c.headerOffset;
        });
        const Frame actual = render([&] { screen->drawTitle(); });
        // The expected frame is built from the same drawing calls with the places written out, so
        // every pixel counts. The bar comes first because the text lies over it.
        const Frame expected = render([&] {
            content::drawBankFrame(bank(21), 11, 0, c.headerOffset, 0);
            if (c.wrapped) {
                // Wrapped text uses the smaller bank 24 font and is centred on a point 14 below
                // the header offset, so its lines spread above and below that point; a single line
                // hangs from 8 below it.
                core::drawWrapped(bank(24), core::getText(c.title), c.limit - 20, c.cx, c.headerOffset + 14,
                                  content::kAnchorCentreX | content::kAnchorCentreY);
            } else {
                content::drawText(bank(25), core::getText(c.title), c.cx, c.headerOffset + 8, content::kAnchorCentreX,
                                  0);
            }
        });
        EXPECT_TRUE(actual == expected);
        app().states.clearStates();
    }
}

TEST_F(MenuDrawingTest, TheLevelTitleShowsTheLevelAfterItsText) {
    TestScreen* screen = pushScreen({}, {}, [](TestScreen& s) { s.wantedTitle = 413; });
    // The level passed here affects only the returned text. The drawn title below shows level 1,
    // as nothing on this screen chose another.
    EXPECT_EQ(std::string(screen->formatLevelTitle(3)), std::string(core::getText(413)) + " 3");
    const Frame actual = render([&] { screen->drawTitle(); });
    const Frame expected = render([&] {
        content::drawBankFrame(bank(21), 11, 0, 0, 0);
        content::drawText(bank(25), (std::string(core::getText(413)) + " 1").c_str(), 200, 8, content::kAnchorCentreX,
                          0);
    });
    EXPECT_TRUE(actual == expected);
}

TEST_F(MenuDrawingTest, ARowIsLitWhenFocusedAndGreyedWhenDisabledEvenIfFocused) {
    // The row carries no label, so the pixel sampled below is the row's own art and not part of a
    // letter.
    TestScreen* screen = pushScreen({}, {menuItem(140, menus::kItemNoLabel, 40, 40)});
    const core::TouchZone* zone = screen->findZone(0);
    const int32_t x = zone->x1 + 20;
    const int32_t y = zone->y1 + 13;
    // Sets both focus and the disabled state on every call, so the result doesn't depend on the
    // order of the calls.
    auto rowColour = [&](bool focused, bool disabled) {
        screen->focus = focused ? 0 : -1;
        disabled ? screen->disableItem(0) : screen->enableItem(0);
        render([&] { screen->drawItem(0, 0); });
        return pixel(x, y);
    };
    const uint16_t normal = rowColour(false, false);
    const uint16_t lit = rowColour(true, false);
    const uint16_t greyed = rowColour(false, true);
    EXPECT_NE(normal, kSentinel);
    EXPECT_NE(lit, normal);
    EXPECT_NE(greyed, lit);
    EXPECT_NE(greyed, normal);
    // Being disabled wins over the focus: the row looks just as it does when greyed without it.
    EXPECT_EQ(rowColour(true, true), greyed);
    // Greying tints the bank while drawing, and the bank is shared, so a tint left behind would
    // colour whatever is drawn from it next.
    EXPECT_EQ(bank(21).colour, content::kNoTint) << "the tint is put back";
}

// One slider: its value, how it is set up, what is done to it, and what
// comes of it. The demo slider: buttons 28 wide, a knob 14 wide; centred on
// (200, 120), the bar runs from 125 and the knob can travel 136.
struct SliderCase {
    const char* name;
    int32_t value, min, max;
    // Read by the horizontal test only; the vertical slider takes no such argument.
    bool enabled;
    enum Action { None, Less, More, Drag } action;
    // Where the pen ends up along the slider's direction: an x for the horizontal slider, a y for
    // the vertical one.
    int32_t dragX;
    int32_t expected;
    // Whether the click sound plays afterwards. A button or knob that takes the pen clicks even if
    // the value is already at its end.
    bool click;
};

TEST_F(MenuDrawingTest, TheHorizontalSliderStepsDragsAndStopsAtItsEnds) {
    // Two cases leave the sound silent on an enabled slider. With equal ends the value 5 stays,
    // although it lies outside 10 to 10, and a value of 500 is brought down to 100 merely by
    // drawing.
    const SliderCase cases[] = {
        {"less steps down", 50, 0, 100, true, SliderCase::Less, 0, 49, true},
        {"more steps up", 50, 0, 100, true, SliderCase::More, 0, 51, true},
        {"less at the minimum stays", 0, 0, 100, true, SliderCase::Less, 0, 0, true},
        {"more at the maximum stays", 100, 0, 100, true, SliderCase::More, 0, 100, true},
        {"a drag to the middle", 0, 0, 100, true, SliderCase::Drag, 200, 50, true},
        {"a drag past the right end", 0, 0, 100, true, SliderCase::Drag, 390, 100, true},
        {"a drag past the left end", 60, -40, 60, true, SliderCase::Drag, 2, -40, true},
        {"disabled, no tap reaches it", 50, 0, 100, false, SliderCase::Less, 0, 50, false},
        {"disabled, no drag reaches it", 0, 0, 100, false, SliderCase::Drag, 390, 0, false},
        {"no range takes no value", 5, 10, 10, true, SliderCase::More, 0, 5, false},
        {"a value outside is brought in", 500, 0, 100, true, SliderCase::None, 0, 100, false},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t value = c.value;
        TestScreen* screen = pushSlider(
            3, [&](TestScreen& self) { self.drawHorizontalSlider(0, c.enabled, 200, 120, c.min, c.max, &value); });
        if (c.action == SliderCase::Less || c.action == SliderCase::More) {
            // The two taps lie 99 pixels to either side of the centre, on the less and the more
            // button.
            tap(c.action == SliderCase::Less ? 101 : 299, 120);
            ticks(1);
        } else if (c.action == SliderCase::Drag) {
            // At least 1, so that a case with equal ends can't divide by zero below.
            const int32_t range = std::max(c.max - c.min, 1);
            // The knob's left edge follows the value, and 7 is half its width. At the value 0 of 0
            // to 100 the pen starts at 132; a drag to 200 covers 68 of the 136 pixels and gives
            // 50.
            dragKnob(125 + (c.value - c.min) * 136 / range + 7, 120, c.dragX, 121);  // from the knob's middle
        }
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(lastEffect() == menus::kEffectClick, c.click);
        EXPECT_FALSE(screen->findZone(2)->dragging) << "the pen-up lets the knob go";
        app().states.clearStates();
    }
}

TEST_F(MenuDrawingTest, TheVerticalSliderDragsInStepsAndTakesNothingWithoutAStep) {
    // The demo knob is 20 high: 100 pixels of travel below y 90.
    const SliderCase cases[] = {
        {"a drag down by half", 0, 0, 10, true, SliderCase::Drag, 165, 5, true},
        {"a drag past the bottom", 0, 0, 10, true, SliderCase::Drag, 400, 10, true},
        {"a drag past the top", 0, 0, 10, true, SliderCase::Drag, 0, 0, true},
        {"the last step stops at the maximum", 0, 0, 40, true, SliderCase::Drag, 400, 40, true},
        {"more values than pixels take none", 7, 0, 200, true, SliderCase::Drag, 400, 7, false},
        {"no range takes none", 5, 5, 5, true, SliderCase::Drag, 400, 5, false},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t value = c.value;
        // One region is enough, because this slider has a knob and no buttons; it is region 0.
        TestScreen* screen =
            pushSlider(1, [&](TestScreen& self) { self.drawVerticalSlider(200, 150, c.min, c.max, &value); });
        dragKnob(200, 99, 201, c.dragX);  // from the middle of the knob's region at the value 0
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(lastEffect() == menus::kEffectClick, c.click);
        EXPECT_FALSE(screen->findZone(0)->dragging) << "the pen-up lets the knob go";
        app().states.clearStates();
    }
}

TEST_F(MenuDrawingTest, LabelsTakeTheSeparatorOfTheLanguageAndTheOnOffWordsOfTheMenusOverARace) {
    // The two pairs differ in case only, so the checks can tell which pair was used.
    useTexts({{1054, "on"}, {1055, "off"}, {4143, "ON"}, {4144, "OFF"}});
    TestScreen* screen = pushScreen({}, {});
    const std::string label = core::getText(290);
    // Only the setting changes and no pack is loaded, so the words stay the same and just the
    // separator differs: language 1 puts a space before the colon.
    core::getSettings().language = 1;
    EXPECT_EQ(std::string(screen->formatTextLabel(290, "x")), label + " : x");
    EXPECT_EQ(std::string(screen->formatNumberLabel(290, -3)), label + " : -3");
    core::getSettings().language = 0;
    EXPECT_EQ(std::string(screen->formatTextLabel(290, "x")), label + ": x");
    EXPECT_EQ(std::string(screen->formatNumberLabel(290, 12)), label + ": 12");
    EXPECT_EQ(std::string(screen->formatOnOffLabel(290, true)), label + ": on");
    EXPECT_EQ(std::string(screen->formatOnOffLabel(290, false)), label + ": off");
    // Over a race the words come from 4143 and 4144 instead of 1054 and 1055.
    app().menuOverRace = true;
    EXPECT_EQ(std::string(screen->formatOnOffLabel(290, true)), label + ": ON");
    EXPECT_EQ(std::string(screen->formatOnOffLabel(290, false)), label + ": OFF");
    // The label of a label may be the text buffer itself.
    EXPECT_EQ(std::string(screen->formatTextLabel(290, screen->getItemText(41))), label + ": " + core::getText(41));
    EXPECT_STREQ(screen->getItemText(core::kNoText), "");
}

TEST_F(MenuDrawingTest, TextsAreCutToTheTextBufferAndATemplateTakesOnlyItsOneNumber) {
    const std::string thousand(1000, 'a');
    useTexts({{140, thousand}, {141, "Lap %s0 of %s1%s2 %d0%%"}, {142, "%s%s%d%n"}});
    TestScreen* screen = pushScreen({}, {});
    // One byte of the buffer is kept for the terminating zero.
    const size_t room = menus::MenuScreen::kTextBufferSize - 1;
    EXPECT_EQ(std::string(screen->getItemText(140)), thousand.substr(0, room));
    // The label alone fills the buffer, so neither the separator nor the value has room left.
    EXPECT_EQ(std::string(screen->formatTextLabel(140, "x")), thousand.substr(0, room));
    EXPECT_EQ(std::string(screen->formatNumberLabel(140, 7)).size(), room);
    // The number goes in without its sign in place of %s0, while %s1, %s2 and %d are dropped. The
    // 0 after %d and the doubled percent sign stay as they are.
    EXPECT_EQ(std::string(screen->formatTextWithNumber(141, -7)), "Lap 7 of  0%%");
    // The magnitude of INT32_MIN is one more than an int32_t can hold, so it can't be had by
    // negating the value in that type.
    EXPECT_EQ(std::string(screen->formatTextWithNumber(141, INT32_MIN)), "Lap 2147483648 of  0%%");
    EXPECT_EQ(std::string(screen->formatTextLabel(142, "x")), "%s%s%d%n: x") << "a label is never a format";
}

}  // namespace
