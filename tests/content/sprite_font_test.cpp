/*
 * Checks text in a sprite font: which glyph a byte picks, how large a text measures, where it
 * wraps and where the pen goes. The fixture writes a pack with a made-up font in slot 1 and loads
 * it. Its glyphs are single dots at the pen, so the set from dots() lists the pen positions, while
 * the advances come from the wider frame rectangles. Tests set the spacing on the loaded font,
 * then measure, wrap or draw.
 */
#include "content/sprite_font.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "content/content_fixture.h"
#include "content/sprite.h"
#include "core/game_app.h"

namespace {

using packbuild::SpriteData;

constexpr uint16_t kBackground = 0x1234;
constexpr int kGlyphs = 150;

// Glyph g is frame g: one 1 by 1 dot at the pen, g % 3 + 4 wide and 8 tall;
// frame 0 (space, first line) is 9 tall and frame 10 (the measuring step)
// 12. Palette 0 draws white, palette 1 red.
SpriteData dotFont() {
    SpriteData s;
    for (int g = 0; g < kGlyphs; ++g) {
        s.modules.push_back({false, 0, 1, 1, {1}});
        s.frameModules.push_back({static_cast<uint16_t>(g), 0, 0, 0});
        const uint8_t h = g == 0 ? 9 : (g == 10 ? 12 : 8);
        s.frames.push_back({1, static_cast<uint16_t>(g), {0, 0, static_cast<uint8_t>(g % 3 + 4), h}});
    }
    s.paletteSize = 2;
    s.palettes = {{0, 0xFFFFFFFF}, {0, 0xFFFF0000}};
    return s;
}

// Glyphs 15, 16 and 0, which the texts reach as A, B and space, are 4, 5 and 4 wide.
int widthOf(int glyph) {
    return glyph % 3 + 4;
}

class SpriteFontTest : public content_testing::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        write("sprites.bar", packbuild::writeSprites(content_testing::spriteSet({{1, dotFont()}})));
        app().spriteSet.spriteNeeded[1] = 1;
        ASSERT_EQ(content::loadSpriteBanks(app().spriteSet), 0);
        font = content::loadedSprite(app().spriteSet, 1);
        ASSERT_NE(font, nullptr);
        clearScreen(kBackground);
    }

    // The dots drawn so far: (x, y) and whether they are red.
    std::set<std::pair<int, int>> dots(bool red = false) const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 400; ++x) {
                // Red means exactly 0xF800; a changed pixel of another colour counts as not red.
                // Dots at the same position merge into one entry.
                if (pixel(x, y) != kBackground && (pixel(x, y) == 0xF800) == red) {
                    out.insert({x, y});
                }
            }
        }
        return out;
    }

    content::Sprite* font = nullptr;
};

TEST(SpriteCharTableTest, EachCharsetMapsBytesToItsGlyphs) {
    content::Sprite s;
    struct Case {
        uint8_t charset;
        uint8_t byte;
        int glyph;
    };
    const Case cases[] = {
        {0, 'a', 15},  {0, 'A', 15},  {0, 0xF7, 13},  // 0xF7 shares the slot of '!'
        {0, 0xE9, 49}, {0, '?', 14},  {2, 'a', 67},  {2, 'A', 41},  {2, '_', 142}, {2, 0xDC, 116},
        {5, 'a', 67},  {1, 0xE0, 68}, {1, 0xE1, 69}, {1, 0xE2, 70}, {1, 0xE3, 71},  // the four small a's
        {1, 0xE4, 72}, {1, 0xC3, 71}, {1, 'x', 64},
    };
    for (const Case& c : cases) {
        s.charset = c.charset;
        EXPECT_EQ(content::spriteGlyphForChar(s, c.byte), c.glyph) << int{c.charset} << " " << int{c.byte};
    }
}

TEST_F(SpriteFontTest, MeasuringAddsAdvancesAndTheMeasuringLineStep) {
    font->letterSpacing = 1;
    font->lineSpacing = 2;
    int32_t w = 0;
    int32_t h = 0;
    // The wider line counts, with spacing after its last letter too: 4 + 1 + 5 + 1 = 11. The
    // height is 9 for the first line plus 12 + 2 for the second, 23 in all.
    content::measureSpriteText(*font, "AB\nA", &w, &h, 0, 99);
    EXPECT_EQ(w, widthOf(15) + 1 + widthOf(16) + 1);
    EXPECT_EQ(h, 9 + 12 + 2);
    // The last argument is the index of the last byte measured, so 2 covers all three characters.
    // A null height is allowed.
    content::measureSpriteText(*font, "A B", &w, nullptr, 0, 2);
    EXPECT_EQ(w, widthOf(15) + widthOf(0) + widthOf(16) + 3);
    content::measureSpriteText(*font, "", &w, &h, 0, 5);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 9);
    // The palette escape takes no width; the raw-glyph escape takes its glyph's.
    int32_t plain = 0;
    content::measureSpriteText(*font, "AB", &plain, nullptr, 0, 9);
    content::measureSpriteText(*font, "A\\1B", &w, nullptr, 0, 9);
    EXPECT_EQ(w, plain);
    content::measureSpriteText(*font, "\x02\x05", &w, nullptr, 0, 9);
    EXPECT_EQ(w, widthOf(5) + 1);
}

TEST_F(SpriteFontTest, TwoLinesAreDrawnOneFrameZeroHeightApart) {
    font->lineSpacing = 3;
    // Drawing steps down by frame 0's height, not by frame 10's as measuring does, so the second
    // line starts at 50 + 9 + 3 = 62.
    content::drawSpriteText(*font, "AB\nA", 100, 50, 0, 99);
    const std::set<std::pair<int, int>> expected = {{100, 50}, {100 + widthOf(15), 50}, {100, 50 + 9 + 3}};
    EXPECT_EQ(dots(), expected);
}

