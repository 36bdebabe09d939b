/*
 * Checks that sprites read from a pack hold the right fields and colours, that modules and nested
 * frames land where their offsets and flags put them, and that damaged data is refused. Tests
 * describe sprites as data, write them to sprites.bar with the pack builder, mark slots in
 * spriteNeeded and then load. Drawing goes to the fixture's screen, cleared to a known colour so
 * that changed pixels can be counted. The need bytes belong to the shared app state and outlast a
 * load, so the tests of damaged data clear them for each case.
 */
#include "content/sprite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/canvas2d.h"
#include "content/content_fixture.h"
#include "core/game_app.h"

namespace {

using content_testing::imageSprite;
using content_testing::spriteSet;
using packbuild::Bytes;
using packbuild::SpriteData;

constexpr uint16_t kBackground = 0x1234;

// Six distinct colours for indices 1..6 of a 3 by 2 image.
const std::vector<uint32_t> kColours = {0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
const std::vector<uint8_t> kImage = {1, 2, 3, 4, 5, 6};

class SpriteTest : public content_testing::ContentFixture {
protected:
    // Writes the sprites, marks `needed` and loads.
    int32_t load(const std::vector<SpriteData>& sprites, std::initializer_list<int> needed) {
        write("sprites.bar", packbuild::writeSprites(sprites));
        for (const int i : needed) {
            app().spriteSet.spriteNeeded[i] = 1;
        }
        return content::loadSpriteBanks(app().spriteSet);
    }

    // Slot i must be loaded already; the callers assert the load first. The sprite belongs to the
    // set, so the reference is good until that slot is freed.
    content::Sprite& sprite(int i) {
        content::Sprite* s = content::loadedSprite(app().spriteSet, i);
        EXPECT_NE(s, nullptr) << i;
        return *s;
    }

    // The 3 by 2 test image drawn with its top-left at (x, y), mirrored as asked.
    void expectImageAt(int x, int y, bool mirrorX, bool mirrorY) {
        // Expects the image in slot 3, drawn with palette 0 on a cleared screen. With mirrorX,
        // column 0 shows source column 2, so the first pixel has index 3. The final count of 6
        // rules out stray pixels elsewhere.
        const content::Sprite& s = sprite(3);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                const int sx = mirrorX ? 2 - c : c;
                const int sy = mirrorY ? 1 - r : r;
                EXPECT_EQ(pixel(x + c, y + r), s.palettes[0][kImage[sy * 3 + sx]]) << c << "," << r;
            }
        }
        EXPECT_EQ(countChanged(kBackground), 6);
    }
};

// One sprite entry written byte by byte, field after field.
const Bytes kHandWrittenSprite = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // header words
    0x02, 0x00,                                      // two modules
    0x02, 0x01,                                      // an image, 2 by 1
    0xFE, 0x00, 0x00, 0xFF, 0x80, 0x03, 0x02,        // a colour rectangle 0x80FF0000, 3 by 2
    0x01, 0x00,                                      // one frame module
    0x00, 0x05, 0x00, 0xFF, 0xFF, 0x01,              // module 0 at (5, -1), mirrored
    0x01, 0x00, 0x01, 0x00, 0x00, 0x00,              // one frame: 1 record from 0
    0x00, 0x00, 0x07, 0x09,                          // its rectangle, 7 wide and 9 tall
    0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,        // one animation frame
    0x01, 0x00, 0x01, 0x01, 0x00, 0x00,              // one animation: count 0x0101, first 0
    0x44, 0x44, 0x01, 0x02, 0x00, 0x00, 0x0F, 0xF0,  // ARGB4444, 1 palette of 2: 0x0000, 0xF00F
    0x00, 0x00,                                      // pixel format
    0x02, 0x00, 0x01, 0x00,                          // module 0's pixels
    0x00, 0x00,                                      // module 1 has none
};

