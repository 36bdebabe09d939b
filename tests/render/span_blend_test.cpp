// The shadow and index-alpha span routines.

#include <gtest/gtest.h>

#include "render/raster_fixture.h"

namespace {

using render::SpanRecord;
using render_testing::RasterFixture;
using render_testing::rasterState;
using render_testing::ScreenCorner;

constexpr int32_t kRow = 9;
// The fourth argument selects the blend: 1 for the shadow routines, 8 for index alpha in the tests
// further down.
const render::RasterState kShadow = rasterState(0, 0, 0, 1);

// Both ends share the same z and u, so nothing changes along the run and each pixel reads the same
// texel at the same depth.
SpanRecord run(int32_t x0, int32_t x1, int32_t u = 0, int32_t z = 1 << 20) {
    return SpanRecord{x0 << 15, x1 << 15, z, z, u, u, 0, 0};
}

uint16_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// D + (C - D) * f / 2^bits per channel, rounded toward minus infinity.
uint16_t blendByChannel(uint16_t d, uint16_t c, int32_t f, int32_t bits) {
    const auto channel = [&](int32_t shift, int32_t mask) {
        const int32_t dc = (d >> shift) & mask, cc = (c >> shift) & mask;
        const int32_t num = (cc - dc) * f, den = 1 << bits;
        // Integer division truncates toward zero, so a negative difference is rounded by hand. For
        // num = -7 and den = 8 this gives -((7 + 7) / 8) = -1, where -7 / 8 would give 0.
        return dc + (num >= 0 ? num / den : -((-num + den - 1) / den));
    };
    return static_cast<uint16_t>(channel(11, 31) << 11 | channel(5, 63) << 5 | channel(0, 31));
}

class ShadowSpanTest : public RasterFixture {};

TEST_F(ShadowSpanTest, APixelIsDarkenedOncePerClearHoweverManyShadowsCoverIt) {
    fillFrame(0xFFFF);
    drawSpan(kRow, run(0, 4), kShadow, 0);
    // White is (31, 63, 31). Times 20 / 32 that is 19.4, 39.4 and 19.4, rounded down to 19, 39 and
    // 19.
    EXPECT_EQ(pixelAt(0, kRow), rgb(19, 39, 19));
    EXPECT_EQ(pixelAt(0, kRow), 0x9CF3);
    // Two shadow triangles over the same pixels: darkened once.
    const ScreenCorner a{100, 100, 1, 0, 0}, b{140, 100, 1, 0, 0}, c{100, 140, 1, 0, 0};
    drawTriangle({a, b, c}, kShadow, 0);
    drawTriangle({a, b, c}, kShadow, 0);
    // The point is inside the triangle, as its offsets 5 + 5 stay below 40. A second darkening
    // would have taken red from 19 down to 11.
    EXPECT_EQ(pixelAt(105, 105), 0x9CF3);
    // After a clear the mask is down again: black stays black but is flagged.
    render::clearBuffers(ctx(), render::kGlColorBufferBit);
    EXPECT_EQ(ctx().shadowMask[kRow * 400], 0);
    drawSpan(kRow, run(0, 4), kShadow, 0);
    EXPECT_EQ(pixelAt(0, kRow), 0);
    EXPECT_EQ(ctx().shadowMask[kRow * 400], 1);
    // Writing the pixel by hand does not lower its mask, so the white survives the next shadow:
    // the mask decides, not the colour.
    pixelAt(0, kRow) = 0xFFFF;
    drawSpan(kRow, run(0, 4), kShadow, 0);
    EXPECT_EQ(pixelAt(0, kRow), 0xFFFF);
    // Each channel times 20/32, rounded down.
    for (uint32_t colour = 0; colour < 65536; colour += 257) {
        // The clear has to come first in each round. It lowers the mask raised by the round
        // before, and it would wipe out the test colour if it came after.
        render::clearBuffers(ctx(), render::kGlColorBufferBit);
        pixelAt(3, kRow) = static_cast<uint16_t>(colour);
        drawSpan(kRow, run(3, 4), kShadow, 0);
        const uint32_t r = colour >> 11, g = (colour >> 5) & 63, b = colour & 31;
        ASSERT_EQ(pixelAt(3, kRow), rgb(r * 20 / 32, g * 20 / 32, b * 20 / 32)) << colour;
    }
}

class IndexAlphaSpanTest : public RasterFixture {
protected:
    // A 16 by 1 texture of the given index bytes with a palette of `entries`.
    uint32_t alphaTexture(std::vector<uint8_t> bytes, uint32_t entries) {
        bytes.resize(16, 0);
        std::vector<uint16_t> palette(entries);
        for (uint32_t i = 0; i < entries; ++i) {
            // Entries differ in all three channels, so a wrong palette index shows. With 16
            // entries green reaches 4 * 15 = 60, which still fits its 6 bits.
            palette[i] = rgb(31 - i, 4 * i, i);
        }
        colours = palette;
        return makeTexture(16, 1, bytes, palette, render::kPaletteIndexAlpha);
    }
    // u of texel column `column`.
    static int32_t at(int32_t column) { return column * 2048 + 1024; }
    // The palette of the latest alphaTexture call, kept for working out expected blends.
    std::vector<uint16_t> colours;
};

TEST_F(IndexAlphaSpanTest, OpacityBitsBlendByEighthsOrThirtySeconds) {
    const uint16_t background = rgb(3, 50, 28);
    // With 16 entries the top three bits are the opacity: 0xE5 is 111 00101, colour 5 at 7
    // eighths. With 8 entries the top five are: 0x0F is 00001 111, colour 7 at 1 thirty-second.
    const struct {
        uint32_t entries;
        uint8_t index;
        int32_t colour, f, bits;  // f = -1: transparent
    } cases[] = {
        {16, 0xE5, 5, 7, 3}, {16, 0x25, 5, 1, 3}, {16, 0x05, 5, -1, 3},
        {8, 0xFF, 7, 31, 5}, {8, 0x0F, 7, 1, 5},  {8, 0x07, 7, -1, 5},
    };
    for (const auto& k : cases) {
        const uint32_t texture = alphaTexture({k.index}, k.entries);
        for (const int32_t mapping : {0, 2}) {
            for (uint32_t mode = 0; mode < 4; ++mode) {
                fillFrame(background);
                // Stored depth 5 is below z, so the strict test in modes 1 and 3 passes and only
                // the opacity can hold the pixel back.
                depthAt(0, kRow) = 5;
                const int32_t z = 1 << 20;
                // Perspective spans carry u times z >> 15, and z = 1 << 20 makes that factor 32.
                SpanRecord s = run(0, 1, mapping == 0 ? at(0) : at(0) * 32, z);
                drawSpan(kRow, s, rasterState(mapping, mode, 0, 8), texture);
                const bool drawn = k.f > 0;
                EXPECT_EQ(pixelAt(0, kRow),
                          drawn ? blendByChannel(background, colours[k.colour], k.f, k.bits) : background)
                    << "index " << int{k.index} << ", mode " << mode;
                EXPECT_EQ(depthAt(0, kRow), drawn && mode >= 2 ? static_cast<uint32_t>(z) : 5u)
                    << "index " << int{k.index} << ", mode " << mode;
            }
        }
    }
}

TEST_F(IndexAlphaSpanTest, EveryPixelFollowsThePerChannelFormula) {
    // 16 texels: colours 0 to 15 at opacities that walk through all eight.
    std::vector<uint8_t> bytes(16);
    for (int32_t i = 0; i < 16; ++i) {
        // Texel 10, for example, is 2 << 5 | 10 = 0x4A: colour 10 at opacity 2.
        bytes[i] = static_cast<uint8_t>((i % 8) << 5 | i);
    }
    const uint32_t texture = alphaTexture(bytes, 16);
    for (uint32_t d = 0; d < 65536; d += 97) {
        fillFrame(static_cast<uint16_t>(d));
        // u grows by 32768 over 16 pixels, 2048 or one texel each. Starting at a texel's centre
        // keeps small rounding in the step from reaching a neighbour.
        drawSpan(kRow, SpanRecord{0, 16 << 15, 0, 0, at(0), at(16), 0, 0}, rasterState(0, 0, 0, 8), texture);
        for (int32_t i = 0; i < 16; ++i) {
            const int32_t f = i % 8;
            const uint16_t want = f == 0 ? static_cast<uint16_t>(d) : blendByChannel(d, colours[i], f, 3);
            ASSERT_EQ(pixelAt(i, kRow), want) << "pixel " << d << ", texel " << i;
        }
    }
    // A palette colour equal to the pixel leaves it unchanged at every opacity.
    fillFrame(colours[3]);
    for (int32_t f = 1; f < 8; ++f) {
        const uint32_t same = alphaTexture({static_cast<uint8_t>(f << 5 | 3)}, 16);
        drawSpan(kRow, run(0, 1, at(0)), rasterState(0, 0, 0, 8), same);
        EXPECT_EQ(pixelAt(0, kRow), colours[3]);
    }
}

}  // namespace
