/*
 * Follows triangles from a draw call to the rasteriser: vertices are transformed into a cache,
 * triangles are dropped or filed in depth buckets, and a flush draws them in order. The fixture's
 * draw runs the preamble and then the indexed draw; tests that call the indexed draw directly skip
 * the preamble on purpose. Filed records are read from the context's stages, and what a flush has
 * drawn is read from drawn(). Several tests set the cache base, serial or stamp by hand to reach a
 * limit without thousands of calls.
 */
#include "render/vertex_stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "render/internal/stages.h"
#include "render/internal/triangle_stage.h"
#include "render/internal/vertex_transform.h"
#include "render/render_fixture.h"
#include "render/texture.h"

namespace {

using render::TransformedVertex;
using render::TriangleRecord;
using render_testing::drawn;
using render_testing::Mesh;
using render_testing::RenderFixture;

// Triangles are told apart by the texture name in their record, so a drawing order can be written
// as a list of names.
class VertexStageTest : public RenderFixture {
protected:
    // A small triangle facing the eye at depth z, corners clockwise on the screen.
    static Mesh triangleAt(int32_t z, int32_t x = 0) {
        // The third corner is lower in eye space, where y points up. Screen y points down, which
        // makes the order clockwise there.
        Mesh m;
        m.addTriangle(m.addEye(x, 0, z), m.addEye(x + 100, 0, z), m.addEye(x, -100, z));
        return m;
    }
    std::vector<uint16_t> drawnNames() const {
        std::vector<uint16_t> names;
        for (const auto& t : drawn()) {
            names.push_back(t.textureName);
        }
        return names;
    }
    // Files a triangle at depth z under texture name `name` (only to tell them apart).
    void fileAt(int32_t z, uint32_t name) {
        // The name needs no generated texture behind it: binding takes any slot in range, and the
        // record copies the name when the triangle is filed.
        render::bindTexture(ctx(), render::kGlTexture2D, name);
        draw(triangleAt(z));
    }
};

TEST_F(VertexStageTest, ProjectionCentresClampsAndTreatsTheEyePlane) {
    const render::ScreenSize screen{400, 240};
    TransformedVertex v{};
    // The eye looks along negative z, so an eye z of -1024 is a depth of 1024. A point on the axis
    // lands at half the width and half the height.
    v.eyeZ = -1024;
    render::projectToScreen(ctx(), v, screen);
    EXPECT_EQ(v.screenX, 200);
    EXPECT_EQ(v.screenY, 120);
    EXPECT_EQ(v.depth, 1024);
    EXPECT_EQ(v.invDepth, 1048575);

    v = TransformedVertex{};
    v.eyeX = 100000;
    v.eyeY = 100000;
    v.eyeZ = -1024;
    render::projectToScreen(ctx(), v, screen);
    EXPECT_EQ(v.screenX, 400);  // the width itself, not 399
    // Eye y points up and screen y down, so a point far above is clamped to row 0 and one far
    // below to 240, the height itself.
    EXPECT_EQ(v.screenY, 0);
    v.eyeX = -100000;
    v.eyeY = -100000;
    render::projectToScreen(ctx(), v, screen);
    EXPECT_EQ(v.screenX, 0);
    EXPECT_EQ(v.screenY, 240);

    // An eye z of 0 would mean a division by zero. The vertex gets screen position 0, 0 and a
    // depth of 1 instead, whatever its x.
    v = TransformedVertex{};
    v.eyeX = 55;
    render::projectToScreen(ctx(), v, screen);
    EXPECT_EQ(v.screenX, 0);
    EXPECT_EQ(v.screenY, 0);
    EXPECT_EQ(v.depth, 1);
    EXPECT_EQ(v.invDepth, 1);
}

TEST_F(VertexStageTest, TheModelviewTopPlacesTheVertices) {
    render::MatrixQ15 m{};
    m[0] = m[5] = m[10] = m[15] = math::kQ15One;
    // Elements 12 to 14 hold the translation. Corner 1 starts at x 100 and z -1000, so it arrives
    // at 100 + 300 = 400 and -1000 - 1000 = -2000.
    m[12] = render_testing::eyeToQ15(300);
    m[14] = render_testing::eyeToQ15(-1000);
    ctx().modelviewStack[0] = m;
    draw(triangleAt(-1000));
    ASSERT_EQ(ctx().stages->triangleCount, 1u);
    const TransformedVertex& v = *ctx().stages->triangles[0].vertex[1];
    EXPECT_EQ(v.eyeX, 400);
    EXPECT_EQ(v.eyeZ, -2000);
    EXPECT_EQ(v.depth, 2000);
}

// clipFlags is compared only for a case that is filed; for a dropped one it is just filler.
struct DropCase {
    const char* name;
    std::array<std::array<int32_t, 2>, 3> xz;  // eye x and z of each corner; y is 0, 0 and -100
    bool filed;
    uint8_t clipFlags;
};

// The near limit is 1024 and the far limit 640000. One corner at or past far drops the triangle,
// even when another needs near clipping. Near drops it only when all three corners are nearer;
// otherwise the triangle is filed with a clip flag. A side plane likewise drops only what lies
// wholly outside it. Depth 1024 itself counts as inside, and so does 639999.
TEST_F(VertexStageTest, NearAndFarRulesDropFileOrClip) {
    const DropCase cases[] = {
        {"inside", {{{0, -2000}, {100, -2000}, {0, -2000}}}, true, 0},
        {"a corner at far drops all", {{{0, -640000}, {100, -2000}, {0, -2000}}}, false, 0},
        {"a corner just before far", {{{0, -639999}, {100, -2000}, {0, -2000}}}, true, 0},
        {"near and far corners", {{{0, -640000}, {100, -1000}, {0, -2000}}}, false, 0},
        {"all nearer than near", {{{0, -1000}, {100, -1000}, {0, -1023}}}, false, 0},
        {"one corner nearer", {{{0, -1000}, {100, -2000}, {0, -2000}}}, true, render::kOutNear},
        {"a corner exactly at near", {{{0, -1024}, {100, -2000}, {0, -2000}}}, true, 0},
        {"behind the eye", {{{0, 2000}, {100, 2000}, {0, 2000}}}, false, 0},
        {"all beyond the left plane", {{{-5000, -2000}, {-4900, -2000}, {-5000, -2000}}}, false, 0},
        {"across the left plane", {{{-5000, -2000}, {100, -2000}, {0, -2000}}}, true, render::kOutLeft},
        {"across the right plane", {{{5000, -2000}, {100, -2000}, {0, -2000}}}, true, render::kOutRight},
    };
    for (const DropCase& k : cases) {
        // Without the reset, an earlier case would keep the lowest key set and hold record 0, and
        // a dropped triangle would look filed.
        render::resetDepthBuckets(ctx());
        Mesh m;
        m.addTriangle(m.addEye(k.xz[0][0], 0, k.xz[0][1]), m.addEye(k.xz[1][0], 0, k.xz[1][1]),
                      m.addEye(k.xz[2][0], -100, k.xz[2][1]));
        draw(m);
        const bool filed = ctx().stages->opaqueBuckets.lowestKey != render::kNoLowestKey;
        EXPECT_EQ(filed, k.filed) << k.name;
        if (filed) {
            EXPECT_EQ(ctx().stages->triangles[0].clipFlags, k.clipFlags) << k.name;
        }
    }
}

// A key is the depth less 1024, divided by 16. The first triangle uses its nearest corner: (2000 -
// 1024) >> 4 is 61. The second crosses the near plane and uses its farthest: (3000 - 1024) >> 4 is
// 123. Its nearest corner, at 1000, would give a negative key.
TEST_F(VertexStageTest, UnclippedTrianglesSortByTheNearestCornerAndClippedOnesByTheFarthest) {
    Mesh m;
    m.addTriangle(m.addEye(0, 0, -2000), m.addEye(100, 0, -3000), m.addEye(0, -100, -20000));
    m.addTriangle(m.addEye(0, 0, -1000), m.addEye(100, 0, -3000), m.addEye(0, -100, -2000));
    draw(m);
    EXPECT_EQ(ctx().stages->opaqueBuckets.lowestKey, static_cast<uint32_t>((2000 - 1024) >> 4));
    EXPECT_EQ(ctx().stages->opaqueBuckets.highestKey, static_cast<uint32_t>((3000 - 1024) >> 4));
    EXPECT_EQ(ctx().stages->opaqueBuckets.heads[(2000 - 1024) >> 4], &ctx().stages->triangles[0]);
    EXPECT_EQ(ctx().stages->opaqueBuckets.heads[(3000 - 1024) >> 4], &ctx().stages->triangles[1]);
}

TEST_F(VertexStageTest, AVertexIsTransformedOncePerCallAndEachCallHasItsOwnEntries) {
    Mesh m;
    // Separate variables fix the order in which the vertices are added, so each index is known and
    // can be checked against its cache entry.
    const uint16_t a = m.addEye(0, 0, -2000), b = m.addEye(100, 0, -2000), c = m.addEye(0, -100, -2000),
                   d = m.addEye(100, -100, -2000);
    m.addTriangle(a, b, c);
    m.addTriangle(b, d, c);
    draw(m);
    const TriangleRecord* t = ctx().stages->triangles;
    // Corner b is shared, and both records point at the same cache entry instead of two copies.
    EXPECT_EQ(t[0].vertex[1], t[1].vertex[0]);
    EXPECT_EQ(t[0].vertex[0], &ctx().stages->vertexCache[ctx().stages->vertexBase + a]);
    EXPECT_EQ(ctx().stages->highestIndex, 3u);

    draw(m);  // the preamble moves the base past the four vertices of the last call
    // The first call's highest index was 3, so the base moves on by 4. Had it stayed, the second
    // call would overwrite vertices that filed records still point to.
    EXPECT_EQ(t[2].vertex[0], t[0].vertex[0] + 4);
}

TEST_F(VertexStageTest, WithoutAPreambleASecondCallReusesTheFirstCallsVertices) {
    Mesh m = triangleAt(-2000);
    draw(m);
    m.positions[0] = render_testing::eyeToQ15(777);  // moved, but the cache still holds the old place
    // Base and stamp are unchanged without a preamble, so the indices find entries already marked
    // as transformed and the new position is not read.
    render::drawIndexedTriangles(ctx(), 3, m.indices.data());
    ASSERT_EQ(ctx().stages->triangleCount, 2u);
    EXPECT_EQ(ctx().stages->triangles[1].vertex, ctx().stages->triangles[0].vertex);
    EXPECT_EQ(ctx().stages->triangles[1].vertex[0]->eyeX, 0);
}

// A vertex is transformed in two steps: depth and near bit first, x and y only for a triangle that
// survives the depth rules. The first call drops its triangle, which leaves the shared vertex half
// done. The second call must then finish it, and must not take the serial of the first call as
// proof that x and y are there.
TEST_F(VertexStageTest, WithoutAPreambleXAndYComeFromTheCallThatNeedsThem) {
    // The second time, the second call's serial wraps to the first call's.
    for (const bool wraps : {false, true}) {
        SCOPED_TRACE(wraps ? "serial wraps" : "serial counts on");
        render::resetDepthBuckets(ctx());
        ctx().stages->transformSerial = 0;
        Mesh m;
        // Added on its own so that it is vertex 0, whose x and z are positions 0 and 2 below.
        const uint16_t a = m.addEye(0, 0, -1000);
        m.addTriangle(a, m.addEye(100, 0, -1000), m.addEye(0, -100, -1000));  // nearer than near: dropped
        const uint16_t d = m.addEye(100, 0, -2000), e = m.addEye(0, -100, -2000);
        draw(m);
        EXPECT_EQ(ctx().stages->triangleCount, 0u);
        m.positions[0] = render_testing::eyeToQ15(777);
        m.positions[2] = render_testing::eyeToQ15(-3000);
        if (wraps) {
            // Puts the 16-bit counter at its last value, so the next call wraps it round.
            ctx().stages->transformSerial = UINT16_MAX;
        }
        const uint16_t second[] = {a, d, e};
        render::drawIndexedTriangles(ctx(), 3, second);
        ASSERT_EQ(ctx().stages->triangleCount, 1u);
        const TransformedVertex& v = *ctx().stages->triangles[0].vertex[0];
        EXPECT_EQ(v.eyeX, 777);    // x from the positions of the call that needed it
        EXPECT_EQ(v.eyeZ, -1000);  // the depth and near bit from the first call
        EXPECT_EQ(ctx().stages->triangles[0].clipFlags, render::kOutNear);
    }
}

// The AVX2 transform against the plain one: the same eye position, outcode
// and side bits for random matrices, planes and positions over the whole
// 32-bit range and at its ends.
TEST(VertexTransformPaths, TheWideFormMatchesThePlainOneBitForBit) {
    const render::TransformRoutine wide = render::vertexTransformRoutine(true);
    // Asking for the wide form gives back the plain routine where AVX2 cannot be used; comparing
    // that with itself would prove nothing.
    if (wide == render::transformVertexPlain) {
        GTEST_SKIP() << "no AVX2 form on this build or processor";
    }
    std::mt19937 random{31337};
    // Zero, the ends of the 32-bit range and values around 1 in Q15, where rounding, sign and
    // overflow are likeliest to differ.
    const int32_t edges[] = {0, 1, -1, 32767, 32768, -32768, 1 << 24, -(1 << 24), INT32_MAX, INT32_MIN};
    const auto pick = [&](int32_t range) {
        // A quarter of the values are edges, a quarter lie within the given range and half are any
        // 32-bit pattern. Small values keep some vertices near the planes, and large ones test how
        // sums wrap or widen.
        switch (random() % 4) {
            case 0:
                return edges[random() % std::size(edges)];
            case 1:
                return std::uniform_int_distribution<int32_t>(-range, range)(random);
            default:
                return static_cast<int32_t>(random());
        }
    };
    for (int32_t round = 0; round < 20000; ++round) {
        render::VertexTransform t{};
        for (auto& column : t.rows) {
            for (int32_t row = 0; row < 3; ++row) {
                column[row] = pick(65536);
            }
        }
        for (int64_t& plane : t.planes) {
            plane = pick(32768);
        }
        // Near may come out beyond far. Such a pair means nothing to a scene, but both routines
        // must still give the same outcode.
        t.nearDepth = pick(4096);
        t.farDepth = pick(1 << 20);
        const int32_t p[3] = {pick(1 << 24), pick(1 << 24), pick(1 << 24)};
        // The routines take the position as raw bytes, and memcpy hands over the integers without
        // a pointer cast.
        uint8_t bytes[sizeof(p)];
        std::memcpy(bytes, p, sizeof(p));
        TransformedVertex plain{}, vector{};
        render::transformVertexPlain(t, bytes, plain);
        wide(t, bytes, vector);
        ASSERT_EQ(vector.eyeX, plain.eyeX) << round;
        ASSERT_EQ(vector.eyeY, plain.eyeY) << round;
        ASSERT_EQ(vector.eyeZ, plain.eyeZ) << round;
        ASSERT_EQ(vector.outcode, plain.outcode) << round;
        ASSERT_EQ(vector.sideBits, plain.sideBits) << round;
    }
}

TEST_F(VertexStageTest, ACallThatWouldRunPastTheCacheFlushesFirstAndStartsAtEntryZero) {
    fileAt(-2000, 1);
    // The last call's highest index was 2, so the preamble adds 3. From 15000, 1200 vertices would
    // reach 16200, past the 16000 entries.
    ctx().stages->vertexBase = 15000 - 3;  // the next preamble moves it to 15000
    Mesh m;
    for (int32_t i = 0; i < 400; ++i) {
        m.addTriangle(m.addEye(0, 0, -3000), m.addEye(100, 0, -3000), m.addEye(0, -100, -3000));
    }
    render::bindTexture(ctx(), render::kGlTexture2D, 2);
    draw(m);  // 1200 indices
    // Only the earlier triangle has been drawn; the 400 new ones were filed after the flush.
    EXPECT_EQ(drawnNames(), std::vector<uint16_t>{1});
    EXPECT_EQ(ctx().stages->vertexBase, 0u);
    EXPECT_EQ(ctx().stages->triangleCount, 400u);
    const auto& first = ctx().stages->triangles[0].vertex;
    // C++ does not fix the order in which function arguments are evaluated, so any of the three
    // corners may have been added first. The lowest of them must be entry 0.
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), &ctx().stages->vertexCache[0]);
}

