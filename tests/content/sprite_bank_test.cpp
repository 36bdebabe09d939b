/*
 * Tests sprite banks from the pack to the screen. The fixture writes a texture set and a bank
 * archive with matching entry numbers, loads the texture library, sets need bytes and lets
 * loadSprites2Banks read the banks; the tests then draw and look at 16-bit pixels, or read the
 * bank's fields. The order matters: packs first, then textures, then need bytes and banks. Need
 * bytes stay set until a test clears them, and a cleared byte makes the next load free its bank.
 */
#include "content/sprite_bank.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/blit_state.h"
#include "content/content_fixture.h"
#include "content/texture_library2.h"
#include "core/game_app.h"
#include "render/render_context.h"

namespace {

using content_testing::bankSet;
using content_testing::moduleBank;
using content_testing::textureSet;
using packbuild::BankData;
using packbuild::TextureData;

constexpr uint16_t kBackground = 0x1234;
constexpr int kOpaqueBank = 4;  // texture entry 4 is drawn opaque (RGB565)
constexpr int kAlphaBank = 5;   // texture entry 5 keeps its alpha (RGBA4444)

// 16 by 8: the left 8 columns red, the right 8 blue; opaque.
TextureData halves() {
    // The colour constant holds red in its lowest byte, so only bytes 0 and 2 of each right-hand
    // pixel change. The picture differs left to right but not top to bottom, so it shows a
    // horizontal mirror and not a vertical one.
    TextureData t = content_testing::solidTexture(16, 8, 0xFF0000FF);
    for (int y = 0; y < 8; ++y) {
        for (int x = 8; x < 16; ++x) {
            uint8_t* p = &t.rgba[(y * 16 + x) * 4];
            p[0] = 0;
            p[2] = 255;
        }
    }
    return t;
}

class SpriteBankTest : public content_testing::ContentFixture {
protected:
    void writeSet(const std::vector<TextureData>& textures, const std::vector<BankData>& banks) {
        write("textureslib2.bar", packbuild::writeTextureSet(textures));
        write("sprites2.bar", packbuild::writeSpriteBanks(banks));
        ASSERT_EQ(content::loadTextureLibrary2(*content::textureLibrary2(), "ignored"), 0);
    }

    int32_t load(std::initializer_list<int> needed) {
        for (const int i : needed) {
            app().spriteSet.spriteBankNeeded[i] = 1;
        }
        return content::loadSprites2Banks(app().spriteSet);
    }

    content::SpriteBank& bank(int i) {
        content::SpriteBank* b = content::loadedBank(app().spriteSet, i);
        EXPECT_NE(b, nullptr) << i;
        return *b;
    }

    // The 16 by 8 halves drawn with their top-left at (x, y).
    void expectHalvesAt(int x, int y, bool mirrored) {
        // In RGB565, 0xF800 is pure red and 0x001F pure blue. The screen must have been cleared to
        // kBackground before the draw: 16 x 8 = 128 changed pixels then show that nothing landed
        // outside the rectangle.
        const uint16_t left = mirrored ? 0x001F : 0xF800;
        const uint16_t right = mirrored ? 0xF800 : 0x001F;
        EXPECT_EQ(pixel(x, y), left);
        EXPECT_EQ(pixel(x + 7, y + 7), left);
        EXPECT_EQ(pixel(x + 8, y), right);
        EXPECT_EQ(pixel(x + 15, y + 7), right);
        EXPECT_EQ(countChanged(kBackground), 128);
    }
};

// One bank entry written byte by byte, field after field.
const packbuild::Bytes kHandWrittenBank = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // header words
    0x01, 0x00,                                      // one module
    0x04, 0x00, 0x08, 0x00, 0x02, 0x00, 0x03, 0x00,  // at (4, 8), 2 by 3
    0x02, 0x00,                                      // two frame modules
    0x00, 0x00, 0x00, 0x00, 0x00, 0x50,              // frame 256 nested (module bits 8-9 in the flags)
    0x00, 0xFD, 0xFF, 0x07, 0x00, 0x05,              // module 0 at (-3, 7), transform 5
    0x01, 0x00, 0x02, 0x00, 0x00, 0x00,              // one frame: 2 records from 0
    0x11, 0x22, 0x33, 0x44,                          // its rectangle, skipped
    0x00, 0x00, 0x00, 0x00,                          // no animations
};

