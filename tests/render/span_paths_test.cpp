// The span routines against the rules drawn one pixel at a time, over many
// random spans: the routines take other paths for some of them (four
// pixels tested at once, the last of a run masked off, a perspective block
// read through one reciprocal, runs cut to the frame), and every one must
// give the pixels and depths of the plain rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "math/tables.h"
#include "render/internal/raster_routines.h"
#include "render/internal/triangle_rows.h"
#include "render/raster_fixture.h"

namespace {

using render::SpanRecord;
using render_testing::RasterFixture;
using render_testing::rasterState;

constexpr int32_t kWidth = 400;

// The texture a span draws from, as its routine sees it.
struct Texels {
    uint32_t lw, lh;
    const uint8_t* indices;
    const uint16_t* palette;
    const uint32_t* spread;  // index-alpha only
    uint32_t alphaMask, alphaShift;
};

uint32_t spreadOf(uint16_t c) {
    return (static_cast<uint32_t>(c) * 0x10001u) & 0x07E0F81Fu;
}

// One row by the rules: run bounds, steps from the run's length, the affine
// or perspective fetch per pixel, the depth mode, the key or the opacity.
void plainSpan(const SpanRecord& s, uint32_t mapping, uint32_t depth, bool keyed, bool indexAlpha, const Texels& t,
               uint16_t* row, uint32_t* depths) {
    const uint32_t* reciprocal = math::reciprocalTable();
    const int32_t x0 = s.xLeft >> 15, x1 = s.xRight >> 15, n = x1 - x0;
    if (n < 1 || x1 <= 0 || x0 >= kWidth) {
        return;
    }
    const int32_t first = std::max(x0, 0), end = std::min(x1, kWidth);
    if (end <= first) {
        return;
    }
    const auto skip = static_cast<uint32_t>(first - x0);
    const uint32_t scale = reciprocal[std::min(n, 65535)] >> 15;
    const auto step64 = [scale](int32_t l, int32_t r) {
        return static_cast<uint32_t>(static_cast<int32_t>(
            (static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(r) - static_cast<uint32_t>(l))) * scale) >>
            15));
    };
    uint32_t z = static_cast<uint32_t>(s.zLeft), dz, u, du, v, dv;
    if (mapping == 0) {
        dz = static_cast<uint32_t>(
            static_cast<int32_t>((static_cast<uint32_t>(s.zRight) - static_cast<uint32_t>(s.zLeft)) * scale) >> 15);
        u = static_cast<uint32_t>(s.uLeft >> 7) << 24;
        v = static_cast<uint32_t>(s.vLeft >> 7) << 24;
        du = (static_cast<uint32_t>((s.uRight >> 7) - (s.uLeft >> 7)) * scale) << 9;
        dv = (static_cast<uint32_t>((s.vRight >> 7) - (s.vLeft >> 7)) * scale) << 9;
    } else {
        dz = step64(s.zLeft, s.zRight);
        u = static_cast<uint32_t>(s.uLeft);
        v = static_cast<uint32_t>(s.vLeft);
        du = step64(s.uLeft, s.uRight);
        dv = step64(s.vLeft, s.vRight);
    }
    z += dz * skip;
    u += du * skip;
    v += dv * skip;
    for (int32_t x = first; x < end; ++x, z += dz, u += du, v += dv) {
        if ((depth == 1 || depth == 3) && !(depths[x] < z)) {
            continue;
        }
        uint32_t column, line;
        if (mapping == 0) {
            column = static_cast<uint32_t>(static_cast<uint64_t>(u) >> (32 - t.lw));
            line = static_cast<uint32_t>(static_cast<uint64_t>(v) >> (32 - t.lh));
        } else {
            const int64_t w = reciprocal[std::min(z >> 7, 65535u)] >> 7;
            column = static_cast<uint32_t>((static_cast<int32_t>(u) * w) >> (30 - t.lw)) & ((1u << t.lw) - 1);
            line = static_cast<uint32_t>((static_cast<int32_t>(v) * w) >> (30 - t.lh)) & ((1u << t.lh) - 1);
        }
        const uint32_t index = t.indices[column | (line << t.lw)];
        if (indexAlpha) {
            const uint32_t alpha = index & t.alphaMask;
            if (alpha == 0) {
                continue;
            }
            const uint32_t d = spreadOf(row[x]), p = t.spread[index & ~t.alphaMask & 255u];
            const uint32_t f = (d + (((p - d) * (alpha >> t.alphaShift)) >> (8 - t.alphaShift))) & 0x07E0F81Fu;
            row[x] = static_cast<uint16_t>(f | f >> 16);
        } else {
            if (keyed && index == 0) {
                continue;
            }
            row[x] = t.palette[index];
        }
        if (depth >= 2) {
            depths[x] = z;
        }
    }
}