TEST_F(VertexStageTest, TheHighestIndexIsCheckedNotOnlyTheCount) {
    Mesh m;
    for (int32_t i = 0; i <= 16000; ++i) {
        m.addEye(i % 2 == 0 ? 0 : 100, i % 3 == 0 ? 0 : -100, -2000);
    }
    fileAt(-2000, 1);
    // The preamble adds 3 to reach 10000. Three indices would fit there, but index 7000 would land
    // on entry 17000.
    ctx().stages->vertexBase = 10000 - 3;
    m.indices = {0, 1, 7000};
    draw(m);  // 10000 + 7000 is past the cache although 10000 + 3 is not
    EXPECT_EQ(drawnNames(), std::vector<uint16_t>{1});
    EXPECT_EQ(ctx().stages->triangles[0].vertex[2], &ctx().stages->vertexCache[7000]);

    // 15999 is the last entry, so this index fits only from base 0 and the call has to flush
    // again.
    m.indices = {0, 1, 15999};
    draw(m);
    EXPECT_EQ(ctx().stages->triangles[0].vertex[2], &ctx().stages->vertexCache[15999]);

    // The refused call must leave the filed triangles alone: it neither adds a record nor flushes
    // those that wait.
    drawn().clear();
    const uint32_t filed = ctx().stages->triangleCount;
    m.indices = {0, 1, 16000};  // fits no cache at all: refused
    draw(m);
    EXPECT_EQ(ctx().stages->triangleCount, filed);
    EXPECT_TRUE(drawn().empty());
}