TEST_F(SpriteBankTest, AHandWrittenEntryReadsFieldByField) {
    BankData same;
    same.modules = {{4, 8, 2, 3}};
    same.frameModules = {{256, 0, 0, 0x10}, {0, -3, 7, 5}};
    same.frames = {{2, 0, {0x11, 0x22, 0x33, 0x44}}};
    ASSERT_EQ(packbuild::writeBankEntry(same), kHandWrittenBank);
    // The loader wants an archive of 44 banks; one of 43 is refused in a later test.
    std::vector<packbuild::Bytes> entries(44, packbuild::writeBankEntry(moduleBank(0, 0, 1, 1)));
    entries[6] = kHandWrittenBank;
    write("textureslib2.bar", packbuild::writeTextureSet(textureSet({{6, content_testing::solidTexture(16, 32, 0)}})));
    write("sprites2.bar", packbuild::writePackContainer(packbuild::writeOffsetIndexed(entries)));
    ASSERT_EQ(content::loadTextureLibrary2(*content::textureLibrary2(), "ignored"), 0);
    ASSERT_EQ(load({6}), 0);
    const content::SpriteBank& b = bank(6);
    EXPECT_EQ(b.moduleWidth[0], 2);
    EXPECT_EQ(b.moduleHeight[0], 3);
    EXPECT_EQ(b.moduleU[0], 4.0f / 16.0f);
    // V runs from the bottom of the texture up, so the module's top at y = 8 of 32 becomes 24 / 32
    // = 0.75.
    EXPECT_EQ(b.moduleV[0], (32.0f - 8.0f) / 32.0f);
    EXPECT_EQ(b.moduleVSize[0], 3.0f / 32.0f);
    // The first record nests frame 256, which this bank does not have; the bank is accepted all
    // the same.
    EXPECT_EQ(b.frameModuleTotal, 2);
    // Records keep their six packed bytes, so byte 11 is the last of the second record, its
    // transform.
    EXPECT_EQ(b.frameModules[11], 0x05);
    EXPECT_EQ(b.frameModuleCounts[0], 2);
    EXPECT_EQ(b.textureIndex, 6);
}

TEST_F(SpriteBankTest, FrameModulesArePlacedByOffsetsAndFlags) {
    BankData b = moduleBank(0, 0, 16, 8);
    // Frame 0 draws module 0 at (10, 4). Frame 1 nests frame 0 at (30, 0): flag 0x10 makes the
    // record name a frame and 1 mirrors it. Frame 2 is empty.
    b.frameModules = {{0, 10, 4, 0}, {0, 30, 0, 0x10 | 1}, {0, 0, 0, 0x10}};
    b.frames = {{1, 0, {}}, {1, 1, {}}, {0, 0, {}}};
    writeSet(textureSet({{kOpaqueBank, halves()}}), bankSet({{kOpaqueBank, b}}));
    ASSERT_EQ(load({kOpaqueBank}), 0);
    struct Case {
        int frame;
        uint32_t flags;
        int x, y;
        bool mirrored;
    };
    // Flag 1 negates the x offset and subtracts the width: 100 - 10 - 16 = 74. Flag 2 does the
    // same in y with the height, giving 38. Flag 4 swaps the offsets after mirroring, so flags 5
    // turn (-26, 4) into (4, -26) and the module lands at (104, 24). A nested frame has no width
    // to subtract: with flag 1, frame 1 goes to 70, its two mirrors cancel, and the module lands
    // at 70 + 10 = 80.
    const Case cases[] = {
        {0, 0, 110, 54, false},
        {0, 1, 100 - 10 - 16, 54, true},
        {0, 2, 110, 50 - 4 - 8, false},
        {0, 4, 100 + 4, 50 + 10, false},  // swapped offsets
        {0, 5, 100 + 4, 50 - 10 - 16, true},
        {1, 0, 100 + 30 - 10 - 16, 54, true},
        {1, 1, 100 - 30 + 10, 54, false},  // the flags cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " flags " << c.flags);
        clearScreen(kBackground);
        content::drawBankFrame(bank(kOpaqueBank), c.frame, 100, 50, c.flags);
        expectHalvesAt(c.x, c.y, c.mirrored);
    }
    clearScreen(kBackground);
    // Neither an index of -1 nor an empty frame may leave a pixel, which the count of 128 after
    // the last draw confirms.
    content::drawBankFrame(bank(kOpaqueBank), -1, 100, 50, 0);
    content::drawBankFrame(bank(kOpaqueBank), 2, 100, 50, 0);  // no modules
    content::drawBankFirstFrameModule(bank(kOpaqueBank), 0, 0, 100, 50);
    expectHalvesAt(110, 54, false);
}

