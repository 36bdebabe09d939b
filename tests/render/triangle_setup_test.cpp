// The scan conversion shared by the affine and perspective set-up: which
// pixels a triangle covers, the row limits, and the texture-coordinate bias.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/internal/stages.h"
#include "render/matrices.h"
#include "render/raster_fixture.h"

namespace {

using render_testing::RasterFixture;
using render_testing::rasterState;
using render_testing::ScreenCorner;
using render_testing::ScreenTriangle;
using Pixels = std::vector<std::array<int32_t, 2>>;

constexpr uint16_t kBackground = 0;
constexpr uint16_t kInk = 0xFFFF;
const int32_t kNear = render_testing::invDepthAt(2048);

ScreenTriangle corners(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {ScreenCorner{x0, y0, kNear, 0, 0}, ScreenCorner{x1, y1, kNear, 0, 0}, ScreenCorner{x2, y2, kNear, 0, 0}};
}

// The pixels of the rule itself, from exact edges: on row y, those from the
// whole part of the left edge's x up to but not including the whole part of
// the right edge's x. Exact only where every edge height is a power of two,
// since the set-up steps edges by a truncated reciprocal.
Pixels exactCoverage(ScreenTriangle t) {
    std::stable_sort(t.begin(), t.end(), [](const ScreenCorner& a, const ScreenCorner& b) { return a.y < b.y; });
    const auto xOn = [](const ScreenCorner& p, const ScreenCorner& q, int32_t y) {
        return p.x + static_cast<double>(q.x - p.x) * (y - p.y) / (q.y - p.y);
    };
    Pixels covered;
    for (int32_t y = t[0].y; y < t[2].y; ++y) {
        const double a = xOn(t[0], t[2], y);
        const double b = y < t[1].y ? xOn(t[0], t[1], y) : xOn(t[1], t[2], y);
        for (auto x = static_cast<int32_t>(std::floor(std::min(a, b))); x < std::floor(std::max(a, b)); ++x) {
            covered.push_back({x, y});
        }
    }
    return covered;
}

class TriangleSetupTest : public RasterFixture {
protected:
    void SetUp() override {
        RasterFixture::SetUp();
        ink = makeTexture(1, 1, {0}, {kInk});
        // 16 by 16 texels, each its own colour, to show where stepping lands.
        std::vector<uint8_t> indices(256);
        std::vector<uint16_t> palette(256);
        for (int32_t i = 0; i < 256; ++i) {
            indices[i] = static_cast<uint8_t>(i);
            palette[i] = static_cast<uint16_t>(i * 97 + 1);
        }
        chequer = makeTexture(16, 16, indices, palette);
    }
    Pixels coverage(const ScreenTriangle& t, render::RasterState state) {
        fillFrame(kBackground);
        drawTriangle(t, state, ink);
        return pixelsNot(kBackground);
    }
    uint32_t ink = 0;
    uint32_t chequer = 0;
};

TEST_F(TriangleSetupTest, TheWorkedTrianglesCoverTheirPixels) {
    // Flat top, A left and B right: runs [0, 4), [0, 3), [0, 2), [0, 1).
    EXPECT_EQ(coverage(corners(0, 0, 4, 0, 0, 4), rasterState(0, 0)),
              (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}));
    // Thin: the right edge steps by 32766 a row, so rows 0 and 1 are empty.
    EXPECT_EQ(coverage(corners(0, 0, 3, 3, 0, 3), rasterState(0, 0)), (Pixels{{0, 2}}));
    EXPECT_TRUE(coverage(corners(10, 5, 50, 5, 90, 5), rasterState(0, 0)).empty());
}

