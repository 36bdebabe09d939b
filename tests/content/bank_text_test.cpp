/*
 * Draws, measures and wraps text with a font built for the purpose, and finds the glyphs again by
 * scanning the screen. Each glyph has a colour of its own, so a pixel tells which glyph it belongs
 * to and the corner of its block tells where it was put. The fixture writes a texture set and a
 * sprite bank, loads the textures and then the bank, and keeps a pointer to the loaded font.
 * Wrapping fills a table of line ends and widths that the wrapped drawing then reads, so both
 * calls need the same text.
 */
#include "content/bank_text.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "content/blit_state.h"
#include "content/content_fixture.h"
#include "content/glyph_tables.h"
#include "content/sprite_bank.h"
#include "content/texture_library2.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"

namespace {

using packbuild::BankData;
using packbuild::TextureData;

constexpr uint16_t kBackground = 0x0000;
constexpr int kFontBank = 4;  // an opaque texture: colours are copied exactly
constexpr int kGlyphs = 160;

// Widths run from 2 to 4, so neighbouring letters differ and a wrong glyph shifts what follows it:
// 'A', glyph 33, is 2 wide, 'B' is 3 and 'C' is 4.
int glyphWidth(int g) {
    return g == 0 ? 4 : g % 3 + 2;
}

// Blue is 31 throughout, so no glyph matches the black background. Red takes the low five bits of
// g and green the rest plus one: glyph 33 gets red 1, green 2. The 160 colours are therefore all
// different.
uint16_t glyphColour(int g) {
    return static_cast<uint16_t>((g & 31) << 11 | ((g >> 5) + 1) << 5 | 31);
}

// Glyph g is module g, glyphWidth(g) wide, 8 tall (module 0, the space,
// 10), in a colour of its own, laid side by side in a 512 by 16 texture.
void makeFont(TextureData& texture, BankData& bank) {
    // The glyph widths add up to 481, which fits in the 512 columns. More or wider glyphs would
    // need a wider texture.
    texture = content_testing::solidTexture(512, 16, 0);
    int x = 0;
    for (int g = 0; g < kGlyphs; ++g) {
        const int w = glyphWidth(g);
        const int h = g == 0 ? 10 : 8;
        const uint16_t c = glyphColour(g);
        for (int yy = 0; yy < h; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                uint8_t* p = &texture.rgba[(yy * 512 + xx) * 4];
                // The fields are shifted up to eight bits with zeros below, so cutting them back
                // to 565 gives the same colour again.
                p[0] = static_cast<uint8_t>((c >> 11) << 3);
                p[1] = static_cast<uint8_t>(((c >> 5) & 63) << 2);
                p[2] = static_cast<uint8_t>((c & 31) << 3);
                p[3] = 255;
            }
        }
        bank.modules.push_back({static_cast<int16_t>(x), 0, static_cast<int16_t>(w), static_cast<int16_t>(h)});
        bank.frameModules.push_back({static_cast<uint16_t>(g), 0, 0, 0});
        x += w;
    }
    // One frame takes in the whole run of frame modules, from 0 on.
    bank.frames.push_back({kGlyphs, 0, {}});
}

class BankTextTest : public content_testing::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        TextureData texture;
        BankData bank;
        makeFont(texture, bank);
        write("textureslib2.bar", packbuild::writeTextureSet(content_testing::textureSet({{kFontBank, texture}})));
        write("sprites2.bar", packbuild::writeSpriteBanks(content_testing::bankSet({{kFontBank, bank}})));
        ASSERT_EQ(content::loadTextureLibrary2(*content::textureLibrary2(), "ignored"), 0);
        // Marked before the banks are loaded, since the load is handed this sprite set and
        // loadedBank must find the font in it afterwards.
        app().spriteSet.spriteBankNeeded[kFontBank] = 1;
        ASSERT_EQ(content::loadSprites2Banks(app().spriteSet), 0);
        font = content::loadedBank(app().spriteSet, kFontBank);
        ASSERT_NE(font, nullptr);
        clearScreen(kBackground);
    }

    // Glyph at its drawn top-left corner -> that corner, scanning the screen.
    std::multimap<int, std::pair<int, int>> drawnGlyphs() const {
        std::map<uint16_t, int> byColour;
        for (int g = 0; g < kGlyphs; ++g) {
            byColour[glyphColour(g)] = g;
        }
        // A multimap, as one glyph may be drawn in several places.
        std::multimap<int, std::pair<int, int>> out;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 400; ++x) {
                const uint16_t c = pixel(x, y);
                const auto it = byColour.find(c);
                // A corner is a pixel whose left and upper neighbours have another colour. Two
                // equal glyphs side by side with no gap form one block and count once, at the left
                // one's corner.
                const bool left = x == 0 || pixel(x - 1, y) != c;
                const bool top = y == 0 || pixel(x, y - 1) != c;
                if (it != byColour.end() && left && top) {
                    out.insert({it->second, {x, y}});
                }
            }
        }
        return out;
    }

    // The cast matters where char is signed: a byte such as 0xE9 would otherwise give a negative
    // index.
    static int glyphOf(char c) { return content::kGlyphMap[static_cast<uint8_t>(c)]; }

    // Borrowed from the sprite set of the app and not freed here. Tests change its spacing and
    // colour in place.
    content::SpriteBank* font = nullptr;
};