TEST_F(SpriteBankTest, TheBankColourTintsAndFadesByTheTexturesFormat) {
    writeSet(textureSet({{kOpaqueBank, content_testing::solidTexture(4, 4, 0xFFFFFFFF)},
                         {kAlphaBank, content_testing::solidTexture(4, 4, 0xFFFFFFFF)}}),
             bankSet({{kOpaqueBank, moduleBank(0, 0, 4, 4)}, {kAlphaBank, moduleBank(0, 0, 4, 4)}}));
    ASSERT_EQ(load({kOpaqueBank, kAlphaBank}), 0);
    // On a black screen the blended background adds nothing, so a pixel is the texel times its
    // weight, rounded down: 30 x 240 / 256 is 28 and 60 x 240 / 256 is 56.
    clearScreen(0);
    content::drawBankFrame(bank(kOpaqueBank), 0, 10, 10, 0);
    content::drawBankFrame(bank(kAlphaBank), 0, 20, 10, 0);
    EXPECT_EQ(pixel(10, 10), 0xFFFF);
    // RGBA4444 white keeps 30 of red and blue and 60 of green, weighed 240 of 256.
    EXPECT_EQ(pixel(20, 10), (28 << 11) | (56 << 5) | 28);
    clearScreen(0);
    // Even a white tint takes a little away, as 31 x 255 / 256 gives 30 and 63 x 255 / 256 gives
    // 62. The top byte 0x80 fades just the bank whose texture keeps its alpha.
    bank(kOpaqueBank).colour = 0x80FFFFFF;
    bank(kAlphaBank).colour = 0x80FFFFFF;
    content::drawBankFrame(bank(kOpaqueBank), 0, 10, 10, 0);
    content::drawBankFrame(bank(kAlphaBank), 0, 20, 10, 0);
    EXPECT_EQ(pixel(10, 10), (30 << 11) | (62 << 5) | 30);  // tinted by 255, not faded
    // Tinted by 255 (29, 59, 29) and weighed 120: half its alpha.
    EXPECT_EQ(pixel(20, 10), (13 << 11) | (27 << 5) | 13);
    EXPECT_EQ(content::blitState().blendBase, 4);
}