TEST_F(SpriteTest, AHandWrittenEntryReadsFieldByField) {
    SpriteData same;
    same.modules = {{false, 0, 2, 1, {1, 0}}, {true, 0x80FF0000, 3, 2, {}}};
    same.frameModules = {{0, 5, -1, 1}};
    same.frames = {{1, 0, {0, 0, 7, 9}}};
    same.animationFrames = {{1, 2, 3, 4, 5}};
    same.animations = {{0x0101, 0}};
    same.paletteFormat = packbuild::kPaletteArgb4444;
    same.paletteSize = 2;
    same.palettes = {{0, 0xFF0000FF}};
    // The writer is checked against the literal bytes first, then the loader reads those same
    // bytes, so a mistake shared by writer and loader cannot hide.
    ASSERT_EQ(packbuild::writeSpriteEntry(same), kHandWrittenSprite);
    std::vector<Bytes> entries(55, packbuild::writeSpriteEntry(spriteSet({})[0]));
    entries[3] = kHandWrittenSprite;
    write("sprites.bar", packbuild::writePackContainer(packbuild::writeOffsetIndexed(entries)));
    app().spriteSet.spriteNeeded[3] = 1;
    ASSERT_EQ(content::loadSpriteBanks(app().spriteSet), 0);
    const content::Sprite& s = sprite(3);
    EXPECT_EQ(s.moduleCount, 2);
    // Sizes are stored as width and height pairs, so element 2 is the width of module 1.
    EXPECT_EQ(s.moduleSize[2], 3);
    EXPECT_EQ(s.moduleIsColour[1], 1);
    EXPECT_EQ(s.moduleColour[1], 0x80FF0000u);
    EXPECT_EQ(s.frameRects[2], 7);
    // The entry stores 0x0101, and the loaded count keeps the low byte, 1.
    EXPECT_EQ(s.animationFrameCounts[0], 1);
    EXPECT_EQ(s.animationFrames[4], 5);
    EXPECT_EQ(s.palettes[0][1], 0x001F);
    EXPECT_EQ(s.images[0].hasTransparent, 1);
    EXPECT_EQ(s.moduleDataSize[1], 0);
    EXPECT_EQ(s.modulePixels[1], nullptr);
}

TEST_F(SpriteTest, PaletteColoursAreStoredAsTheGameDrawsThem) {
    SpriteData wide = imageSprite(1, 1, {1}, {0x00FFFFFF, 0xFF000000, 0xFF0000FF, 0x80FF8040});
    SpriteData narrow = imageSprite(1, 1, {1}, {0xFF0000FF, 0x00FFFFFF, 0xFF000000, 0xFFFFFFFF});
    narrow.paletteFormat = packbuild::kPaletteArgb4444;  // 0xF00F, 0x0FFF, 0xF000, 0xFFFF
    ASSERT_EQ(load(spriteSet({{3, wide}, {4, narrow}}), {3, 4}), 0);
    const uint16_t* w = sprite(3).palettes[0];
    EXPECT_EQ(w[0], 0x0000);  // alpha 0
    // Converted plainly, black would be 0, the value that alpha 0 takes. Opaque black is therefore
    // stored with the lowest green bit set, which keeps the two apart.
    EXPECT_EQ(w[1], 0x0020);  // opaque black
    EXPECT_EQ(w[2], 0x001F);
    EXPECT_EQ(w[3], (0xF8 << 8) | (0x80 << 3) | (0x40 >> 3));  // any other alpha counts as opaque
    const uint16_t* n = sprite(4).palettes[0];
    EXPECT_EQ(n[0], 0x001F);  // 0xF00F: opaque blue
    EXPECT_EQ(n[1], 0x0000);
    EXPECT_EQ(n[2], 0x0020);
    EXPECT_EQ(n[3], 0xFFFF);
    // Widening takes 0xF to 0xFF, not 0xF0, so full blue stays full.
    EXPECT_EQ(content::widenArgb4444(0xF00F), 0xFF0000FFu);
}