TEST(GlyphMapTest, BytesMapToTheirGlyphs) {
    // The listed ASCII characters up to 'A', and '~', lie 32 below their codes, 65 giving 33, but
    // 0x5E goes to 95 and not to 62. The line feed and 0xFF share glyph 0 with the space.
    const std::pair<int, int> cases[] = {{'A', 33},  {'!', 1},  {'~', 94},   {0x7F, 95}, {0x5E, 95}, {0xE9, 131},
                                         {0x80, 97}, {0x92, 7}, {0xAC, 156}, {0xFF, 0},  {0x20, 0},  {0x0A, 0}};
    for (const auto& [byte, glyph] : cases) {
        EXPECT_EQ(content::kGlyphMap[byte], glyph) << byte;
    }
    EXPECT_EQ(content::kBankDefaultGlyph, 31);
}

TEST_F(BankTextTest, ATextIsDrawnFromItsAnchor) {
    content::drawText(*font, "AB", 100, 50, 0, 0);
    auto g = drawnGlyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g.find(glyphOf('A'))->second, std::make_pair(100, 50));
    EXPECT_EQ(g.find(glyphOf('B'))->second, std::make_pair(100 + glyphWidth(33), 50));
    int32_t w = 0;
    int32_t h = 0;
    // The last two arguments are the first and last character to measure. A last of 99 lies beyond
    // the end and takes in the whole text.
    content::measureText(*font, "AB", &w, &h, 0, 99);
    EXPECT_EQ(w, glyphWidth(33) + glyphWidth(34));
    // The line height is that of module 0, 10 rows, not the 8 of the letters.
    EXPECT_EQ(h, 10);
    struct Case {
        int anchor;
        int x, y;
    };
    // With w 5 and h 10, centring gives x 98 and y 45, right gives x 95 and bottom y 40. Where
    // centre is set along with right or bottom, centre gives way.
    const Case cases[] = {{content::kAnchorCentreX, 100 - w / 2, 50},
                          {content::kAnchorRight | content::kAnchorCentreX, 100 - w, 50},
                          {content::kAnchorCentreY, 100, 50 - h / 2},
                          {content::kAnchorBottom | content::kAnchorCentreY, 100, 50 - h}};
    for (const Case& c : cases) {
        clearScreen(kBackground);
        content::drawText(*font, "AB", 100, 50, c.anchor, 0);
        EXPECT_EQ(drawnGlyphs().find(glyphOf('A'))->second, std::make_pair(c.x, c.y)) << c.anchor;
    }
}

TEST_F(BankTextTest, MeasuringKeepsTheWidestLineAndAddsALineStep) {
    font->lineSpacing = 3;
    font->letterSpacing = 1;
    int32_t w = 0;
    int32_t h = 0;
    content::measureText(*font, "A\nBCD", &w, &h, 0, 99);
    // Letter spacing is added after each glyph, the last included: 3 + 4 + 2 for BCD plus 3 is 12.
    EXPECT_EQ(w, glyphWidth(34) + glyphWidth(35) + glyphWidth(36) + 3);
    EXPECT_EQ(h, 10 + 10 + 3);
    content::measureText(*font, "A B", &w, nullptr, 0, 99);
    EXPECT_EQ(w, glyphWidth(33) + 4 + glyphWidth(34) + 3);
    content::measureText(*font, "A B", &w, nullptr, 2, 0);  // first beyond last becomes last
    EXPECT_EQ(w, glyphWidth(33) + 1);
}