TEST_F(SpriteBankTest, TheFrameRectangleCoversEveryModuleWhateverTheirOrder) {
    BankData b = moduleBank(0, 0, 10, 6);
    b.modules.push_back({0, 0, 5, 20});
    b.frameModules = {{0, 10, 2, 0}, {1, 0, -3, 0}, {0, 1500, 1500, 0}};
    b.frames = {{2, 0, {}}, {0, 0, {}}, {1, 2, {}}};
    writeSet(textureSet({}), bankSet({{7, b}}));
    ASSERT_EQ(load({7}), 0);
    int32_t rect[4] = {};
    // The modules cover 110 to 120 by 52 to 58 and 100 to 105 by 47 to 67. The second moves the
    // left edge out without pulling in the right one.
    content::getBankFrameRect(bank(7), rect, 0, 100, 50);
    EXPECT_EQ(rect[0], 100);
    EXPECT_EQ(rect[1], 47);
    EXPECT_EQ(rect[2], 120);  // the first module's right edge is kept
    EXPECT_EQ(rect[3], 67);
    // An empty frame gives 1000 plus the position for both edges, so its width is 0.
    content::getBankFrameRect(bank(7), rect, 1, 100, 50);
    EXPECT_EQ(rect[0], 1100);
    EXPECT_EQ(rect[2], 1100);
    // The 1000 must not act as an upper bound on the left edge: a module at 1500 still gives 1500.
    content::getBankFrameRect(bank(7), rect, 2, 0, 0);
    EXPECT_EQ(rect[0], 1500);
    EXPECT_EQ(rect[2], 1510);
}

TEST_F(SpriteBankTest, TheNeedBytesLoadBanksWithTheirTexturesAndFreeBoth) {
    writeSet(textureSet({{kOpaqueBank, halves()}, {9, content_testing::solidTexture(2, 2, 0xFFFFFFFF)}}),
             bankSet({{kOpaqueBank, moduleBank(0, 0, 16, 8)}}));
    ASSERT_EQ(load({kOpaqueBank, 9}), 0);
    content::TextureLibrary2& lib = *content::textureLibrary2();
    ASSERT_EQ(lib.textures[9]->nameCount, 1);
    const uint32_t name = lib.textures[9]->names[0];
    EXPECT_EQ(bank(kOpaqueBank).textureWidth, 16);
    EXPECT_EQ(bank(kOpaqueBank).textureHeight, 8);
    EXPECT_EQ(bank(kOpaqueBank).colour, content::kNoTint);
    // With the pack gone, a load that has to open it fails, as the last one here does; freeing
    // banks does not need it.
    std::filesystem::remove(folder.file("sprites2.bar"));
    EXPECT_EQ(content::loadSprites2Banks(app().spriteSet), 0);  // nothing missing: the pack is not opened
    app().spriteSet.spriteBankNeeded[9] = 0;
    EXPECT_EQ(content::loadSprites2Banks(app().spriteSet), 0);
    EXPECT_EQ(app().spriteSet.spriteBanks->banks[9], nullptr);
    EXPECT_EQ(lib.textures[9], lib.defaultTexture);
    EXPECT_EQ(render::textureSlot(*render::renderContext(), name).inUse, 0u);
    app().spriteSet.spriteBankNeeded.fill(0);
    EXPECT_EQ(content::loadSprites2Banks(app().spriteSet), 0);
    EXPECT_EQ(lib.textures[kOpaqueBank], lib.defaultTexture);
    app().spriteSet.spriteBankNeeded[3] = 1;
    EXPECT_EQ(content::loadSprites2Banks(app().spriteSet), content::kBanksBadPack);
}

TEST_F(SpriteBankTest, AModuleOutsideItsTextureOrOnATexturelessBankDrawsNothing) {
    BankData b = moduleBank(12, 0, 8, 8);  // runs 4 columns past the 16-wide texture
    TextureData none = content_testing::solidTexture(16, 8, 0xFFFFFFFF);
    none.formatCode = 6;
    writeSet(textureSet({{kOpaqueBank, halves()}, {kAlphaBank, none}}),
             bankSet({{kOpaqueBank, b}, {kAlphaBank, moduleBank(0, 0, 16, 8)}}));
    ASSERT_EQ(load({kOpaqueBank, kAlphaBank}), 0);
    clearScreen(kBackground);
    content::drawBankFrame(bank(kOpaqueBank), 0, 10, 10, 0);
    content::drawBankFrame(bank(kAlphaBank), 0, 10, 10, 0);
    EXPECT_EQ(countChanged(kBackground), 0);
}

