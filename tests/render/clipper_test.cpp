/*
 * Draws triangles that cross the view planes and compares the drawn result with pieces worked out
 * by hand. A test fills a mesh with eye-space corners and draws it; once the frame ends or the
 * buckets are flushed, drawn() holds the triangles, and drawnPieces() reduces them to plain
 * points. Visible depths are negative, so a corner is inside the near plane when z + 1024 is zero
 * or less.
 */
#include <gtest/gtest.h>

#include "render/internal/stages.h"
#include "render/render_fixture.h"
#include "render/vertex_stage.h"

namespace {

using render_testing::Corner;
using render_testing::drawn;
using render_testing::Mesh;
using render_testing::RenderFixture;

// A corner as the clipper should leave it: eye position and texture coordinates.
struct Point {
    int32_t x, y, z, u, v;
    bool operator==(const Point&) const = default;
};

// GoogleTest prints a failed comparison through this operator, so a mismatch shows coordinates
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ", " << p.z << " | " << p.u << ", " << p.v << ")";
}

Point pointOf(const Corner& c) {
    return {c.eyeX, c.eyeY, c.eyeZ, c.u, c.v};
}

using Piece = std::array<Point, 3>;

// Keeps the drawing order and the corner order, so comparing the result also fixes which corner a
// piece starts from.
std::vector<Piece> drawnPieces() {
    std::vector<Piece> pieces;
    for (const auto& t : drawn()) {
        pieces.push_back({pointOf(t.corners[0]), pointOf(t.corners[1]), pointOf(t.corners[2])});
    }
    return pieces;
}

// Near-plane distances of -1 (inside) and +1 (outside) put every cut at
// t = 16384, halfway, so the new corners are exact midpoints.
constexpr int32_t kInside = -1025;
constexpr int32_t kOutside = -1023;

class ClipperTest : public RenderFixture {
protected:
    // Corners (0, 0), (128, 0), (0, 128) with texture coordinates to match.
    void drawCrossing(const std::array<int32_t, 3>& z) {
        Mesh m;
        m.addTriangle(m.addEye(0, 0, z[0], 0, 0), m.addEye(128, 0, z[1], 32768, 0), m.addEye(0, 128, z[2], 0, 32768));
        draw(m);
        endFrame();
    }
    static Point c0(int32_t z = kInside) { return {0, 0, z, 0, 0}; }
    static Point c1() { return {128, 0, kInside, 32768, 0}; }
    static Point c2() { return {0, 128, kInside, 0, 32768}; }
    // Midpoints of the edges 0-1, 1-2 and 2-0. For n1, x is (128 + 0) / 2 = 64 and z is (-1023 -
    // 1025) / 2 = -1024, whichever end is inside.
    static constexpr Point n0{64, 0, -1024, 16384, 0};
    static constexpr Point n1{64, 64, -1024, 16384, 16384};
    static constexpr Point n2{0, 64, -1024, 0, 16384};
};

struct SplitCase {
    const char* name;
    std::array<bool, 3> inside;
    std::vector<Piece> pieces;
};

TEST_F(ClipperTest, EachSplitOfTheNearPlaneKeepsCornersCoordinatesAndWinding) {
    // A lone inside corner leaves one triangle. Two inside corners leave a quadrilateral, cut into
    // two triangles along a diagonal: with corner 1 outside the outline is c0, n0, n1, c2 and the
    // diagonal runs from c0 to n1.
    const SplitCase cases[] = {
        {"corner 0 alone inside", {true, false, false}, {{c0(), n0, n2}}},
        {"corner 1 alone outside", {true, false, true}, {{c0(), n0, n1}, {c0(), n1, c2()}}},
        {"corner 0 alone outside", {false, true, true}, {{n0, c1(), c2()}, {n0, c2(), n2}}},
        {"corner 1 alone inside", {false, true, false}, {{n0, c1(), n1}}},
        {"corner 2 alone outside", {true, true, false}, {{c0(), c1(), n1}, {c0(), n1, n2}}},
        {"corner 2 alone inside", {false, false, true}, {{n1, c2(), n2}}},
    };
    for (const SplitCase& k : cases) {
        drawn().clear();
        drawCrossing(
            {k.inside[0] ? kInside : kOutside, k.inside[1] ? kInside : kOutside, k.inside[2] ? kInside : kOutside});
        EXPECT_EQ(drawnPieces(), k.pieces) << k.name;
        // The original runs anticlockwise on the screen (eye y is up); so does every piece.
        for (const auto& t : drawn()) {
            // Screen y grows downward, so an anticlockwise triangle has a negative doubled area:
            // edges (a, 0) and (0, -a) from the first corner give a * -a - 0.
            const auto& p = t.corners;
            const int32_t area = (p[1].screenX - p[0].screenX) * (p[2].screenY - p[0].screenY) -
                                 (p[2].screenX - p[0].screenX) * (p[1].screenY - p[0].screenY);
            EXPECT_LT(area, 0) << k.name;
        }
    }
}