class SpanPathsTest : public RasterFixture {
protected:
    std::mt19937 random{2024};

    int32_t between(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); }
    // A span of any length in or out of the frame, with values near and far.
    SpanRecord randomSpan(uint32_t mapping) {
        const int32_t x0 = between(0, 9) == 0 ? between(-60, -1) : between(0, kWidth - 1);
        const int32_t length = between(0, 3) == 0 ? between(-2, 8) : between(1, 150);
        const int32_t x1 = between(0, 9) == 0 ? kWidth + between(0, 30) : std::min(x0 + length, kWidth + 5);
        SpanRecord s{(x0 << 15) + between(0, 32767), (x1 << 15) + between(0, 32767), 0, 0, 0, 0, 0, 0};
        // z: mostly between the far and the near plane, along a row nearly
        // level or steep, now and then past the near plane or wrapping.
        const int32_t z = between(0, 19) == 0 ? between(0, INT32_MAX) : between(13000, 8388600);
        const int32_t slope = between(0, 2) == 0 ? between(-300, 300) : between(-2000000, 2000000);
        s.zLeft = z;
        s.zRight = static_cast<int32_t>(static_cast<uint32_t>(z) + static_cast<uint32_t>(slope));
        const auto word = [this] { return static_cast<int32_t>(random()); };
        s.uLeft = word();
        s.vLeft = word();
        const auto near = [this](int32_t w) {
            return static_cast<int32_t>(static_cast<uint32_t>(w) + static_cast<uint32_t>(between(-200000, 200000)));
        };
        s.uRight = between(0, 1) == 0 ? word() : near(s.uLeft);
        s.vRight = between(0, 1) == 0 ? word() : near(s.vLeft);
        if (mapping == 2 && between(0, 1) == 0) {
            // u and v times z, as the set-up hands them.
            s.uLeft = static_cast<int32_t>((static_cast<int64_t>(between(0, 1 << 20)) * s.zLeft) >> 15);
            s.uRight = static_cast<int32_t>((static_cast<int64_t>(between(0, 1 << 20)) * s.zRight) >> 15);
        }
        return s;
    }
    // The palette-colour routines of one form in the tables.
    void useNormalRoutines(bool wide);
    // Random spans of every kind against plainSpan.
    void drawRandomSpans();
    // Stored depths about the span's z, so that some pixels pass, some fail
    // and some tie.
    void randomDepths(int32_t y, const SpanRecord& s) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t around = static_cast<uint32_t>(s.zLeft) + static_cast<uint32_t>(between(-70000, 70000));
            const int32_t pick = between(0, 9);
            depthAt(x, y) = pick == 0 ? 0 : pick == 1 ? static_cast<uint32_t>(s.zLeft) : around;
        }
    }
};

// Both forms of the palette-colour routines, the four-pixel one and, where
// the build has it and the processor AVX2, the one whose reads are gathered.
TEST_F(SpanPathsTest, EveryRoutineDrawsWhatThePlainRulesDrawOverRandomSpans) {
    for (const bool wide : {false, true}) {
        if (wide && !render::gatherSpansAvailable()) {
            continue;
        }
        SCOPED_TRACE(wide ? "gathered reads" : "four-pixel form");
        useNormalRoutines(wide);
        drawRandomSpans();
    }
}

void SpanPathsTest::useNormalRoutines(bool wide) {
    render::RenderStages& st = *ctx().stages;
    for (const uint32_t mapping : {0u, 2u}) {
        for (uint32_t depth = 0; depth < 4; ++depth) {
            for (uint32_t key = 0; key < 2; ++key) {
                const render::SpanRoutines r = render::spanNormal(mapping, depth, key, wide);
                st.spanRoutines[render::spanRoutineIndex(rasterState(mapping, depth, key))] = r.span;
                st.rowsRoutines[render::spanRoutineIndex(rasterState(mapping, depth, key))] = r.rows;
            }
        }
    }
}