TEST_F(SpriteTest, ColourRectanglesFillWhenOpaqueAndBlendByTheirAlpha) {
    SpriteData s = imageSprite(1, 1, {1}, {0, 0xFFFFFFFF});
    s.modules.push_back({true, 0x00FF0000, 4, 3, {}});  // alpha 0: filled
    s.modules.push_back({true, 0x800000FF, 4, 3, {}});  // alpha 128: blended
    ASSERT_EQ(load(spriteSet({{3, s}}), {3}), 0);
    clearScreen(0xFFFF);
    content::drawSpriteModule(sprite(3), 1, 10, 10, 32767, 32767, 0);
    content::drawSpriteModule(sprite(3), 2, 20, 10, 32767, 32767, 0);
    EXPECT_EQ(pixel(10, 10), 0xF800);
    EXPECT_EQ(pixel(13, 12), 0xF800);
    EXPECT_EQ(pixel(14, 12), 0xFFFF);
    // The rectangle weighs 128 and the white screen 255 - 128 = 127, on channels widened to 8
    // bits. The shift drops 8 bits for the weight and 3 more, or 2 for green, to return to 5-6-5.
    // The results are 15, 31 and 31, or 0x7BFF.
    const int red = (0 * 128 + 127 * (31 << 3)) >> 11;
    const int green = (0 * 128 + 127 * (63 << 2)) >> 10;
    const int blue = (255 * 128 + 127 * (31 << 3)) >> 11;
    EXPECT_EQ(pixel(21, 11), red << 11 | green << 5 | blue);
    EXPECT_EQ(app().spriteSet.canvas.colour565, 0);  // the canvas colour is put back
}

TEST_F(SpriteTest, FramesPlaceTheirModulesByOffsetsAndFlags) {
    SpriteData s = imageSprite(3, 2, kImage, kColours);
    // A record is a module number, x, y and flags; flag 0x10 makes the number a frame instead.
    s.frameModules = {{0, 10, 5, 0}, {0, 20, 0, 0x10 | 1}, {0, 0, 0, 2}};
    // frame 0: the module at (10, 5); frame 1: frame 0 nested at (20, 0)
    // mirrored; frame 2: the module mirrored top to bottom.
    s.frames = {{1, 0, {}}, {1, 1, {}}, {1, 2, {}}};
    ASSERT_EQ(load(spriteSet({{3, s}}), {3}), 0);
    struct Case {
        int frame;
        uint32_t flags;
        int x, y;
        bool mirrorX, mirrorY;
    };
    // The call's mirror reflects the placement about the drawing point: 100 - 10 - 3 = 87. A
    // record's own mirror on a module flips it in place, as frame 2 shows. On a nested frame the
    // record's mirror acts as a call's would, from x = 120: 120 - 10 - 3 = 107. When call and
    // record both mirror, the frame goes to 100 - 20 = 80 and its offset counts forward again,
    // giving 90.
    const Case cases[] = {
        {0, 0, 110, 55, false, false},
        {0, 1, 100 - 10 - 3, 55, true, false},  // offset and the module's own width taken back
        {0, 2, 110, 50 - 5 - 2, false, true},
        {0, 3, 87, 43, true, true},
        {1, 0, 120 - 10 - 3, 55, true, false},    // the nested record mirrors its frame
        {1, 1, 100 - 20 + 10, 55, false, false},  // the call's mirror cancels the record's
        {2, 0, 100, 50, false, true},
        {2, 2, 100, 50 - 2, false, false},
    };
    for (const Case& c : cases) {
        clearScreen(kBackground);
        content::drawSpriteFrame(sprite(3), c.frame, 0, 100, 50, c.flags);
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " flags " << c.flags);
        expectImageAt(c.x, c.y, c.mirrorX, c.mirrorY);
    }
}

