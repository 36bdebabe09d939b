// The demo data set as the game reads it.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/glyph_tables.h"
#include "content/pack_stream.h"
#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "content/texture_library2.h"
#include "core/display.h"
#include "core/render_setup.h"
#include "core/settings.h"
#include "core/text_manager.h"
#include "packbuild/data_set.h"
#include "packbuild/demo_fonts.h"
#include "packbuild/demo_texts.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

// The conversions of a text ("sd" for "%s ... %d"); '?' for anything else
// that follows a '%'.
std::string conversionsOf(const std::string& text) {
    // The character after a '%' is consumed with it, so "%%" gives a single '?', and so does a '%'
    // at the end of the text. "%5d" also gives '?', because the width is not parsed.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            out += next == 's' || next == 'd' ? next : '?';
            ++i;
        }
    }
    return out;
}

class DemoDataTest : public ::testing::Test {
protected:
    // The set is written into the folder that serves as the program folder, which is why the tests
    // can open files such as "ia.bar" by bare name.
    void SetUp() override {
        testing_support::resetProgramState();
        folder.useAsProgramFolder();
        ASSERT_TRUE(packbuild::writeDemoDataSet(folder.path()));
    }

    testing_support::TempFolder folder;
};

TEST_F(DemoDataTest, EveryLanguagePackHoldsEveryTextTheGameUses) {
    const std::vector<packbuild::DemoText> texts = packbuild::demoTexts();
    for (uint8_t language = 0; language < core::kLanguageCount; ++language) {
        // The loader takes only the manager, so the language is chosen through the settings
        // beforehand.
        core::getSettings().language = language;
        // A new manager for each language keeps texts of the previous pack from hiding a gap in
        // this one. Every pack is compared with the same list of texts, whatever the language.
        core::TextManager manager;
        manager.needFlags.fill(1);
        ASSERT_EQ(core::loadLanguagePack(manager), 0) << core::languagePackName(language);
        for (const packbuild::DemoText& t : texts) {
            ASSERT_STREQ(manager.getText(t.id), t.text.c_str()) << t.id;
        }
    }
}

TEST_F(DemoDataTest, FormatsKeepTheirCallersConversionsAndNoOtherTextHasOne) {
    std::map<int32_t, std::string> formats;
    for (const packbuild::TextFormat& f : packbuild::demoTextFormats()) {
        formats[f.id] = f.conversions;
    }
    size_t found = 0;
    for (const packbuild::DemoText& t : packbuild::demoTexts()) {
        const auto it = formats.find(t.id);
        // A text without a listed format must give an empty string, so even a lone '%' in it
        // fails.
        EXPECT_EQ(conversionsOf(t.text), it != formats.end() ? it->second : "") << t.id << ": " << t.text;
        found += it != formats.end() ? 1 : 0;
    }
    // Catches a format whose id belongs to no text, which the loop above would never visit.
    EXPECT_EQ(found, formats.size());
}

TEST_F(DemoDataTest, HelpPagesEndWithATilde) {
    const auto banks = packbuild::demoTextBanks();
    // Counts the entries that are exactly "~" in bank 0, with both ends of the range included.
    // Each such entry closes one page.
    const auto pagesFrom = [&](size_t first, size_t last) {
        size_t pages = 0;
        for (size_t e = first; e <= last; ++e) {
            pages += banks[0][e] == "~" ? 1 : 0;
        }
        return pages;
    };
    EXPECT_EQ(pagesFrom(575, 591), 3u);
    EXPECT_EQ(pagesFrom(483, 494), 1u);
}

TEST_F(DemoDataTest, IaBarHoldsTenProfiles) {
    content::PackStream* ps = content::openPack("ia.bar");
    ASSERT_NE(ps, nullptr);
    uint8_t bytes[440];
    // The full read and the failed extra byte together fix the file at exactly 440 bytes, which is
    // 44 for each of ten profiles.
    EXPECT_EQ(content::readPack(*ps, bytes, sizeof bytes), 0);
    EXPECT_EQ(content::readPack(*ps, bytes, 1), -1);
    content::closePack(ps);
}

