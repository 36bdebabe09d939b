/*
 * Checks texture names and binding, uploads into the shared texture pool, palette tinting and the
 * pool itself. A test usually generates a name, binds it and uploads through the object the
 * context then points at, and compares that object's fields with addresses in the pool. Indices
 * are copied into the pool, while both palettes stay in the fixture's arrays, so a tint shows up
 * there. Expected addresses such as the pool's base hold only if the pool is empty when a test
 * starts.
 */
#include "render/texture.h"

#include <gtest/gtest.h>

#include "render/render_fixture.h"
#include "render/texture_pool.h"
#include "render/vertex_stage.h"

namespace {

using render::TextureObject;
using render_testing::RenderFixture;

class TextureTest : public RenderFixture {
protected:
    // Goes through the context's binding to reach the object, so the active unit must be unit 0: a
    // bind on another unit is ignored, and the reference would be to whatever was bound before.
    TextureObject& boundAfterGen() {
        uint32_t name = 0;
        render::genTextures(ctx(), 1, &name);
        render::bindTexture(ctx(), render::kGlTexture2D, name);
        return *ctx().boundTexture;
    }
    std::vector<uint8_t> indices = std::vector<uint8_t>(64 * 32, 3);
    std::array<uint16_t, 16> palette{};
    std::array<uint16_t, 16> source{};
};

TEST_F(TextureTest, NamesAreTheLowestFreeSlotsFromOne) {
    std::array<uint32_t, 3> names{};
    render::genTextures(ctx(), 3, names.data());
    EXPECT_EQ(names, (std::array<uint32_t, 3>{1, 2, 3}));
    // Releasing slot 2 leaves a gap between 1 and 3, and the next name fills that gap instead of
    // going on to 4.
    render::releaseTextureMemory(ctx().textures[2]);
    uint32_t again = 0;
    render::genTextures(ctx(), 1, &again);
    EXPECT_EQ(again, 2u);
}

// Names run from 1 to 511 and 0 is not handed out, so of 600 requests the last 89 find nothing.
// The 0xDEAD filler shows that those elements are not even zeroed.
TEST_F(TextureTest, StressWhenEveryNameIsOutTheRestAreLeftUnwritten) {
    std::vector<uint32_t> names(600, 0xDEAD);
    render::genTextures(ctx(), 600, names.data());
    for (uint32_t i = 0; i < 511; ++i) {
        ASSERT_EQ(names[i], i + 1);
    }
    EXPECT_TRUE(std::all_of(names.begin() + 511, names.end(), [](uint32_t n) { return n == 0xDEAD; }));
}

TEST_F(TextureTest, BindingActsOnUnitZeroOnlyAndOnRealSlotsOnly) {
    // Name 7 was not generated first; binding takes it all the same.
    render::bindTexture(ctx(), render::kGlTexture2D, 7);
    EXPECT_EQ(ctx().boundTexture, &ctx().textures[7]);
    ctx().activeTexture = render::kGlTexture0 + 1;
    render::bindTexture(ctx(), render::kGlTexture2D, 8);
    EXPECT_EQ(ctx().boundTextureName, 7u);
    ctx().activeTexture = render::kGlTexture0;
    // The first number past the slots is ignored and slot 7 stays bound, whereas name 0 below does
    // unbind.
    render::bindTexture(ctx(), render::kGlTexture2D, render::kTextureSlots);
    EXPECT_EQ(ctx().boundTextureName, 7u);
    EXPECT_EQ(ctx().boundTexture, &ctx().textures[7]);
    render::bindTexture(ctx(), render::kGlTexture2D, 0);
    EXPECT_EQ(ctx().boundTextureName, 0u);
    EXPECT_EQ(ctx().boundTexture, nullptr);
    // A name out of range falls back to slot 0, so the caller gets a usable reference.
    EXPECT_EQ(&render::textureSlot(ctx(), 9999), &ctx().textures[0]);
}

TEST_F(TextureTest, APalettedUploadCopiesTheIndicesAndTakesTheSizes) {
    TextureObject& t = boundAfterGen();
    // One index differs from the fill of 3, so the comparison of the copy also checks positions,
    // not just a constant value.
    indices[5] = 9;
    ASSERT_EQ(render::uploadTexturePaletted(t, render::kGlUnsignedShort565, 64, 32, indices.data(), palette.data(),
                                            source.data(), 16),
              render::kUploadDone);
    // Both sizes are powers of two: 64 is 2 to the 6th and 32 is 2 to the 5th, and each mask is
    // the size less one.
    EXPECT_EQ(t.log2Width, 6u);
    EXPECT_EQ(t.log2Height, 5u);
    EXPECT_EQ(t.widthMask, 63u);
    EXPECT_EQ(t.heightMask, 31u);
    EXPECT_EQ(t.colourKey, 0);
    EXPECT_EQ(t.blendKind, 0u);
    EXPECT_EQ(t.spreadPalette, nullptr);
    EXPECT_EQ(t.indices, render::texturePool()->base);
    EXPECT_EQ(std::vector<uint8_t>(t.indices, t.indices + 64 * 32), indices);
    EXPECT_EQ(t.palette, palette.data());
    EXPECT_EQ(t.sourcePalette, source.data());
}

TEST_F(TextureTest, KeyedAndIndexAlphaKinds) {
    TextureObject& keyed = boundAfterGen();
    render::uploadTexturePaletted(keyed, render::kPaletteKeyed, 8, 8, indices.data(), palette.data(), source.data(),
                                  16);
    EXPECT_EQ(keyed.colourKey, 1);

    palette[0] = 0xFFFF;
    palette[7] = 0x1234;
    palette[8] = 0x4321;
    // The entry count picks how an index byte is divided. With 16 entries, mask 224 and shift 5
    // take the top three bits and leave five; with 8 entries, mask 248 and shift 3 take the top
    // five and leave three.
    for (const auto& [entries, mask, shift] : {std::tuple{16u, 224, 5}, std::tuple{8u, 248, 3}}) {
        TextureObject& alpha = boundAfterGen();
        render::uploadTexturePaletted(alpha, render::kPaletteIndexAlpha, 8, 8, indices.data(), palette.data(),
                                      source.data(), entries);
        EXPECT_EQ(alpha.colourKey, 0);
        EXPECT_EQ(alpha.blendKind, 2u);
        EXPECT_EQ(alpha.alphaMask, mask);
        EXPECT_EQ(alpha.alphaShift, shift);
        ASSERT_NE(alpha.spreadPalette, nullptr);
        EXPECT_EQ(alpha.spreadPalette[0], 0x07E0F81Fu);
        // Multiplying by 0x10001 puts the colour in both halves of the word; the mask then keeps
        // green in the upper half and red and blue in the lower. 0x1234 becomes 0x12341234 and
        // then 0x02201014, with gaps between the channels.
        EXPECT_EQ(alpha.spreadPalette[7], (0x1234u * 0x10001u) & 0x07E0F81Fu);
        // Only the given number of entries is spread. With 8 entries the colour at index 8 is left
        // out, and the rest of the table reads zero up to index 255.
        EXPECT_EQ(alpha.spreadPalette[8], entries > 8 ? (0x4321u * 0x10001u) & 0x07E0F81Fu : 0u);
        EXPECT_EQ(alpha.spreadPalette[255], 0u);
    }
}

TEST_F(TextureTest, ASixteenBitUploadTakesItsChunkAndConvertsNothing) {
    EXPECT_EQ(render::uploadTextureRgba(ctx(), render::kGlTexture2D, 0, render::kGlLuminance, 16, 8, 0,
                                        render::kGlLuminance, render::kGlUnsignedByte, indices.data()),
              render::kUploadBadSize);  // nothing bound
    TextureObject& t = boundAfterGen();
    ASSERT_EQ(render::uploadTextureRgba(ctx(), render::kGlTexture2D, 0, render::kGlLuminance, 16, 8, 0,
                                        render::kGlLuminance, render::kGlUnsignedByte, indices.data()),
              render::kUploadDone);
    EXPECT_EQ(t.width, 16u);
    EXPECT_EQ(t.height, 8u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(t.pixels16), render::texturePool()->base);
    // Two bytes are taken for each texel, whatever the source format: 16 by 8 makes 256 bytes.
    EXPECT_EQ(render::texturePool()->chunkSizes[0], 16u * 8u * 2u);
    EXPECT_EQ(t.pixels16[0], 0);  // not the source's bytes
}

TEST_F(TextureTest, UploadsRefuseAZeroSizeAndReportAFullPool) {
    TextureObject& t = boundAfterGen();
    EXPECT_EQ(render::uploadTexturePaletted(t, 0, 0, 8, indices.data(), palette.data(), source.data(), 16),
              render::kUploadBadSize);
    // Leaves 10 bytes free, too few for the 64 index bytes of an 8 by 8 texture. The failed upload
    // must leave the object without indices and without a size.
    ASSERT_NE(render::poolAllocate(render::texturePool(), render::kTexturePoolBytes - 10), nullptr);
    EXPECT_EQ(render::uploadTexturePaletted(t, 0, 8, 8, indices.data(), palette.data(), source.data(), 16),
              render::kUploadNoMemory);
    EXPECT_EQ(t.indices, nullptr);
    EXPECT_EQ(t.width, 0u);
}

TEST_F(TextureTest, TintingFollowsItsCacheAndLeavesTheSpreadPaletteAlone) {
    TextureObject& t = boundAfterGen();
    // White, one step in every channel, and full red: enough to show rounding at the top and
    // bottom of a channel.
    source = {0xFFFF, 0x0821, 0xF800};
    palette = source;
    render::uploadTexturePaletted(t, render::kPaletteIndexAlpha, 8, 8, indices.data(), palette.data(), source.data(),
                                  3);
    render::tintTexturePalette(&t, 0, 0);  // the cache says nothing changed
    EXPECT_EQ(palette[0], 0xFFFF);

    render::tintTexturePalette(&t, 0xFFFF, 255);  // every channel one step down
    // Full channels fall from 31 to 30 and from 63 to 62, while a channel of 1 falls to 0: 31 *
    // 255 / 256 is 30.9, and the fraction is dropped.
    EXPECT_EQ(palette[0], (30 << 11) | (62 << 5) | 30);
    EXPECT_EQ(palette[1], 0x0000);
    EXPECT_EQ(palette[2], 30 << 11);
    EXPECT_EQ(palette[3], 0);  // past the entries
    EXPECT_EQ(t.spreadPalette[0], 0x07E0F81Fu);

    // The cache compares the tint colour and amount, not the source colours, so changing a source
    // colour alone brings no new result.
    source[0] = 0;
    render::tintTexturePalette(&t, 0xFFFF, 255);  // cached: not recomputed
    EXPECT_EQ(palette[0], (30 << 11) | (62 << 5) | 30);

    // At amount 0 the source no longer counts: entries with different sources both become the
    // tint's blue, 31 scaled down to 30.
    render::tintTexturePalette(&t, 0x001F, 0);  // the tint colour, scaled the same way
    EXPECT_EQ(palette[0], 30);
    EXPECT_EQ(palette[1], 30);
}

TEST_F(TextureTest, DrawingTintsTheTexturesOfItsTriangles) {
    TextureObject& t = boundAfterGen();
    source = {0xFFFF};
    palette = source;
    render::uploadTexturePaletted(t, 0, 8, 8, indices.data(), palette.data(), source.data(), 1);
    // The tint is context state set after the upload. It reaches the palette when the triangle is
    // drawn, at the end of the frame.
    ctx().tintColour = 0xFFFF;
    ctx().tintAmount = 255;
    render_testing::Mesh m;
    m.addTriangle(m.addEye(0, 0, -2000), m.addEye(100, 0, -2000), m.addEye(0, -100, -2000));
    draw(m);
    EXPECT_EQ(palette[0], 0xFFFF);  // not until it is drawn
    endFrame();
    EXPECT_EQ(palette[0], (30 << 11) | (62 << 5) | 30);
}

TEST_F(TextureTest, ReleasingGivesBackTheChunkAndTheName) {
    TextureObject& t = boundAfterGen();
    render::uploadTexturePaletted(t, render::kPaletteIndexAlpha, 8, 8, indices.data(), palette.data(), source.data(),
                                  16);
    // Kept because the release clears the pointer, and the address is needed to recognise the
    // chunk when it comes back.
    uint8_t* chunk = t.indices;
    render::releaseTextureMemory(t);
    EXPECT_EQ(t.indices, nullptr);
    EXPECT_EQ(t.spreadPalette, nullptr);
    EXPECT_EQ(t.inUse, 0u);
    EXPECT_EQ(t.blendKind, 0u);
    EXPECT_EQ(t.palette, palette.data());  // the caller's
    TextureObject& again = boundAfterGen();
    EXPECT_EQ(&again, &t);
    render::uploadTexturePaletted(again, 0, 8, 8, indices.data(), palette.data(), source.data(), 16);
    EXPECT_EQ(again.indices, chunk);  // the same size takes the same chunk
}

TEST_F(TextureTest, PoolReusesAFreedChunkOnlyForItsExactSize) {
    render::TexturePool* pool = render::texturePool();
    uint8_t* a = render::poolAllocate(pool, 100);
    uint8_t* b = render::poolAllocate(pool, 200);
    uint8_t* c = render::poolAllocate(pool, 300);
    EXPECT_EQ(a, pool->base);
    EXPECT_EQ(b, pool->base + 100);
    EXPECT_EQ(c, pool->base + 300);
    render::poolRelease(pool, b);
    EXPECT_EQ(render::poolAllocate(pool, 200), pool->base + 100);
    render::poolRelease(pool, b);
    // The free chunk of 200 bytes is not split for a request of 150. The new chunk goes after the
    // last one, at 100 + 200 + 300 = 600.
    EXPECT_EQ(render::poolAllocate(pool, 150), pool->base + 600);
    EXPECT_EQ(render::poolAllocate(pool, 0), nullptr);
}

TEST_F(TextureTest, StressThePoolReportsExhaustionOfChunksAndOfTheRegion) {
    render::TexturePool* pool = render::texturePool();
    for (uint32_t i = 0; i < render::kTexturePoolChunks; ++i) {
        // Sizes 1, 2, 3 and so on make the offset of chunk i the sum of those before it: chunk 4
        // has 5 bytes and starts at 1 + 2 + 3 + 4 = 10.
        ASSERT_EQ(render::poolAllocate(pool, i + 1), pool->base + i * (i + 1) / 2);
    }
    EXPECT_EQ(render::poolAllocate(pool, 5000), nullptr);  // every chunk taken
    render::poolRelease(pool, pool->base + 10);            // the chunk of 5 bytes
    EXPECT_EQ(render::poolAllocate(pool, 6), nullptr);     // only 5 fits it
    EXPECT_EQ(render::poolAllocate(pool, 5), pool->base + 10);

    // The chunk table is full, so the limit on bytes needs a new pool. The old pointer must be
    // replaced as well.
    render::releaseTexturePool();
    pool = render::createTexturePool();
    EXPECT_EQ(render::poolAllocate(pool, render::kTexturePoolBytes + 1), nullptr);
    ASSERT_NE(render::poolAllocate(pool, render::kTexturePoolBytes - 10), nullptr);
    // 10 bytes remain: 11 is refused and 10 fits exactly, so the bound is inclusive.
    EXPECT_EQ(render::poolAllocate(pool, 11), nullptr);
    uint8_t* last = render::poolAllocate(pool, 10);
    ASSERT_NE(last, nullptr);
    last[9] = 1;  // the region's last byte
}

}  // namespace