// A triangle's winding is judged when it is drawn, so the anticlockwise one still takes a record.
// A clipped triangle is filed with cull mode 0, and its pieces are drawn whatever their winding.
TEST_F(VertexStageTest, CullingDropsAnticlockwiseTrianglesButNeverClippedOnes) {
    ctx().cullEnabled = 1;
    Mesh m;
    const uint16_t a = m.addEye(0, 0, -2000), b = m.addEye(100, 0, -2000), c = m.addEye(0, -100, -2000);
    m.addTriangle(a, b, c);  // clockwise on the screen
    m.addTriangle(a, c, b);
    // A large one, 300 by 200 pixels, clockwise.
    m.addTriangle(m.addEye(-1282, 854, -2000), m.addEye(1282, 854, -2000), m.addEye(-1282, -854, -2000));
    // Anticlockwise but crossing the near plane, farther back.
    m.addTriangle(m.addEye(0, 0, -1000), m.addEye(0, -100, -3000), m.addEye(100, 0, -3000));
    draw(m);
    const TriangleRecord* t = ctx().stages->triangles;
    EXPECT_EQ(t[0].cullMode, 1);
    EXPECT_EQ(t[3].cullMode, 0);
    endFrame();
    std::vector<const TriangleRecord*> filed;
    size_t pieces = 0;
    for (const auto& d : drawn()) {
        // Clipped pieces have records outside the stage's own array, which tells them from
        // triangles that were filed whole.
        if (d.record >= t && d.record < t + render::kTriangleCapacity) {
            filed.push_back(d.record);
        } else {
            ++pieces;
        }
    }
    // Records 0 and 2 share a bucket, and the later one is drawn first. Record 1 is missing
    // because it was culled.
    EXPECT_EQ(filed, (std::vector<const TriangleRecord*>{&t[2], &t[0]}));
    EXPECT_EQ(pieces, 2u);
    // The clipped triangle lies farther back and opaque triangles go far to near here, so its
    // pieces come first and the large triangle follows them.
    const auto& big = drawn()[pieces].corners;
    // 300 by 200 pixels give a product of 60000. Held in 16 signed bits it would become -5536, and
    // a clockwise triangle would be culled as anticlockwise.
    EXPECT_GT((big[1].screenX - big[0].screenX) * (big[2].screenY - big[0].screenY), 32767);

    ctx().cullEnabled = 0;
    drawn().clear();
    draw(m);
    endFrame();
    // Three whole triangles, now with the anticlockwise one, and the two pieces.
    EXPECT_EQ(drawn().size(), 5u);
}

