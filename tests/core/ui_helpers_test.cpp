// The gauge, the shortening of texts with dots, and the tap test.

#include "core/ui_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/boot_fixture.h"
#include "core/display.h"
#include "core/game_app.h"

namespace {

using core_testing::BootFixture;

class UiHelpersTest : public BootFixture {
protected:
    // The banks are loaded before the font pointer is fetched. A null font fails the assertion
    // here, and the test body is then not run.
    void SetUp() override {
        BootFixture::SetUp();
        loadBanks({21, 24});
        font = content::loadedBank(app().spriteSet, 24);
        ASSERT_NE(font, nullptr);
    }

    int32_t width(const char* text) const {
        int32_t w = 0;
        // The end is given as the index of the last character, so an empty text passes -1.
        content::measureText(*font, text, &w, nullptr, 0, static_cast<int32_t>(std::strlen(text)) - 1);
        return w;
    }

    // White pixels of a row: only the gauge's fill is pure white.
    int whiteIn(int y) const {
        const core::Display& d = core::display();
        // Rows lie one after another in the back buffer, so row y starts at y * gameWidth. The row
        // is not checked and has to lie on the screen.
        const auto row = d.backBuffer.begin() + y * d.gameWidth;
        return static_cast<int>(std::count(row, row + d.gameWidth, 0xFFFF));
    }

    content::SpriteBank* font = nullptr;
};

TEST_F(UiHelpersTest, TheGaugeFillsItsPercentModulo20TimesFiveOrAllFrom100) {
    int32_t fw = 0;
    int32_t fh = 0;
    core::bankFrameSize(content::loadedBank(app().spriteSet, 21), 68, fw, fh);
    ASSERT_GT(fw, 4);
    struct Case {
        int32_t percent;
        int32_t fill;  // percent of the bar
    };
    // Below 100 the fill is (percent % 20) * 5: 45 leaves 5 and fills 25 percent, 19 fills 95, and
    // 20 falls back to 0. From 100 on the bar is full. Its width is the frame width less 4, and
    // the product is divided by 100 in whole numbers.
    for (const Case c : {Case{45, 25}, Case{20, 0}, Case{19, 95}, Case{100, 100}, Case{250, 100}, Case{0, 0}}) {
        // The buffer is blackened for each case, or white pixels of the previous bar would be
        // counted again.
        std::fill(core::display().backBuffer.begin(), core::display().backBuffer.end(), uint16_t{0});
        core::drawGaugeBar(app(), 200, 150, c.percent);
        EXPECT_EQ(whiteIn(150), (fw - 4) * c.fill / 100) << c.percent;
        EXPECT_EQ(whiteIn(146), whiteIn(150)) << "ten rows from y - 4";
        EXPECT_EQ(whiteIn(156), 0) << c.percent;
    }
}

TEST_F(UiHelpersTest, TheGaugeFillIsNeverDrawnAbove60) {
    struct Case {
        int32_t y;
        int firstRow;  // -1: no fill at all
        int lastRow;
    };
    // The fill covers the rows y - 4 to y + 5, cut off above row 60. For 62 that is 58..67, of
    // which 60..67 remain. For 55 only row 60 is left of 51..60, and for 54 the rows 50..59 are
    // all cut.
    for (const Case c : {Case{65, 61, 70}, Case{62, 60, 67}, Case{55, 60, 60}, Case{54, -1, -1}}) {
        std::fill(core::display().backBuffer.begin(), core::display().backBuffer.end(), uint16_t{0});
        core::drawGaugeBar(app(), 200, c.y, 100);
        // The range reaches beyond both ends of each expected fill, so a row too many is caught as
        // well as a row missing.
        for (int row = 40; row < 80; ++row) {
            const bool filled = c.firstRow >= 0 && row >= c.firstRow && row <= c.lastRow;
            EXPECT_EQ(whiteIn(row) > 0, filled) << "y " << c.y << " row " << row;
        }
    }
}

TEST_F(UiHelpersTest, EllipsizeShortensBehindDotsUntilTheTextFits) {
    const std::string name = "Championship of the northern hills";
    const int32_t full = width(name.c_str());
    struct Case {
        const char* source;
        int32_t maxWidth;
    };
    // The limits go from an exact fit, where nothing may change, through one pixel less to 0,
    // where only dots can remain. "ab" has room for two dots, not three. The empty text is wider
    // than -5, yet it has no characters to replace and stays empty.
    const Case cases[] = {{name.c_str(), full},
                          {name.c_str(), full - 1},
                          {name.c_str(), full / 2},
                          {name.c_str(), 0},
                          {"ab", 0},
                          {"", -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.source << "\" to " << c.maxWidth);
        std::array<char, 64> out{};
        const int32_t result = core::ellipsizeText(c.source, out.data(), out.size(), *font, c.maxWidth);
        const std::string text = out.data();
        EXPECT_EQ(result, width(text.c_str()));
        const size_t length = std::strlen(c.source);
        if (width(c.source) <= c.maxWidth) {
            EXPECT_EQ(text, c.source) << "a text that fits is left as it is";
            continue;
        }
        // Dots take the place of characters and never make the text longer than its source, so a
        // source of two characters gets two dots.
        const size_t dots = std::min<size_t>(3, length);
        ASSERT_GE(text.size(), dots);
        EXPECT_EQ(text.substr(text.size() - dots), std::string(dots, '.'));
        const size_t kept = text.size() - dots;
        // What stands before the dots must be an unchanged beginning of the source. The number of
        // characters kept depends on the font and is not fixed here.
        EXPECT_EQ(text.substr(0, kept), std::string(c.source).substr(0, kept));
        EXPECT_TRUE(result <= c.maxWidth || kept == 0) << "it fits, or only dots are left";
    }
}

TEST_F(UiHelpersTest, EllipsizeKeepsToItsDestinationAndMayWorkInPlace) {
    std::array<char, 6> small{};
    // The width is no limit here, but the six bytes are: five characters and the closing zero. A
    // text cut by its destination gets no dots.
    core::ellipsizeText("abcdefghij", small.data(), small.size(), *font, 10000);
    EXPECT_STREQ(small.data(), "abcde");

    char inPlace[64] = "A name far too long for its column";
    const int32_t maxWidth = width("A name far");
    // Source and destination are the same buffer, so the function must not overwrite characters
    // that it still has to read.
    core::ellipsizeText(inPlace, inPlace, sizeof inPlace, *font, maxWidth);
    EXPECT_LE(width(inPlace), maxWidth);
    EXPECT_EQ(std::string(inPlace).substr(0, 3), "A n");
    EXPECT_EQ(std::string(inPlace).substr(std::strlen(inPlace) - 3), "...");
}

// The rectangle is given as left, top, right, bottom, with right and bottom included. One with
// equal edges would still hold a single point, so the empty one needs its right and bottom below
// its left and top.
TEST(PointInRectTest, EveryEdgeCountsAsInside) {
    const int32_t rect[4] = {10, 20, 30, 40};
    EXPECT_TRUE(core::pointInRect(rect, 10, 20));
    EXPECT_TRUE(core::pointInRect(rect, 30, 40));
    EXPECT_FALSE(core::pointInRect(rect, 9, 20));
    EXPECT_FALSE(core::pointInRect(rect, 31, 40));
    EXPECT_FALSE(core::pointInRect(rect, 30, 41));
    const int32_t empty[4] = {0, 0, -1, -1};
    EXPECT_FALSE(core::pointInRect(empty, 0, 0));
}

}  // namespace