// The demo set's sprites and banks, loaded with their textures, over the
// back buffer.
class DemoSpritesTest : public DemoDataTest {
protected:
    // The order matters: the files are written before anything loads, the screen buffers exist
    // before the canvas is bound, and the texture library is loaded ahead of the banks. The needed
    // flags are filled before each load call, since that is how the sprites and banks to load are
    // chosen.
    void SetUp() override {
        DemoDataTest::SetUp();
        ASSERT_TRUE(core::createScreenBuffers());
        app = core::startGameApp();
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(core::initGameApp(*app), 0);
        core::bindScreenCanvas(*app);
        ASSERT_EQ(content::loadTextureLibrary2(*content::textureLibrary2(), "textureslib2.bar"), 0);
        app->spriteSet.spriteBankNeeded.fill(1);
        ASSERT_EQ(content::loadSprites2Banks(app->spriteSet), 0);
        app->spriteSet.spriteNeeded.fill(1);
        ASSERT_EQ(content::loadSpriteBanks(app->spriteSet), 0);
    }
    // Ends the application before releasing the renderer and the screen buffers it was using.
    void TearDown() override {
        core::endGameApp();
        core::releaseRenderer();
        core::releaseScreenBuffers();
    }

    // Dereferences the result directly, so the bank must have been loaded by SetUp.
    content::SpriteBank& bank(int i) { return *content::loadedBank(app->spriteSet, i); }
    void clear(uint16_t colour) {
        std::fill(core::display().backBuffer.begin(), core::display().backBuffer.end(), colour);
    }
    uint16_t pixel(int x, int y) const { return core::display().backBuffer[y * core::display().gameWidth + x]; }
    // The box holding every pixel that is not `background`; empty when none.
    struct Box {
        // The start values lie beyond any screen coordinate, so the first inked pixel sets all
        // four sides. With no ink, x1 and y1 stay at -1, below x0 and y0, and a loop over the box
        // does not run. The corners are inclusive.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    };
    Box ink(uint16_t background) const {
        Box b;
        const core::Display& d = core::display();
        for (int y = 0; y < d.gameHeight; ++y) {
            for (int x = 0; x < d.gameWidth; ++x) {
                if (pixel(x, y) != background) {
                    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y), b.count + 1};
                }
            }
        }
        return b;
    }
    // The rectangle comes back as left, top, right, bottom, so the size is the difference of two
    // entries, whatever the frame's offset.
    int frameWidth(int b, int frame) {
        int32_t r[4] = {};
        content::getBankFrameRect(bank(b), r, frame, 0, 0);
        return r[2] - r[0];
    }
    int frameHeight(int b, int frame) {
        int32_t r[4] = {};
        content::getBankFrameRect(bank(b), r, frame, 0, 0);
        return r[3] - r[1];
    }

    core::GameApp* app = nullptr;
};

constexpr int kBankFonts[] = {2, 13, 14, 17, 22, 24, 25};

TEST_F(DemoSpritesTest, EveryTextureLoadsAtItsSizeWithinABudget) {
    const content::TextureLibrary2& lib = *content::textureLibrary2();
    ASSERT_EQ(lib.count, 45);
    uint32_t poolBytes = 0;
    for (int i = 0; i < 44; ++i) {
        const content::SpriteTexture* t = lib.textures[i];
        // A pointer equal to the default texture would mean that this entry has no texture of its
        // own.
        ASSERT_NE(t, lib.defaultTexture) << i;
        EXPECT_EQ(t->id, i + 1);
        EXPECT_EQ(t->nameCount, 1) << i;
        // The low four bits hold the exponent of the width and the high bits that of the height:
        // 0x87 stands for 128 wide and 256 high.
        EXPECT_EQ(t->width, 1 << (lib.sizeBits[i] & 15)) << i;
        EXPECT_EQ(t->height, 1 << (lib.sizeBits[i] >> 4)) << i;
        // Two bytes a pixel: a 256 by 256 texture takes 131072 bytes, and 48 of those would use up
        // the 6 MiB allowed here.
        poolBytes += static_cast<uint32_t>(t->width * t->height * 2);
    }
    // The car and scene textures share the 24 MiB pool with these: the
    // banks keep to a quarter of it.
    EXPECT_LT(poolBytes, 6u << 20);
}