TEST_F(SpriteFontTest, AnchorsMoveTheTextByItsMeasuredSize) {
    int32_t w = 0;
    int32_t h = 0;
    content::measureSpriteText(*font, "AB", &w, &h, 0, 1);
    // With w and h both 9, the first dot lands at (96, 41) here and at (91, 46) below, as the
    // halves round down to 4.
    content::drawSpriteText(*font, "AB", 100, 50, content::kAnchorCentreX | content::kAnchorBottom, 1);
    EXPECT_TRUE(dots().count({100 - (w >> 1), 50 - h})) << w << " " << h;
    clearScreen(kBackground);
    content::drawSpriteText(*font, "AB", 100, 50, content::kAnchorRight | content::kAnchorCentreY, 1);
    EXPECT_TRUE(dots().count({100 - w, 50 - (h >> 1)}));
}

TEST_F(SpriteFontTest, EscapesSwitchThePaletteAndDrawRawGlyphs) {
    // The font has two palettes, so the escape for palette 7 changes nothing, takes no width and
    // leaves the last A red.
    content::drawSpriteText(*font, "A\\1B\\7A", 100, 50, 0, 99);
    EXPECT_EQ(dots(false), (std::set<std::pair<int, int>>{{100, 50}}));
    const int b = 100 + widthOf(15);
    EXPECT_EQ(dots(true), (std::set<std::pair<int, int>>{{b, 50}, {b + widthOf(16), 50}}));
    EXPECT_EQ(font->currentPalette, font->palettes[1]);  // and stays switched
    clearScreen(kBackground);
    // Both glyphs come out red because the palette chosen by the first text is still current.
    content::drawSpriteTextRange(*font, "\x02\x05Z", 10, 10, 0, 3);
    EXPECT_EQ(dots(true), (std::set<std::pair<int, int>>{{10, 10}, {10 + widthOf(5), 10}}));
}

TEST_F(SpriteFontTest, ATextEndingInsideAnEscapeStopsAtItsEnd) {
    for (const char* text : {"A\\", "A\x02", "\x02", "\\"}) {
        int32_t w = -1;
        content::measureSpriteText(*font, text, &w, nullptr, 0, 99);
        EXPECT_EQ(w, text[0] == 'A' ? widthOf(15) : 0) << text;
        // All texts draw at (0, 0), so the dots of the two that begin with A fall together and one
        // remains.
        content::drawSpriteText(*font, text, 0, 0, 0, 99);
        content::drawSpriteTextRange(*font, text, 0, 0, 0, 99);
    }
    EXPECT_EQ(dots().size(), 1u);
}

TEST_F(SpriteFontTest, WrappingMovesWholeWordsAndKeepsALongWordWhole) {
    const int a = widthOf(15), b = widthOf(16), space = widthOf(0);
    std::array<int16_t, 9> table{};
    // The limit of 21 admits aaa, the space and one b, so the whole second word moves down. The
    // table holds the line count, then an end index and a width per line: 2, 4, 12, 7, 15. End 4
    // lies past the space, but the width leaves the space out.
    content::wrapSpriteText(*font, "aaa bbb", table, 3 * a + space + b);
    EXPECT_EQ(table[0], 2);
    EXPECT_EQ(table[1], 4);
    EXPECT_EQ(table[2], 3 * a);
    EXPECT_EQ(table[3], 7);
    EXPECT_EQ(table[4], 3 * b);
    content::wrapSpriteText(*font, "aaaaaaaa", table, 10);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[2], 8 * a);
    content::wrapSpriteText(*font, "a\\1a\nb", table, 100);  // the escape takes no width
    EXPECT_EQ(table[0], 2);
    EXPECT_EQ(table[1], 4);
    EXPECT_EQ(table[2], 2 * a);
}

TEST_F(SpriteFontTest, AFullWrapTableTakesNoMoreLines) {
    std::array<int16_t, 8> table{};
    table.fill(-7);
    // Six lines are wanted, but five slots hold just the count and two pairs. The -7 values behind
    // the span reveal a write past its end.
    content::wrapSpriteText(*font, "a a a a a a", std::span<int16_t>(table.data(), 5), 1);
    EXPECT_EQ(table[0], 2);
    EXPECT_EQ(table[5], -7);
    EXPECT_EQ(table[7], -7);
}

TEST_F(SpriteFontTest, WrappedLinesAreDrawnOneStepApartAndAnchored) {
    std::array<int16_t, 9> table{};
    content::wrapSpriteText(*font, "A\nB", table, 100);
    // The step is 9 + 1 = 10. Right anchoring shifts a line by its own width, 4 and then 5; the
    // bottom anchor lifts the block by 2 * 10.
    font->lineSpacing = 1;
    EXPECT_EQ(content::drawSpriteWrappedText(*font, "A\nB", table, 100, 50, content::kAnchorRight), 2);
    EXPECT_EQ(dots(), (std::set<std::pair<int, int>>{{100 - widthOf(15), 50}, {100 - widthOf(16), 60}}));
    clearScreen(kBackground);
    content::drawSpriteWrappedText(*font, "A\nB", table, 100, 50, content::kAnchorBottom);
    EXPECT_EQ(dots(), (std::set<std::pair<int, int>>{{100, 50 - 20}, {100, 40}}));
}

}  // namespace