TEST_F(TriangleSetupTest, CoverageFollowsTheRuleInEveryCornerOrderAndMapping) {
    const struct {
        const char* name;
        ScreenTriangle t;
    } cases[] = {
        {"middle corner left", corners(20, 10, 4, 26, 28, 42)},
        {"middle corner right", corners(20, 10, 40, 26, 12, 42)},
        {"flat bottom", corners(50, 0, 30, 16, 66, 16)},
        {"flat top", corners(30, 100, 70, 100, 46, 132)},
        {"large", corners(100, 20, 300, 84, 140, 148)},
        {"sliver", corners(200, 0, 201, 128, 200, 64)},
        {"at the far edges", corners(392, 232, 400, 232, 400, 240)},
    };
    const render::RasterState states[] = {rasterState(0, 0), rasterState(0, 3), rasterState(2, 0), rasterState(2, 3)};
    for (const auto& k : cases) {
        const Pixels expected = exactCoverage(k.t);
        std::array<int32_t, 3> order{0, 1, 2};
        do {
            const ScreenTriangle t{k.t[order[0]], k.t[order[1]], k.t[order[2]]};
            for (const render::RasterState& state : states) {
                std::fill_n(ctx().depthBuffer, 400 * 240, 0u);
                EXPECT_EQ(coverage(t, state), expected) << k.name << ", state " << int{state[0]};
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(TriangleSetupTest, RowsOutsideTheViewportAreSteppedOverNotDrawn) {
    // Rows 0 to 63; the middle corner at row 16 ends the upper part.
    const ScreenTriangle t{ScreenCorner{100, 0, kNear, 0, 0}, ScreenCorner{20, 16, kNear, 0, 32768},
                           ScreenCorner{180, 64, kNear, 32768, 32768}};
    fillFrame(kBackground);
    drawTriangle(t, rasterState(0, 0), chequer);
    const std::vector<uint16_t> whole = pixels;
    const struct { int32_t first, end; } limits[] = {{8, 20}, {20, 30}, {0, 10}, {16, 240}, {64, 240}};
    for (const auto& k : limits) {
        ctx().viewportY = k.first;
        ctx().viewportHeight = k.end;
        fillFrame(kBackground);
        drawTriangle(t, rasterState(0, 0), chequer);
        for (int32_t y = 0; y < 240; ++y) {
            const bool inside = y >= k.first && y < k.end;
            for (int32_t x = 0; x < 400; ++x) {
                ASSERT_EQ(pixelAt(x, y), inside ? whole[y * 400 + x] : kBackground)
                    << "rows " << k.first << " to " << k.end << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(TriangleSetupTest, ThePortraitViewportDrawsNoRowPastTheFrame) {
    render::setViewport(ctx(), 0, 0, 240, 400);
    const ScreenTriangle t = corners(0, 144, 240, 400, 0, 400);
    fillFrame(kBackground);
    drawTriangle(t, rasterState(2, 3), ink);
    Pixels expected;
    for (const auto& p : exactCoverage(t)) {
        if (p[1] < 240) {
            expected.push_back(p);
        }
    }
    EXPECT_EQ(pixelsNot(kBackground), expected);
}

TEST_F(TriangleSetupTest, TextureCoordinatesAreBiasedIntoTheFirstRepeatAndKept) {
    const struct {
        std::array<int32_t, 3> given, biased;
    } cases[] = {
        {{-1, 5000, 9000}, {65535, 70536, 74536}},
        {{0, 100, 200}, {32768, 32868, 32968}},
        {{70000, 80000, 90000}, {37232, 47232, 57232}},
        {{-32768, 0, 32768}, {32768, 65536, 98304}},
    };
    for (const auto& k : cases) {
        ScreenTriangle t = corners(0, 0, 8, 0, 0, 8);
        for (int32_t i = 0; i < 3; ++i) {
            t[i].u = k.given[i];
            t[i].v = k.given[2 - i];
        }
        drawTriangle(t, rasterState(0, 0), ink);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(lastRecord.uv[i][0], k.biased[i]);
            EXPECT_EQ(lastRecord.uv[2 - i][1], k.biased[i]);
        }
        // A second pass finds nothing to move.
        const auto once = lastRecord.uv;
        ctx().stages->triangleRoutines[0](ctx(), lastRecord);
        EXPECT_EQ(lastRecord.uv, once);
    }
    // Three corners on one row draw nothing but are biased all the same.
    ScreenTriangle flat = corners(0, 5, 8, 5, 16, 5);
    flat[0].u = -1;
    drawTriangle(flat, rasterState(0, 0), ink);
    EXPECT_EQ(lastRecord.uv[0][0], 65535);
}

TEST_F(TriangleSetupTest, PerspectiveMappingRecoversTheCoordinateAtEveryDepth) {
    // Two textures 32768 texels wide read back the column a pixel fetched:
    // one holds the column's high bits, the other its low seven.
    std::vector<uint8_t> high(32768), low(32768);
    std::vector<uint16_t> identity(256);
    for (int32_t i = 0; i < 32768; ++i) {
        high[i] = static_cast<uint8_t>(i >> 7);
        low[i] = static_cast<uint8_t>(i & 127);
    }
    for (int32_t i = 0; i < 256; ++i) {
        identity[i] = static_cast<uint16_t>(i);
    }
    const uint32_t highTexture = makeTexture(32768, 1, high, identity);
    const uint32_t lowTexture = makeTexture(32768, 1, low, identity);
    const struct {
        uint32_t eyeDepth;
        int32_t column;  // of u = 32768, one whole texture
    } cases[] = {{1024, 32767}, {2048, 32767}, {4096, 32767}, {640000, 33023 - 32768}};
    for (const auto& k : cases) {
        ScreenTriangle t = corners(0, 0, 16, 0, 0, 16);
        for (ScreenCorner& c : t) {
            c.invDepth = render_testing::invDepthAt(k.eyeDepth);
            c.u = 32768;
        }
        drawTriangle(t, rasterState(2, 0), highTexture);
        const int32_t highBits = pixelAt(3, 3);
        drawTriangle(t, rasterState(2, 0), lowTexture);
        EXPECT_EQ(highBits << 7 | pixelAt(3, 3), k.column) << "eye depth " << k.eyeDepth;
        EXPECT_EQ(lastRecord.uv[0][0], 32768);  // the record keeps u, not u times z
    }
}

}  // namespace