TEST_F(SpriteBankTest, DamagedBanksAreRefusedAndNeverDrawnFrom) {
    struct Case {
        const char* what;
        void (*damage)(BankData&);
    };
    // Each case spoils a sound bank of one module, one record and one frame. The record and frame
    // added for self-nesting therefore both get index 1, and the record names frame 1. The
    // animation claims 2 frames where 1 exists.
    const Case cases[] = {
        {"no modules", [](BankData& b) { b.modules.clear(); }},
        {"a negative module size", [](BankData& b) { b.modules[0].w = -4; }},
        {"a frame past the records", [](BankData& b) { b.frames[0].first = 1; }},
        {"a frame that nests itself",
         [](BankData& b) {
             b.frameModules.push_back({1, 0, 0, 0x10});
             b.frames.push_back({1, 1, {}});
         }},
        {"frames that nest each other",
         [](BankData& b) {
             b.frameModules = {{1, 0, 0, 0x10}, {0, 0, 0, 0x10}};
             b.frames = {{1, 0, {}}, {1, 1, {}}};
         }},
        {"frames whose nesting multiplies past what a frame may draw",
         [](BankData& b) { content_testing::nestedFrames(5, 255, b.frameModules, b.frames); }},
        {"an animation past its frames",
         [](BankData& b) {
             b.animationFrames.push_back({});
             b.animations.push_back({2, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BankData bad = moduleBank(0, 0, 16, 8);
        c.damage(bad);
        // Frees the banks of the case before; a bank still loaded would not be read again from the
        // new file.
        app().spriteSet.spriteBankNeeded.fill(0);
        content::loadSprites2Banks(app().spriteSet);
        writeSet(textureSet({{kOpaqueBank, halves()}}), bankSet({{2, moduleBank(0, 0, 1, 1)}, {kOpaqueBank, bad}}));
        EXPECT_EQ(load({2, kOpaqueBank}), content::kBanksBadBank);
        EXPECT_NE(content::loadedBank(app().spriteSet, 2), nullptr);
        EXPECT_EQ(app().spriteSet.spriteBanks->banks[kOpaqueBank], nullptr);
    }
    write("sprites2.bar", packbuild::writeSpriteBanks(std::vector<BankData>(43, moduleBank(0, 0, 1, 1))));
    EXPECT_EQ(load({3}), content::kBanksBadPack);
    // The cut is made before compression, so the stream itself is whole and the data just ends 7
    // bytes early, inside the last bank, 43.
    packbuild::Bytes cut = packbuild::writeSpriteBanksData(bankSet({}));
    cut.resize(cut.size() - 7);
    write("sprites2.bar", packbuild::writePackContainer(cut));
    EXPECT_EQ(load({43}), content::kBanksBadBank);
}

TEST_F(SpriteBankTest, ABankThatIsNotLoadedDrawsNothing) {
    writeSet(textureSet({{0, halves()}}), bankSet({}));
    content::setTexture2Wanted(*content::textureLibrary2(), 1, true);
    ASSERT_EQ(content::loadAllTextures2(*content::textureLibrary2()), 0);
    content::SpriteBank unloaded;
    int32_t rect[4] = {};
    // A bank that was never filled in must be harmless to these calls: no pixel, and the left edge
    // of an empty frame, 1000 at position 0.
    clearScreen(kBackground);
    content::drawBankFrame(unloaded, 0, 10, 10, 0);
    content::drawBankModule(unloaded, 0, 10, 10, 0, 0, 0);
    content::getBankFrameRect(unloaded, rect, 0, 0, 0);
    EXPECT_EQ(countChanged(kBackground), 0);
    EXPECT_EQ(rect[0], 1000);
}

}  // namespace