TEST_F(ClipperTest, ACornerOnThePlaneIsInsideAndItsCutLandsOnIt) {
    // Distance 0 counts as inside, so the split is that of corner 1 alone outside. The cut on edge
    // 0-1 has t = 0 and falls on corner 0; the first piece then has no area, yet it is still
    // drawn.
    drawCrossing({-1024, kOutside, kInside});
    EXPECT_EQ(drawnPieces(), (std::vector<Piece>{{c0(-1024), c0(-1024), n1}, {c0(-1024), n1, c2()}}));
}

TEST_F(ClipperTest, PiecesCarryTheRecordsTextureAndState) {
    ctx().shadowPass = 1;
    ctx().depthTestEnabled = 1;
    render::bindTexture(ctx(), render::kGlTexture2D, 5);
    drawCrossing({kInside, kOutside, kOutside});
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].textureName, 5);
    EXPECT_EQ(drawn()[0].rasterState, (render::RasterState{0, 1}));
    EXPECT_EQ(drawn()[0].boundTexture, &ctx().textures[5]);
}

TEST_F(ClipperTest, APieceWhollyOutsideALaterPlaneDrawsNothing) {
    // The part in front of the near plane lies wholly beyond the left plane.
    Mesh m;
    // The near cuts fall at x = -2750, halfway from -5000 to -500, while the left plane at that
    // depth lies near x = -890. The corners at -500 are inside the left plane, so only the clipped
    // piece, not the whole triangle, can be rejected by it.
    m.addTriangle(m.addEye(-5000, 0, kInside), m.addEye(-500, 0, kOutside), m.addEye(-500, 100, kOutside));
    draw(m);
    EXPECT_EQ(ctx().stages->triangles[0].clipFlags, render::kOutNear | render::kOutLeft);
    endFrame();
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ClipperTest, ATriangleAcrossAllFivePlanesLeavesOnlyPiecesInsideThem) {
    Mesh m;
    m.addTriangle(m.addEye(-5000, -5000, -2000, 0, 0), m.addEye(5000, -5000, -2000, 32768, 0),
                  m.addEye(0, 5000, -500, 0, 32768));
    draw(m);
    // The flags are the union over the corners: corner 0 is beyond left and bottom, corner 1
    // beyond right and bottom, corner 2 beyond top and near.
    EXPECT_EQ(ctx().stages->triangles[0].clipFlags, 31);
    endFrame();
    ASSERT_GE(drawn().size(), 1u);
    // A plane turns one triangle into at most two, so five planes give at most 2 * 2 * 2 * 2 * 2 =
    // 32.
    EXPECT_LE(drawn().size(), 32u);
    const render::RenderContext& c = ctx();
    for (const auto& t : drawn()) {
        for (const Corner& p : t.corners) {
            // Within a rounding step of every plane.
            EXPECT_LE(p.eyeZ + c.nearDepth, 1);
            // Distances are negative inside. Each sums two rounded products, hence the tolerance
            // of 2, and negating the first normal component gives the opposite plane.
            EXPECT_LE(math::mulQ15(c.yPlaneNormalY, p.eyeY) + math::mulQ15(c.yPlaneNormalZ, p.eyeZ), 2);
            EXPECT_LE(math::mulQ15(-c.yPlaneNormalY, p.eyeY) + math::mulQ15(c.yPlaneNormalZ, p.eyeZ), 2);
            EXPECT_LE(math::mulQ15(c.xPlaneNormalX, p.eyeX) + math::mulQ15(c.xPlaneNormalZ, p.eyeZ), 2);
            EXPECT_LE(math::mulQ15(-c.xPlaneNormalX, p.eyeX) + math::mulQ15(c.xPlaneNormalZ, p.eyeZ), 2);
            // The three corners span u >= 0, v >= 0 and u + v <= 32768, so a cut interpolated past
            // the end of an edge would leave this region.
            EXPECT_GE(p.u, 0);
            EXPECT_GE(p.v, 0);
            EXPECT_LE(p.u + p.v, 32768);
        }
    }
}

TEST_F(ClipperTest, StressMoreCutsThanThePairAreaHoldsInOneInterval) {
    Mesh m;
    m.addEye(0, 0, kInside, 0, 0);
    m.addEye(128, 0, kOutside, 32768, 0);
    m.addEye(0, 128, kOutside, 0, 32768);
    constexpr int32_t kTriangles = 9000;  // two new pairs each: 18000 in all
    for (int32_t i = 0; i < kTriangles; ++i) {
        m.addTriangle(0, 1, 2);
    }
    draw(m);
    render::flushDepthBuckets(ctx());
    // Exactly one full area is missing from the count, so it started again once on the way. The
    // pieces checked below must be right on both sides of that restart.
    EXPECT_EQ(ctx().stages->clipTexCoordCount, 2u * kTriangles - render::kClipTexCoordCapacity);
    ASSERT_EQ(drawn().size(), static_cast<size_t>(kTriangles));
    const std::vector<Piece> pieces = drawnPieces();
    EXPECT_TRUE(std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p == Piece{c0(), n0, n2}; }));
    render::resetDepthBuckets(ctx());
}

}  // namespace