TEST_F(VertexStageTest, WithTheDepthTestOpaqueGoNearToFarThenBlendedFarToNear) {
    ctx().depthTestEnabled = 1;
    fileAt(-5000, 1);
    fileAt(-2000, 2);
    fileAt(-20000, 3);
    // Triangles filed during the shadow pass go to the blended list. They are drawn after the
    // opaque ones, from 10000 in to 3000.
    ctx().shadowPass = 1;
    fileAt(-3000, 4);
    fileAt(-10000, 5);
    ctx().shadowPass = 0;
    endFrame();
    EXPECT_EQ(drawnNames(), (std::vector<uint16_t>{2, 1, 3, 5, 4}));
}

TEST_F(VertexStageTest, WithoutTheDepthTestOpaqueGoFarToNearAndBlendedNotAtAll) {
    ctx().depthTestEnabled = 1;  // what counts is the state at the flush
    fileAt(-5000, 1);
    fileAt(-2000, 2);
    fileAt(-20000, 3);
    ctx().shadowPass = 1;
    fileAt(-3000, 4);
    ctx().shadowPass = 0;
    // The order is chosen at the flush: 20000, 5000, 2000. Triangle 4 was filed as blended and is
    // left out, although the test was on when it was filed.
    ctx().depthTestEnabled = 0;
    endFrame();
    EXPECT_EQ(drawnNames(), (std::vector<uint16_t>{3, 1, 2}));
}