TEST_F(BankTextTest, ColourEscapesHighlightAWordAndTakeNoWidth) {
    font->colour = content::kNoTint;
    // The doubled backslash puts the four characters of \x02 into the text itself, for the text
    // code to read as an escape.
    content::drawText(*font, "\\x02AB\\x0FC", 100, 50, 0, 0);
    const auto g = drawnGlyphs();
    EXPECT_EQ(g.count(glyphOf('A')), 0u);  // tinted: no longer its own colour
    const int c = 100 + glyphWidth(33) + glyphWidth(34);
    EXPECT_EQ(g.find(glyphOf('C'))->second, std::make_pair(c, 50));
    const uint16_t a = glyphColour(33);
    const int red = ((a >> 11) * 0xFD) >> 8, green = (((a >> 5) & 63) * 0x65) >> 8, blue = ((a & 31) * 0x00) >> 8;
    EXPECT_EQ(pixel(100, 50), red << 11 | green << 5 | blue);
    EXPECT_EQ(font->colour, content::kNoTint);
    EXPECT_EQ(font->savedColour, content::kNoTint);  // the colour in force at the end
    int32_t plain = 0;
    int32_t escaped = 0;
    content::measureText(*font, "ABC", &plain, nullptr, 0, 99);
    content::measureText(*font, "\\x02AB\\x0FC", &escaped, nullptr, 0, 99);
    EXPECT_EQ(escaped, plain);
    content::drawText(*font, "\\x02A", 0, 0, 0, 0);
    EXPECT_EQ(font->savedColour, content::kHighlightTextColour);  // a highlight left on ends the call
    EXPECT_EQ(font->colour, content::kNoTint);
}

TEST_F(BankTextTest, TheEuroEscapeDrawsTheEuroGlyph) {
    content::drawText(*font, "\\x80A", 100, 50, 0, 0);
    const auto g = drawnGlyphs();
    EXPECT_EQ(g.find(content::kBankEuroGlyph)->second, std::make_pair(100, 50));
    // The euro glyph is number 97 and 3 wide, so the A begins at 103.
    EXPECT_EQ(g.find(glyphOf('A'))->second, std::make_pair(100 + glyphWidth(97), 50));
}

TEST_F(BankTextTest, ATextEndingInsideAnEscapeReadsNothingPastItsEnd) {
    for (const char* text : {"A\\x0", "A\\x", "A\\"}) {
        const std::string copy = text;  // exactly as long as it is
        int32_t w = 0;
        content::measureText(*font, copy.c_str(), &w, nullptr, 0, 99);
        content::drawText(*font, copy.c_str(), 10, 10, 0, 0);
        std::array<int16_t, 7> table{};
        // Seven entries hold the line count and three lines of two entries each.
        content::wrapText(*font, copy.c_str(), table, 100);
        content::drawWrappedText(*font, copy.c_str(), table, 10, 10, 0, 0);
        EXPECT_EQ(table[0], 1) << text;
    }
}

TEST_F(BankTextTest, WrappingBreaksAtSpacesAndLineBreaksAndKeepsALongWordWhole) {
    const int a = glyphWidth(glyphOf('a')), b = glyphWidth(glyphOf('b')), space = 4;
    std::array<int16_t, 9> table{};
    // The table holds the line count, then for each line the offset where it ends and its width.
    // The first line ends at byte 4, after the space, but its width leaves the space out.
    content::wrapText(*font, "aaa bbb", table, 3 * a + space + b);
    EXPECT_EQ(std::vector<int16_t>(table.begin(), table.begin() + 5),
              (std::vector<int16_t>{2, 4, static_cast<int16_t>(3 * a), 7, static_cast<int16_t>(3 * b)}));
    content::wrapText(*font, "aaaaaaaaaa", table, 5);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[2], 10 * a);
    // A typed \n and a real line feed both break. The first line ends at 1, before the two
    // characters of the break, and the third at 11, the length of the text, though the four
    // characters of the escape add no width.
    content::wrapText(*font, "a\\nb\nc\\x02a", table, 100);
    EXPECT_EQ(std::vector<int16_t>(table.begin(), table.begin() + 7),
              (std::vector<int16_t>{3, 1, static_cast<int16_t>(a), 4, static_cast<int16_t>(b), 11,
                                    static_cast<int16_t>(glyphWidth(glyphOf('c')) + a)}));
}