TEST_F(DemoSpritesTest, FontsHaveAGlyphForEveryByteTheirTablesMap) {
    for (const int b : kBankFonts) {
        const content::SpriteBank& font = bank(b);
        // In a bank font the glyphs are the records of frame 0, so the count is checked before
        // records are looked up by glyph number.
        ASSERT_GE(font.frameModuleCounts[0], content::kBankGlyphCount) << b;
        for (int byte = 0x21; byte < 256; ++byte) {
            const int glyph = content::kGlyphMap[byte];
            // Glyph 0 marks a byte the table does not map, so nothing is required of it.
            if (glyph == 0) {
                continue;
            }
            // Each record takes six entries and begins with its module number, so glyph 10 is
            // looked up at entry 60.
            const int module = font.frameModules[6 * glyph];
            EXPECT_GT(font.moduleWidth[module], 0) << b << " " << byte;
        }
    }
    // Pairs of sprite number and charset. In these fonts a glyph is a whole frame instead of a
    // record in frame 0, so the checks below count frames and the modules in each.
    const std::pair<int, int> spriteFonts[] = {{1, 0}, {2, 1}, {7, 2}};
    for (const auto& [s, charset] : spriteFonts) {
        const content::Sprite& font = *content::loadedSprite(app->spriteSet, s);
        ASSERT_EQ(font.frameCount, packbuild::spriteFontGlyphs(charset)) << s;
        // Four values make up a frame's rectangle, so this is the last value of frame 10.
        EXPECT_GT(font.frameRects[4 * 10 + 3], 0);  // the measuring line step
        for (int byte = 0x21; byte < 256; ++byte) {
            const int glyph = content::charTableOf(charset).glyphOfByte[byte];
            if (glyph != 0 && byte != '\\') {
                EXPECT_EQ(font.frameModuleCounts[glyph], 1) << s << " " << byte;
            }
        }
    }
    EXPECT_GE(content::loadedSprite(app->spriteSet, 7)->paletteCount, 3);
}

TEST_F(DemoSpritesTest, ALineOfTextInEachFontInksItsMeasuredBox) {
    // The escapes are single bytes above 127, so the accented letters go through the upper half of
    // the glyph table. A hex escape takes in every hex digit after it; the 't' and '!' that follow
    // are none, so each escape ends where it should.
    const char* kLine = "Ostravel 0123 \xc9t\xe9!";
    const char* kPlain = "Ostravel 0123 \xc9t\xe9!";
    for (const int b : kBankFonts) {
        clear(0);
        int32_t w = 0;
        int32_t h = 0;
        content::measureText(bank(b), kLine, &w, &h, 0, 99);
        content::drawText(bank(b), kLine, 20, 100, 0, 0);
        const Box box = ink(0);
        SCOPED_TRACE(testing::Message() << "bank " << b);
        // 20 * w / 10 asks for more than two inked pixels per measured column: over 240 for a
        // width of 120.
        EXPECT_GT(box.count, 20 * w / 10);  // a fair share of the box is ink
        EXPECT_GE(box.x0, 20);
        EXPECT_LE(box.x1, 20 + w + 2);
        // Together with the limit above, this holds the measured width close to the drawn one: ink
        // may pass it by 2 pixels at most and has to reach beyond three quarters of it.
        EXPECT_GT(box.x1, 20 + w * 3 / 4);
        EXPECT_GE(box.y0, 100);
        EXPECT_LT(box.y1, 100 + h + 2);
        // White glyphs: the brightest pixel is near white.
        uint16_t brightest = 0;
        for (int y = box.y0; y <= box.y1; ++y) {
            for (int x = box.x0; x <= box.x1; ++x) {
                // Only the 5-bit red channel is read, so the scale runs from 0 to 31 and 26 is
                // close to full.
                brightest = std::max<uint16_t>(brightest, pixel(x, y) >> 11);
            }
        }
        EXPECT_GE(brightest, 26);
        // Different letters draw differently.
        clear(0);
        content::drawText(bank(b), "I", 20, 100, 0, 0);
        const int narrow = ink(0).count;
        clear(0);
        content::drawText(bank(b), "W", 20, 100, 0, 0);
        // A font whose glyphs were all the same block would pass the box checks but fail here.
        EXPECT_GT(ink(0).count, narrow);
    }
    const std::pair<int, int> spriteFonts[] = {{1, 0}, {2, 1}, {7, 2}};
    for (const auto& [s, charset] : spriteFonts) {
        content::Sprite& font = *content::loadedSprite(app->spriteSet, s);
        // The measuring and drawing calls take no charset, so it has to be stored in the font
        // before either of them runs.
        font.charset = static_cast<uint8_t>(charset);
        clear(0);
        int32_t w = 0;
        int32_t h = 0;
        content::measureSpriteText(font, kPlain, &w, &h, 0, 99);
        content::drawSpriteText(font, kPlain, 20, 100, 0, 99);
        const Box box = ink(0);
        SCOPED_TRACE(testing::Message() << "sprite " << s);
        EXPECT_GT(box.count, 20 * w / 10);
        EXPECT_GE(box.x0, 20);
        EXPECT_LE(box.x1, 20 + w + 2);
        EXPECT_GE(box.y0, 100);
        EXPECT_LE(box.y1, 100 + h + 1);
    }
}