TEST_F(VertexStageTest, WithoutADepthBufferTheDepthTestDoesNotChooseTheOrder) {
    ctx().depthTestEnabled = 1;
    // The test is enabled but there is no buffer to test against, so the far triangle goes first,
    // as with the test off.
    ctx().depthBufferConfigured = 0;
    fileAt(-5000, 1);
    fileAt(-2000, 2);
    endFrame();
    EXPECT_EQ(drawnNames(), (std::vector<uint16_t>{1, 2}));
}

TEST_F(VertexStageTest, OneBucketIsDrawnLastFiledFirst) {
    for (const int32_t depthTest : {0, 1}) {
        drawn().clear();
        ctx().depthTestEnabled = static_cast<uint8_t>(depthTest);
        // Depths 2000, 2001 and 2002 all give key 61, which covers 2000 to 2015. A bucket is a
        // list with new records put at its head, so it reads back in reverse whichever way the
        // buckets are walked.
        fileAt(-2000, 6);
        fileAt(-2001, 7);
        fileAt(-2002, 8);
        endFrame();
        EXPECT_EQ(drawnNames(), (std::vector<uint16_t>{8, 7, 6})) << "depth test " << depthTest;
    }
}

TEST_F(VertexStageTest, AFlushDrawsEachTriangleWithItsTextureAndGivesTheBindingBack) {
    fileAt(-2000, 9);
    fileAt(-5000, 3);
    render::flushDepthBuckets(ctx());
    // Texture 9 is nearer and is drawn last, so it is the one bound at that moment. The caller had
    // bound 3 last and must find it bound again afterwards.
    EXPECT_EQ(drawn().back().boundTexture, &ctx().textures[9]);
    EXPECT_EQ(ctx().boundTextureName, 3u);
    EXPECT_EQ(ctx().boundTexture, &ctx().textures[3]);
}

