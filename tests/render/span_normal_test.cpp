// Span routines of blend mode 0: run bounds, the two texel fetches, the
// depth modes and the colour key; and what a span draws with no texels.

#include <gtest/gtest.h>

#include "render/raster_fixture.h"
#include "render/vertex_stage.h"

namespace {

using render::SpanRecord;
using render_testing::RasterFixture;
using render_testing::rasterState;

constexpr int32_t kRow = 5;
constexpr uint16_t kBackground = 0x1234;
constexpr int32_t kAffine = 0;
constexpr int32_t kPerspective = 2;

// A run from pixel x0 to x1 (exclusive) at a constant depth, with u from u0
// to u1 and v 0 (affine values; perspective callers scale them by z).
SpanRecord run(int32_t x0, int32_t x1, int32_t u0 = 0, int32_t u1 = 0, int32_t z = 1 << 20) {
    return SpanRecord{x0 << 15, x1 << 15, z, z, u0, u1, 0, 0};
}

// u times z as the perspective set-up hands it.
SpanRecord perspectiveRun(int32_t x0, int32_t x1, int32_t u0, int32_t u1, int32_t z) {
    // The product needs 64 bits: 99999 * (1 << 20) is far beyond the 32-bit range, though the
    // shifted result fits again.
    const auto times = [z](int32_t u) { return static_cast<int32_t>((static_cast<int64_t>(u) * z) >> 15); };
    return SpanRecord{x0 << 15, x1 << 15, z, z, times(u0), times(u1), 0, 0};
}

class SpanNormalTest : public RasterFixture {
protected:
    // The base set-up comes first, because filling the frame and making textures both need its
    // context and pixels.
    void SetUp() override {
        RasterFixture::SetUp();
        fillFrame(kBackground);
        // 16 columns, each its own colour 100 + column.
        std::vector<uint8_t> columns(16);
        std::vector<uint16_t> palette(16);
        for (int32_t i = 0; i < 16; ++i) {
            columns[i] = static_cast<uint8_t>(i);
            // The colour tells which column was fetched: a pixel of 105 came from column 5.
            palette[i] = static_cast<uint16_t>(100 + i);
        }
        strip = makeTexture(16, 1, columns, palette);
        // Index 0 has a visible colour of its own, so a pixel of 0xAAAA shows that the key was not
        // applied.
        keyed = makeTexture(2, 1, {0, 1}, {0xAAAA, 0xBBBB}, render::kPaletteKeyed);
    }
    // Returns a copy, so a row can be kept as a reference while the frame is filled and drawn
    // again.
    std::vector<uint16_t> row(int32_t y = kRow) const {
        return {pixels.begin() + y * 400, pixels.begin() + (y + 1) * 400};
    }
    // The row as a background with the given pixels from x on.
    static std::vector<uint16_t> expectRow(int32_t x, std::vector<uint16_t> drawn) {
        std::vector<uint16_t> r(400, kBackground);
        std::copy(drawn.begin(), drawn.end(), r.begin() + x);
        return r;
    }
    uint32_t strip = 0;
    uint32_t keyed = 0;
};

TEST_F(SpanNormalTest, RunBoundsDropEmptyAndOutsideRunsAndKeepTheFrame) {
    // A 16-texel width covers 32768 in Q15, hence 2048 for each column.
    const int32_t column5 = 5 * 2048;  // Q15 u of texel column 5
    // A run covers the whole parts of its ends, the right one excluded: 3 + 100/32768 to 3 +
    // 30000/32768 has 3 at both ends and so no pixel. A run cut at the left keeps its stepping:
    // from -2 to 2 with u over four columns, pixels -2 and -1 take columns 0 and 1, and the first
    // visible pixel shows column 2, colour 102.
    const struct {
        const char* name;
        SpanRecord span;
        int32_t viewportWidth;
        int32_t firstX;
        std::vector<uint16_t> drawn;
    } cases[] = {
        {"same whole part", SpanRecord{(3 << 15) + 100, (3 << 15) + 30000, 0, 0, column5, column5, 0, 0}, 400, 0, {}},
        {"one pixel takes the left values", run(3, 4, column5, 9 * 2048), 400, 3, {105}},
        {"reversed", run(8, 4), 400, 0, {}},
        {"starts at the viewport width", run(100, 120), 100, 0, {}},
        {"starts inside, runs past the viewport width", run(98, 102, 0, 4 * 2048), 100, 98, {100, 101, 102, 103}},
        {"ends at x = 0", run(-4, 0), 400, 0, {}},
        {"bounded: starts left of the frame", run(-2, 2, 0, 4 * 2048), 400, 0, {102, 103}},
        {"bounded: ends past the frame", run(398, 402, 0, 4 * 2048), 400, 398, {100, 101}},
    };
    for (const auto& k : cases) {
        fillFrame(kBackground);
        // The viewport width only decides whether a run may start. At width 100 a run from 98 to
        // 102 draws all four pixels, while one starting at 100 draws none.
        ctx().viewportWidth = k.viewportWidth;
        drawSpan(kRow, k.span, rasterState(kAffine, 0), strip);
        EXPECT_EQ(row(), expectRow(k.firstX, k.drawn)) << k.name;
        // Pixels past the right edge would land at the start of the next row in memory, so that
        // row is checked as well.
        EXPECT_EQ(row(kRow + 1), expectRow(0, {})) << k.name;
    }
}

TEST_F(SpanNormalTest, CoordinatesRepeatAndAOneTexelWideTextureReadsColumnZero) {
    // u across two whole textures from column 3: every texel twice over.
    drawSpan(kRow, run(0, 32, 3 * 2048, 3 * 2048 + 65536), rasterState(kAffine, 0), strip);
    const std::vector<uint16_t> reference = row();
    // All are whole multiples of the texture width 32768, namely 1, -1, -3 and 200 widths, so each
    // must fetch the same texels.
    for (const int32_t shift : {32768, -32768, -98304, 65536 * 100}) {
        fillFrame(kBackground);
        drawSpan(kRow, run(0, 32, 3 * 2048 + shift, 3 * 2048 + 65536 + shift), rasterState(kAffine, 0), strip);
        EXPECT_EQ(row(), reference) << "shifted by " << shift;
    }
    // One texel wide, four high: u never matters, v picks the row.
    const uint32_t tall = makeTexture(1, 4, {0, 1, 2, 3}, {7, 8, 9, 10});
    for (const int32_t mapping : {kAffine, kPerspective}) {
        fillFrame(kBackground);
        const int32_t z = 1 << 20;
        SpanRecord s = mapping == kAffine ? run(0, 8, 0, 99999, z) : perspectiveRun(0, 8, 0, 99999, z);
        // Four rows make each one 32768 / 4 = 8192 high, so this v falls in row 2, colour 9. The
        // perspective value is scaled by z >> 15 = 32.
        s.vLeft = s.vRight = mapping == kAffine ? 2 * 8192 + 100 : (2 * 8192 + 100) * 32;
        drawSpan(kRow, s, rasterState(mapping, 0), tall);
        EXPECT_EQ(row(), expectRow(0, std::vector<uint16_t>(8, 9))) << "mapping " << mapping;
    }
}

TEST_F(SpanNormalTest, DepthModesTestStrictlyAndWriteWhatTheyDraw) {
    constexpr uint32_t z = 5000000;
    // Mode 0 neither tests nor writes depth, 1 only tests, 2 only writes and 3 does both. A pixel
    // passes when the stored depth is smaller than z, so an equal one fails. The comparison is
    // unsigned: 0xFFFFFFFF read as signed would be -1 and would let the pixel through.
    const struct {
        uint32_t mode;
        uint32_t stored;
        bool drawn;
        uint32_t storedAfter;
    } cases[] = {
        {0, z + 9, true, z + 9},  {1, z, false, z},    {1, z - 1, true, z - 1},
        {1, z + 1, false, z + 1}, {1, 0, true, 0},     {2, z + 9, true, z},
        {3, z, false, z},         {3, z - 1, true, z}, {3, 0xFFFFFFFF, false, 0xFFFFFFFF},
    };
    for (const int32_t mapping : {kAffine, kPerspective}) {
        for (const auto& k : cases) {
            fillFrame(kBackground);
            depthAt(7, kRow) = k.stored;
            const SpanRecord s = mapping == kAffine ? run(7, 8, 0, 0, z) : perspectiveRun(7, 8, 0, 0, z);
            drawSpan(kRow, s, rasterState(mapping, k.mode), strip);
            EXPECT_EQ(pixelAt(7, kRow), k.drawn ? 100 : kBackground) << "mode " << k.mode << ", stored " << k.stored;
            EXPECT_EQ(depthAt(7, kRow), k.storedAfter) << "mode " << k.mode << ", stored " << k.stored;
        }
    }
}

TEST_F(SpanNormalTest, KeyedTexelsLeavePixelAndDepthAloneInEveryDepthMode) {
    constexpr uint32_t z = 3000000;
    for (const int32_t mapping : {kAffine, kPerspective}) {
        for (uint32_t mode = 0; mode < 4; ++mode) {
            fillFrame(kBackground);
            // A stored 7 is below z, so the depth test passes in all modes and only the key can
            // stop a pixel.
            depthAt(10, kRow) = depthAt(11, kRow) = 7;
            // Two pixels over the two texels: index 0, then index 1.
            SpanRecord s =
                mapping == kAffine ? run(10, 12, 8192, 8192 + 32768, z) : perspectiveRun(10, 12, 8192, 8192 + 32768, z);
            drawSpan(kRow, s, rasterState(mapping, mode, 1), keyed);
            const bool writes = mode >= 2;
            EXPECT_EQ(row(), expectRow(10, {kBackground, 0xBBBB})) << "mode " << mode;
            EXPECT_EQ(depthAt(10, kRow), 7u) << "mode " << mode;
            EXPECT_EQ(depthAt(11, kRow), writes ? z : 7u) << "mode " << mode;
            // With the key off, index 0 is a colour like any other.
            drawSpan(kRow, s, rasterState(mapping, 0, 0), keyed);
            EXPECT_EQ(pixelAt(10, kRow), 0xAAAA);
        }
    }
}

TEST_F(SpanNormalTest, TheAffineDepthStepWrapsInThirtyTwoBits) {
    // 8388600 * 16384 wraps to -131072, a step of -4 after the shift.
    drawSpan(kRow, SpanRecord{0, 2 << 15, 0, 8388600, 0, 0, 0, 0}, rasterState(kAffine, 2), strip);
    EXPECT_EQ(depthAt(0, kRow), 0u);
    EXPECT_EQ(depthAt(1, kRow), 0xFFFFFFFCu);
}

TEST_F(SpanNormalTest, APerspectiveDepthBelowTheTableDrawsTexelZero) {
    // The reciprocal table is indexed by z >> 7, and 100 >> 7 is 0. The pixel then shows column 0
    // although u is 9 * 2048, where an affine fetch would give 109.
    drawSpan(kRow, SpanRecord{0, 1 << 15, 100, 100, 9 * 2048, 0, 0, 0}, rasterState(kPerspective, 0), strip);
    EXPECT_EQ(pixelAt(0, kRow), 100);
}

TEST_F(SpanNormalTest, WithoutIndexedTexelsNothingIsDrawn) {
    uint32_t wide = 0;
    render::genTextures(ctx(), 1, &wide);
    render::bindTexture(ctx(), render::kGlTexture2D, wide);
    // A luminance upload leaves the texture without palette indices, so it stands beside name 0 as
    // a second case with nothing to fetch.
    render::uploadTextureRgba(ctx(), render::kGlTexture2D, 0, render::kGlLuminance, 8, 8, 0, render::kGlLuminance,
                              render::kGlUnsignedByte, nullptr);
    for (const uint32_t name : {0u, wide}) {
        for (const int32_t mapping : {kAffine, kPerspective}) {
            drawSpan(kRow, run(0, 50), rasterState(mapping, 3), name);
            drawSpan(kRow, run(0, 50), rasterState(mapping, 3, 0, 8), name);
        }
    }
    // A plain texture has no spread palette to blend from.
    drawSpan(kRow, run(0, 50), rasterState(kAffine, 0, 0, 8), strip);
    EXPECT_EQ(pixelsNot(kBackground).size(), 0u);
    // The runs in mode 3 would have written 1 << 20 here had they drawn.
    EXPECT_EQ(depthAt(0, kRow), 0u);
}

TEST_F(SpanNormalTest, TexturingWithNoTextureBoundDrawsNothingThroughTheWholeFrame) {
    ctx().texture2DEnabled = 1;
    ctx().depthTestEnabled = 1;
    ctx().perspectiveCorrection = 1;
    render::bindTexture(ctx(), render::kGlTexture2D, 0);
    render_testing::Mesh mesh;
    // A large triangle facing the eye at one depth, so an empty frame cannot come from its being
    // too small or out of view; the second half draws this same mesh to prove it.
    mesh.addTriangle(mesh.addEye(-500, 500, -2000), mesh.addEye(500, 500, -2000), mesh.addEye(0, -500, -2000));
    draw(mesh);
    endFrame();
    EXPECT_EQ(pixelsNot(kBackground).size(), 0u);
    // The same triangle with a texture bound is drawn.
    render::bindTexture(ctx(), render::kGlTexture2D, strip);
    // The mesh can be sent again because endFrame emptied the buckets after the first draw.
    draw(mesh);
    endFrame();
    // A loose lower bound: it shows that the triangle was filled without fixing its exact outline.
    EXPECT_GT(pixelsNot(kBackground).size(), 1000u);
}

}  // namespace