TEST_F(DemoSpritesTest, FullScreenPicturesCoverBothLayouts) {
    // A pixel still holding this colour counts as uncovered, so the pictures must not contain it
    // themselves.
    constexpr uint16_t kSentinel = 0xF81F;
    struct Picture {
        int bank, frame, mode;
        bool centred;
    };
    // Bank, frame, screen mode, and whether the picture is placed by the middle of the screen.
    const Picture pictures[] = {
        {1, 0, 2, false},  {1, 0, 1, false},  {28, 1, 2, true},  {28, 0, 1, true}, {16, 0, 2, false},
        {16, 1, 2, false}, {16, 2, 1, false}, {16, 3, 1, false}, {4, 0, 2, false}, {4, 1, 1, false},
    };
    for (const Picture& p : pictures) {
        // The mode is switched before the display size is read and the buffer cleared, because the
        // positions below depend on the size of that layout.
        core::setScreenOrientation(*app, p.mode);
        const core::Display& d = core::display();
        clear(kSentinel);
        // The menu strip is drawn 15 left and 1 up of the screen's corner.
        const int x = p.centred ? d.gameWidth / 2 : (p.bank == 4 ? -15 : 0);
        const int y = p.centred ? d.gameHeight / 2 : (p.bank == 4 ? -1 : 0);
        content::drawBankFrame(bank(p.bank), p.frame, x, y, 0);
        int left = 0;
        // The entire back buffer is searched, so a single gap at any edge shows up.
        for (const uint16_t px : d.backBuffer) {
            left += px == kSentinel ? 1 : 0;
        }
        EXPECT_EQ(left, 0) << "bank " << p.bank << " frame " << p.frame << " mode " << p.mode;
    }
}

TEST_F(DemoSpritesTest, BoxesButtonsAndBandsHaveTheSizesTheirUsersNeed) {
    // The message box: its button row sits 45 above its bottom, and a hint
    // note fits left of its arrow on the upright screen.
    EXPECT_GE(frameHeight(15, 0), 45 + frameHeight(21, 62));
    EXPECT_LE(frameWidth(15, 0), 240 - 24);
    // In whole numbers: if the first box is 200 wide, the second must be at least 240.
    EXPECT_GE(frameWidth(15, 1), frameWidth(15, 0) * 6 / 5);
    for (int f = 0; f < 4; ++f) {
        EXPECT_GE(bank(16).frameModuleCounts[f], 2) << f;  // the second record places the progress text
    }
    // The strip starts 15 left of and 1 above the corner, so a width of 415 leaves 400 columns on
    // the screen and a height of 401 leaves 400 rows.
    EXPECT_GE(frameWidth(4, 0), 415);
    EXPECT_GE(frameHeight(4, 0), 401);
    EXPECT_LT(frameWidth(21, 59), 150);  // the slider knob travels its 150-pixel bar
    EXPECT_EQ(frameWidth(21, 58), 150);
    for (const int frame : {52, 53}) {
        EXPECT_GT(frameWidth(18, frame), 0) << frame;  // the hint arrows
    }
    for (int f = 0; f < 72; ++f) {
        EXPECT_GT(bank(21).frameModuleCounts[f], 0) << "menu frame " << f;
    }
}

// Writes a second set into a folder of its own and compares the listed files byte for byte, so
// anything that varied between runs, such as a clock value or an unseeded random number, would
// show up as a difference.
TEST_F(DemoDataTest, TheDataSetIsTheSameOnEveryRun) {
    testing_support::TempFolder again;
    ASSERT_TRUE(packbuild::writeDemoDataSet(again.path()));
    for (const std::string& name : packbuild::demoDataFiles()) {
        EXPECT_EQ(testing_support::readBytes(again.file(name)), testing_support::readBytes(folder.file(name))) << name;
    }
}

}  // namespace