// A call that has to flush the cache for room files its own records with
// the state of its own texture, not that of the last triangle drawn.
TEST_F(VertexStageTest, ACallThatFlushesForRoomKeepsItsOwnTexturesState) {
    // With texturing on, the colour key of the bound texture becomes part of the raster state,
    // which gives the two textures different states.
    ctx().texture2DEnabled = 1;
    ctx().textures[1].colourKey = 1;  // the texture flushed last keys index 0
    fileAt(-2000, 1);
    const render::RasterState keyed = render::computeRasterState(ctx());
    // Makes the next preamble start at 15000, where 1200 vertices do not fit. The flush binds
    // texture 1 to draw its triangle, and the new records must not pick up the state that leaves
    // behind.
    ctx().stages->vertexBase = 15000 - 3;
    render::bindTexture(ctx(), render::kGlTexture2D, 2);
    const render::RasterState own = render::computeRasterState(ctx());
    // If both states were equal, the check at the end would pass even with the wrong texture's
    // state.
    ASSERT_NE(own, keyed);
    Mesh m;
    for (int32_t i = 0; i < 400; ++i) {
        m.addTriangle(m.addEye(0, 0, -3000), m.addEye(100, 0, -3000), m.addEye(0, -100, -3000));
    }
    draw(m);
    ASSERT_EQ(drawnNames(), std::vector<uint16_t>{1}) << "the first texture's triangle was flushed";
    EXPECT_EQ(ctx().stages->triangles[0].rasterState, own);
    EXPECT_EQ(ctx().stages->triangles[0].textureName, 2);
}