void SpanPathsTest::drawRandomSpans() {
    struct Shape {
        uint32_t lw, lh;
        uint32_t entries;  // the palette's; the indices stay below it
    };
    const Shape shapes[] = {{0, 0, 256}, {0, 2, 256}, {4, 0, 256}, {3, 3, 16}, {6, 5, 256}, {7, 7, 3}, {8, 6, 256}};
    for (const Shape shape : shapes) {
        const uint32_t w = 1u << shape.lw, h = 1u << shape.lh;
        std::vector<uint8_t> indices(w * h);
        for (uint8_t& i : indices) {
            i = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random() % shape.entries);
        }
        std::vector<uint16_t> colours(shape.entries);
        for (uint16_t& c : colours) {
            c = static_cast<uint16_t>(random());
        }
        const uint32_t plainName = makeTexture(w, h, indices, colours);
        const uint32_t keyedName = makeTexture(w, h, indices, colours, render::kPaletteKeyed);
        const uint32_t alphaName = makeTexture(w, h, indices, colours, render::kPaletteIndexAlpha);
        for (int32_t trial = 0; trial < 1500; ++trial) {
            const uint32_t mapping = random() % 2 == 0 ? 0 : 2;
            const uint32_t depth = random() % 4;
            const uint32_t kind = random() % 3;  // plain, keyed, index alpha
            const uint32_t name = kind == 0 ? plainName : kind == 1 ? keyedName : alphaName;
            const render::TextureObject& t = ctx().textures[name];
            const Texels texels{t.log2Width,     t.log2Height, t.indices,   t.palette,
                                t.spreadPalette, t.alphaMask,  t.alphaShift};
            const SpanRecord s = randomSpan(mapping);
            const int32_t y = between(0, 4) == 0 ? 239 : between(0, 239);
            for (int32_t x = 0; x < kWidth; ++x) {
                pixelAt(x, y) = static_cast<uint16_t>(random());
            }
            randomDepths(y, s);
            std::vector<uint16_t> row(&pixelAt(0, y), &pixelAt(0, y) + kWidth);
            std::vector<uint32_t> depths(&depthAt(0, y), &depthAt(0, y) + kWidth);
            plainSpan(s, mapping, depth, kind == 1, kind == 2, texels, row.data(), depths.data());
            drawSpan(y, s, rasterState(mapping, depth, kind == 1 ? 1 : 0, kind == 2 ? 8 : 0), name);
            const std::vector<uint16_t> drawnRow(&pixelAt(0, y), &pixelAt(0, y) + kWidth);
            const std::vector<uint32_t> drawnDepths(&depthAt(0, y), &depthAt(0, y) + kWidth);
            ASSERT_EQ(drawnRow, row) << "texture " << w << " by " << h << ", trial " << trial << ", mapping " << mapping
                                     << ", depth mode " << depth << ", kind " << kind;
            ASSERT_EQ(drawnDepths, depths) << "texture " << w << " by " << h << ", trial " << trial;
        }
    }
}

// The walk of a triangle's rows, one edge value at a time and four to a
// register, over random edges: the same rows, records and row offsets.
TEST_F(SpanPathsTest, BothEdgeWalksCollectTheSameRows) {
    const auto edge = [this] {
        render::Edge e{};
        uint32_t* words = &e.x;
        for (int32_t i = 0; i < 8; ++i) {
            words[i] = static_cast<uint32_t>(random());
        }
        e.x = static_cast<uint32_t>(between(0, 400) << 15) + static_cast<uint32_t>(between(0, 32767));
        e.dx = static_cast<uint32_t>(between(-3 << 15, 3 << 15));
        return e;
    };
    std::vector<render::span::RowSpan> plain(render::span::kRowWindow), vector(render::span::kRowWindow);
    for (int32_t trial = 0; trial < 3000; ++trial) {
        render::TriangleRows t{};
        t.top = between(-20, 230);
        t.middle = t.top + between(0, 40);
        t.bottom = t.middle + between(0, 60);
        t.left = edge();
        t.right = edge();
        t.lower = edge();
        t.lowerOnLeft = random() % 2 == 0;
        const render::span::RowLimits window{between(0, 100), between(100, 240)};
        const int32_t n = render::span::collectRowsWith<render::span::PlainEdgePair>(t, window, kWidth, plain.data());
        const int32_t m = render::span::collectRows(t, window, kWidth, vector.data());
        ASSERT_EQ(m, n) << "trial " << trial;
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(vector[i].offset, plain[i].offset) << "trial " << trial << ", row " << i;
            const SpanRecord& a = vector[i].record;
            const SpanRecord& b = plain[i].record;
            ASSERT_TRUE(a.xLeft == b.xLeft && a.xRight == b.xRight && a.zLeft == b.zLeft && a.zRight == b.zRight &&
                        a.uLeft == b.uLeft && a.uRight == b.uRight && a.vLeft == b.vLeft && a.vRight == b.vRight)
                << "trial " << trial << ", row " << i;
        }
    }
}

}  // namespace