TEST_F(SpriteTest, AModuleWhollyLeftOfTheScreenIsSkippedAndOnePartlyLeftIsCut) {
    std::vector<uint8_t> pixels(16 * 2, 1);
    ASSERT_EQ(load(spriteSet({{3, imageSprite(16, 2, pixels, {0, 0xFFFFFFFF})}}), {3}), 0);
    clearScreen(kBackground);
    // The 16 columns cover x = -20 to -5 here. From -10 they reach x = 5, so the second draw
    // leaves 6 columns of 2 rows, 12 pixels.
    content::drawSpriteModule(sprite(3), 0, -20, 0, 32767, 32767, 0);
    EXPECT_EQ(countChanged(kBackground), 0);
    content::drawSpriteModule(sprite(3), 0, -10, 0, 32767, 32767, 0);
    EXPECT_EQ(countChanged(kBackground), 12);
    EXPECT_EQ(pixel(5, 1), 0xFFFF);
    EXPECT_EQ(pixel(6, 1), kBackground);
}

TEST_F(SpriteTest, TheClippedDrawKeepsThePartOfAMirroredModuleInsideTheSpritesClip) {
    ASSERT_EQ(load(spriteSet({{3, imageSprite(3, 2, kImage, kColours)}}), {3}), 0);
    content::Sprite& s = sprite(3);
    // Just the x limits are narrowed. Mirroring puts indices 3, 2 and 1 at x = 100, 101 and 102,
    // so the clip has to cut the mirrored picture and drop the source's last column. Two columns
    // of two rows leave 4 pixels.
    s.spriteClipX0 = 101;
    s.spriteClipX1 = 200;
    clearScreen(kBackground);
    content::drawSpriteFrame(s, 0, 0, 103, 50, content::kSpriteClipped | content::kSpriteMirrorX);
    // The mirrored module covers 100..102; column 100 is outside the clip.
    EXPECT_EQ(pixel(100, 50), kBackground);
    EXPECT_EQ(pixel(101, 50), s.palettes[0][2]);
    EXPECT_EQ(pixel(102, 50), s.palettes[0][1]);
    EXPECT_EQ(countChanged(kBackground), 4);
}

TEST_F(SpriteTest, TheNeedBytesLoadAndFreeAndALoadedSetDoesNotReopenThePack) {
    ASSERT_EQ(load(spriteSet({}), {3, 7}), 0);
    EXPECT_NE(content::loadedSprite(app().spriteSet, 3), nullptr);
    EXPECT_NE(content::loadedSprite(app().spriteSet, 7), nullptr);
    EXPECT_EQ(content::loadedSprite(app().spriteSet, 4), nullptr);
    // With the file gone, a result of 0 shows that the loader did not need it. The same missing
    // file makes the last load, which wants slot 5, fail.
    std::filesystem::remove(folder.file("sprites.bar"));
    EXPECT_EQ(content::loadSpriteBanks(app().spriteSet), 0);  // nothing missing: the pack is not opened
    // The next load frees a slot whose need byte is 0 and leaves slot 7 alone.
    app().spriteSet.spriteNeeded[3] = 0;
    EXPECT_EQ(content::loadSpriteBanks(app().spriteSet), 0);
    EXPECT_EQ(app().spriteSet.sprites->sprites[3], nullptr);
    EXPECT_NE(content::loadedSprite(app().spriteSet, 7), nullptr);
    app().spriteSet.spriteNeeded[5] = 1;
    EXPECT_EQ(content::loadSpriteBanks(app().spriteSet), content::kSpritesBadPack);
}