// After 65,536 calls the stamp comes round again: an entry of a call that
// long ago is not taken for one of the new call's.
TEST_F(VertexStageTest, AWrappedDrawStampMatchesNoOldEntry) {
    fileAt(-2000, 1);
    const uint32_t base = ctx().stages->vertexBase;
    ASSERT_EQ(ctx().stages->vertexCache[base].eyeZ, -2000);
    render::resetDepthBuckets(ctx());
    // The stamp has 16 bits. These 65535 empty preambles and the draw below make 65536 calls, a
    // full round.
    for (int i = 0; i < 65535; ++i) {  // the next call's stamp is the old one's again
        render::drawCallPreamble(ctx(), nullptr, 0, nullptr, 0);
    }
    EXPECT_EQ(ctx().stages->vertexCache[base].drawStamp, 0) << "the entries forgot their stamps at the wrap";
    // A preamble moves the base by the highest index plus one, here 0 + 1, so the new call lands
    // on the same entries as the old one.
    ctx().stages->vertexBase = base - 1;  // the next call over the old call's entries
    ctx().stages->highestIndex = 0;
    draw(triangleAt(-4000, 30));
    ASSERT_EQ(ctx().stages->vertexBase, base);
    const render::TriangleRecord& r = ctx().stages->triangles[0];
    // The old entry held -2000. Had its stamp matched, the new triangle would have been drawn at
    // the old depth.
    EXPECT_EQ(r.vertex[0]->eyeZ, -4000) << "transformed afresh, not the old call's vertex";
}

// State, texture name and coordinates are copied into the record when it is filed, so later
// changes to the context do not alter a waiting triangle. The coordinates keep the order of the
// corners.
TEST_F(VertexStageTest, RecordsCarryTheCallsStateAndTextureCoordinates) {
    Mesh m;
    m.addTriangle(m.addEye(0, 0, -2000, 1, 2), m.addEye(100, 0, -2000, 3, 4), m.addEye(0, -100, -2000, 5, 6));
    ctx().depthTestEnabled = 1;
    ctx().depthFunc = render::kGlLequal;
    render::bindTexture(ctx(), render::kGlTexture2D, 4);
    draw(m);
    const TriangleRecord& r = ctx().stages->triangles[0];
    EXPECT_EQ(r.rasterState, render::computeRasterState(ctx()));
    EXPECT_EQ(r.textureName, 4);
    EXPECT_EQ(r.uv, (std::array<std::array<int32_t, 2>, 3>{{{1, 2}, {3, 4}, {5, 6}}}));
}