TEST_F(BankTextTest, WrappingStaysInsideItsTableAndTheLineEndField) {
    std::array<int16_t, 12> table{};
    table.fill(-7);
    // The width of 1 puts each word on its own line, and seven entries have room for three lines.
    // Entry 7 lies past the span and must keep its mark.
    content::wrapText(*font, "a a a a a a a a", std::span<int16_t>(table.data(), 7), 1);
    EXPECT_EQ(table[0], 3);
    EXPECT_EQ(table[7], -7);
    std::string longText;
    while (longText.size() < 5000) {
        longText += "aaaa ";
    }
    // Room for 2000 lines is more than the thousand words need, so what ends the wrapping is the
    // limit on bytes and not the table.
    std::vector<int16_t> big(1 + 2 * 2000);
    content::wrapText(*font, longText.c_str(), big, 40);
    const int lines = big[0];
    ASSERT_GT(lines, 100);
    // The end of line n, counted from 1, is at index 2n - 1.
    EXPECT_EQ(big[2 * lines - 1], content::kMaxWrappedBytes);  // the rest is left out
    content::drawWrappedText(*font, longText.c_str(), big, 0, 0, 0, 0);
}

TEST_F(BankTextTest, WrappedLinesAreDrawnOneStepApart) {
    font->lineSpacing = 2;
    std::array<int16_t, 9> table{};
    const char* text = "A\\nB\\x02C";
    content::wrapText(*font, text, table, 100);
    ASSERT_EQ(table[0], 2);
    content::drawWrappedText(*font, text, table, 200, 50, content::kAnchorRight | content::kAnchorCentreY, 0);
    const auto g = drawnGlyphs();
    // The line step is 10 + 2. Two lines make 24 less the spacing after the last, 22, and half of
    // that above 50 puts the top at 39.
    const int top = 50 - ((2 * 12 - 2) >> 1);
    // Each line is set to the right edge by its own width: A starts at 198, and B, followed by C,
    // at 193.
    EXPECT_EQ(g.find(glyphOf('A'))->second, std::make_pair(200 - glyphWidth(33), top));
    EXPECT_EQ(g.find(glyphOf('B'))->second, std::make_pair(200 - glyphWidth(34) - glyphWidth(35), top + 12));
    EXPECT_EQ(g.count(glyphOf('C')), 0u);  // highlighted
    EXPECT_EQ(font->colour, content::kNoTint);
    EXPECT_EQ(font->savedColour, content::kHighlightTextColour);
}

TEST_F(BankTextTest, CentredLinesEndWithTheLastLinesBottomOnY) {
    content::drawCentredLines(*font, "A\n\nBB", 200, 100);
    const auto g = drawnGlyphs();
    // The empty line between the two still takes its 10 rows, so A is at 70 and the last line at
    // 90.
    EXPECT_EQ(g.find(glyphOf('A'))->second, std::make_pair(200 - glyphWidth(33) / 2, 100 - 10 - 2 * 10));
    EXPECT_EQ(g.find(glyphOf('B'))->second, std::make_pair(200 - glyphWidth(34), 100 - 10));
}

TEST_F(BankTextTest, TextsByIdentifierComeFromTheTextManager) {
    // The identifier for no text draws nothing, not even the text shown when the manager is
    // absent.
    core::drawTextId(*font, core::kNoText, 10, 10, 0);
    core::drawCentredTextId(*font, core::kNoText, 10, 10);
    EXPECT_EQ(countChanged(kBackground), 0);
    core::drawTextId(*font, 12, 10, 10, 0);  // no text manager: "!!NOT LOADED!!"
    const int drawn = countChanged(kBackground);
    clearScreen(kBackground);
    content::drawText(*font, "!!NOT LOADED!!", 10, 10, 0, 0);
    // The number of changed pixels stands for the picture: the same text at the same place must
    // touch equally many.
    EXPECT_EQ(countChanged(kBackground), drawn);
    EXPECT_GT(drawn, 0);
}

}  // namespace