TEST_F(SpriteTest, DamagedSpritesAreRefusedAndNeverDrawnFrom) {
    const SpriteData good = imageSprite(3, 2, kImage, kColours);
    struct Case {
        const char* what;
        void (*damage)(SpriteData&);
    };
    // The cases start from a good sprite and damage it in one way: 3 by 2 needs 6 pixels, and the
    // 7 palette colours end at index 6.
    const Case cases[] = {
        {"pixels fewer than width x height", [](SpriteData& s) { s.modules[0].pixels.resize(5); }},
        {"a colour beyond the palette", [](SpriteData& s) { s.modules[0].pixels[4] = 7; }},
        {"a frame past the records", [](SpriteData& s) { s.frames[0].count = 2; }},
        {"a frame that nests itself",
         [](SpriteData& s) {
             // Record 1 names frame 1, and frame 1 draws record 1, so the frame contains itself.
             s.frameModules.push_back({1, 0, 0, 0x10});
             s.frames.push_back({1, 1, {}});
         }},
        {"frames that nest each other",
         [](SpriteData& s) {
             // A ring through three frames: 0 holds 1, 1 holds 2 and 2 holds 0. No frame names
             // itself, so a check for direct nesting alone would miss it.
             s.frameModules = {{1, 0, 0, 0x10}, {2, 0, 0, 0x10}, {0, 0, 0, 0x10}};
             s.frames = {{1, 0, {}}, {1, 1, {}}, {1, 2, {}}};
         }},
        {"frames whose nesting multiplies past what a frame may draw",
         [](SpriteData& s) { content_testing::nestedFrames(5, 255, s.frameModules, s.frames); }},
        {"an animation past its frames",
         [](SpriteData& s) {
             s.animations.push_back({2, 0});
         }},
        {"an unknown palette format", [](SpriteData& s) { s.paletteFormat = 0x5555; }},
        {"no modules", [](SpriteData& s) { s.modules.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteData bad = good;
        c.damage(bad);
        // With no slot needed, this load frees what the previous case left, so slot 3 is read anew
        // by the load that follows.
        app().spriteSet.spriteNeeded.fill(0);
        content::loadSpriteBanks(app().spriteSet);
        EXPECT_EQ(load(spriteSet({{3, good}, {4, bad}}), {3, 4}), content::kSpritesBadSprite);
        EXPECT_NE(content::loadedSprite(app().spriteSet, 3), nullptr);  // loaded before the damage
        EXPECT_EQ(app().spriteSet.sprites->sprites[4], nullptr);
    }
}

TEST_F(SpriteTest, DamagedArchivesAreRefused) {
    const std::vector<SpriteData> sprites = spriteSet({{3, imageSprite(3, 2, kImage, kColours)}});
    std::vector<Bytes> entries;
    for (const SpriteData& s : sprites) {
        entries.push_back(packbuild::writeSpriteEntry(s));
    }
    const auto packOf = [](const std::vector<Bytes>& e) {
        return packbuild::writePackContainer(packbuild::writeOffsetIndexed(e));
    };
    // An entry that reads into the next one.
    std::vector<Bytes> overrun = entries;
    // The joined bytes of entries 3 and 4 stay the same; just the boundary between them moves. A
    // reader that ignored where an entry ends would still read sprite 3 whole, so this case tests
    // the end check. The copy must come before the resize, which drops those bytes.
    overrun[4].insert(overrun[4].begin(), overrun[3].end() - 3, overrun[3].end());
    overrun[3].resize(overrun[3].size() - 3);
    // The data ends inside an entry.
    Bytes cut = packbuild::writeOffsetIndexed(entries);
    // The bytes are lost at the end of the data, so the case asks for slot 54, the last entry. The
    // cut is made before the container is written, so the container itself is whole.
    cut.resize(cut.size() - 40);
    struct Case {
        const char* what;
        Bytes file;
        int need;
        int32_t result;
    };
    // A wrong number of entries refuses the whole pack, even though the wanted slot 3 is present
    // in it.
    const Case cases[] = {
        {"54 entries", packOf(std::vector<Bytes>(entries.begin(), entries.end() - 1)), 3, content::kSpritesBadPack},
        {"an entry read past its end", packOf(overrun), 3, content::kSpritesBadSprite},
        {"data that ends early", packbuild::writePackContainer(cut), 54, content::kSpritesBadSprite},
        {"not an archive", Bytes(64, 0x5A), 3, content::kSpritesBadPack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("sprites.bar", c.file);
        app().spriteSet.spriteNeeded.fill(0);
        // One slot is wanted per case. A refused case leaves that slot empty, so the next load has
        // something missing and opens the new file.
        app().spriteSet.spriteNeeded[c.need] = 1;
        EXPECT_EQ(content::loadSpriteBanks(app().spriteSet), c.result);
        EXPECT_EQ(content::loadedSprite(app().spriteSet, c.need), nullptr);
    }
}

}  // namespace