TEST_F(VertexStageTest, ResetEmptiesEverythingTheFrameFiled) {
    Mesh crossing;
    crossing.addTriangle(crossing.addEye(0, 0, -1000), crossing.addEye(100, 0, -2000), crossing.addEye(0, -100, -2000));
    draw(triangleAt(-2000));
    draw(crossing);  // clipped at the flush
    render::flushDepthBuckets(ctx());
    // The flush leaves the clipper's entries in place. This check proves that clipping took place,
    // without which the zero counts below would show nothing.
    EXPECT_GT(ctx().stages->clipTexCoordCount, 0u);
    render::resetDepthBuckets(ctx());
    EXPECT_EQ(ctx().stages->triangleCount, 0u);
    EXPECT_EQ(ctx().stages->vertexBase, 0u);
    EXPECT_EQ(ctx().stages->highestIndex, 0u);
    EXPECT_EQ(ctx().stages->clipTexCoordCount, 0u);
    EXPECT_EQ(ctx().stages->clipVertexCount, 0u);
    EXPECT_EQ(ctx().stages->opaqueBuckets.lowestKey, render::kNoLowestKey);
    // Both the keys and the heads must be cleared: a head left behind would point at a record that
    // the next frame overwrites.
    EXPECT_TRUE(std::all_of(ctx().stages->opaqueBuckets.heads.begin(), ctx().stages->opaqueBuckets.heads.end(),
                            [](const TriangleRecord* r) { return r == nullptr; }));
    drawn().clear();
    render::flushDepthBuckets(ctx());
    EXPECT_TRUE(drawn().empty());
}

TEST_F(VertexStageTest, StressMoreTrianglesThanTheArrayHoldsAreAllDrawn) {
    Mesh m;
    m.addEye(0, 0, -2000);
    m.addEye(100, 0, -2000);
    m.addEye(0, -100, -2000);
    // All triangles share three vertices, so the triangle array runs out while the vertex cache
    // stays almost empty.
    for (int32_t i = 0; i < 12000; ++i) {
        m.addTriangle(0, 1, 2);
    }
    ctx().depthTestEnabled = 1;
    draw(m);
    EXPECT_EQ(drawn().size(), render::kTriangleCapacity);  // the full array was drawn to make room
    // The array holds 10000 records: 12000 less one full array leaves 2000 for the end of the
    // frame.
    EXPECT_EQ(ctx().stages->triangleCount, 2000u);
    endFrame();
    EXPECT_EQ(drawn().size(), 12000u);
}

// Here the vertices run out first. Sixteen calls take 16 * 999 = 15984 of the 16000 entries, so
// the seventeenth has to flush, with 16 * 333 = 5328 triangles filed, well below the array's
// limit.
TEST_F(VertexStageTest, StressCallsThatFillTheCacheOverAndOverDrawEverything) {
    Mesh m;
    for (int32_t i = 0; i < 999; ++i) {
        m.addEye((i % 7) * 10, -(i % 5) * 10, -2000 - i);
    }
    for (uint16_t i = 0; i + 2 < 999; i += 3) {
        m.addTriangle(i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2));
    }
    size_t filed = 0;
    for (int32_t call = 0; call < 50; ++call) {
        draw(m);
        filed += 333;
        // Checked after each call: the highest entry in use must lie inside the cache, whether or
        // not the call flushed.
        ASSERT_LT(ctx().stages->vertexBase + ctx().stages->highestIndex, render::kVertexCacheEntries);
    }
    endFrame();
    // The total covers the flushes made for room as well as the last one, so a triangle lost or
    // drawn twice at a flush would show.
    EXPECT_EQ(drawn().size(), filed);
}

}  // namespace
