/*
 * Checks the projection values derived from viewport and field of view, the fixed-point square
 * roots, and the modelview matrix stack. The projection depends on the viewport, so tests that
 * change both call setViewport before setPerspective. The stack tests tell levels apart by
 * matrices that differ only in their x translation, and check depth, top pointer and contents,
 * which have to change together.
 */
#include "render/matrices.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/square_root.h"
#include "render/render_fixture.h"

namespace {

using render::kGlModelview;
using render::kGlTextureMatrix;
using render_testing::RenderFixture;

class MatricesTest : public RenderFixture {};

TEST_F(MatricesTest, FiftyDegreesAtFourHundredByTwoFortyGivesTheWorkedProjection) {
    const render::RenderContext& c = ctx();
    EXPECT_EQ(c.nearDepth, 1024);
    EXPECT_EQ(c.farDepth, 640000);
    EXPECT_EQ(c.bucketShift, 4);
    EXPECT_EQ(c.focalLength, 234);
    // Each pair is a unit normal in Q15: 29052 and 15158, squared and added, come to about 32768
    // squared, and so do 24729 and 21505.
    EXPECT_EQ(c.yPlaneNormalY, -29052);
    EXPECT_EQ(c.yPlaneNormalZ, 15158);
    EXPECT_EQ(c.xPlaneNormalX, -24729);
    EXPECT_EQ(c.xPlaneNormalZ, 21505);
    // Q15 with half a pixel added: 0x4000 is 0.5, so the centre is 200.5.
    EXPECT_EQ(c.centreX, (200 << 15) | 0x4000);
    EXPECT_EQ(c.centreY, (120 << 15) | 0x4000);
}

TEST_F(MatricesTest, ThePortraitLayoutCapsTheFocalHalfHeightAt160) {
    render::setViewport(ctx(), 0, 0, 240, 400);
    render::setPerspective(ctx(), math::floatToQ15(50.0f), 1024, 640000);
    // At 240 high the half height of 120 gave 234, a ratio of 1.95. Here the half height is 200,
    // which would give 390; limited to 160 it gives 160 * 1.95 = 312.
    EXPECT_EQ(ctx().focalLength, 312);
}

TEST_F(MatricesTest, TheBucketShiftBringsTheDepthRangeBelow65536) {
    // The shift is the smallest that brings far minus near under 65536. For the first case 638976
    // >> 3 is 79872, still too large, and >> 4 is 39936. The middle two sit on either side of the
    // limit, and the last is the widest positive range.
    const std::array<std::array<int32_t, 3>, 4> cases = {{
        {1024, 640000, 4},
        {1024, 1024 + 65535, 0},
        {1024, 1024 + 65536, 1},
        {0, 0x7FFFFFFF, 15},
    }};
    for (const auto& [nearDepth, farDepth, shift] : cases) {
        render::setPerspective(ctx(), math::floatToQ15(50.0f), nearDepth, farDepth);
        EXPECT_EQ(ctx().bucketShift, shift) << nearDepth << ".." << farDepth;
    }
}

TEST_F(MatricesTest, ANarrowFieldOfViewOrAnEmptyViewportDividesByNothing) {
    render::setPerspective(ctx(), 0, 1024, 640000);
    EXPECT_EQ(ctx().focalLength, 0);
    // The field of view is valid again below, so the empty viewport is the only source of a zero
    // divisor.
    render::setViewport(ctx(), 0, 0, 0, 0);
    render::setPerspective(ctx(), math::floatToQ15(50.0f), 1024, 640000);
    EXPECT_EQ(ctx().xPlaneNormalX, 0);
    EXPECT_EQ(ctx().yPlaneNormalY, 0);
}

TEST(TableSquareRootTest, WorkedValuesAndEveryRangeNearTheTrueRoot) {
    // fixedSqrt returns 256 times the root, which makes it a 16.16 root: 65536 is 1.0 and so is
    // its result. fixedSqrtFine returns the plain integer root.
    EXPECT_EQ(math::fixedSqrt(65536), 65536u);
    EXPECT_EQ(math::fixedSqrt(1), 256u);
    EXPECT_EQ(math::fixedSqrtFine(16777216), 4096u);
    EXPECT_EQ(math::fixedSqrtFine(100), 10u);
    // The list has neighbours on both sides of 4096, 65536 and 16777216, plus zero and the largest
    // input. The tolerance is one part in a thousand, plus 1 so that small roots may round.
    for (const uint32_t v : {0u, 7u, 4095u, 4096u, 12345u, 65535u, 65536u, 1000001u, 16777215u, 16777216u, 123456789u,
                             0x7FFFFFFFu, 0xFFFFFFFFu}) {
        const double root = std::sqrt(static_cast<double>(v));
        EXPECT_NEAR(math::fixedSqrt(v), 256.0 * root, 256.0 * root / 1000.0 + 1.0) << v;
        EXPECT_NEAR(math::fixedSqrtFine(v), root, root / 1000.0 + 1.0) << v;
    }
}

math::Q15* top(render::RenderContext& c) {
    return c.modelviewTop;
}

// Matrices are stored by columns, so element 12 is the x translation; translation(0) is the
// identity.
render::MatrixQ15 translation(int32_t x) {
    render::MatrixQ15 m{};
    m[0] = m[5] = m[10] = m[15] = math::kQ15One;
    m[12] = x;
    return m;
}

TEST_F(MatricesTest, StartsAtTheIdentityAndLoadWritesTheTop) {
    EXPECT_EQ(ctx().modelviewDepth, 0);
    EXPECT_EQ(top(ctx()), ctx().modelviewStack[0].data());
    EXPECT_EQ(ctx().modelviewStack[0], translation(0));
    const render::MatrixQ15 m = translation(777);
    render::loadMatrix(ctx(), m.data());
    EXPECT_EQ(ctx().modelviewStack[0], m);
}

TEST_F(MatricesTest, PushCopiesTheTopAndPopReturnsToItUnchanged) {
    render::loadMatrix(ctx(), translation(1).data());
    render::pushMatrix(ctx());
    EXPECT_EQ(ctx().modelviewDepth, 1);
    EXPECT_EQ(ctx().modelviewStack[1], translation(1));
    // Overwriting the copy shows that the level below has its own storage.
    render::loadMatrix(ctx(), translation(2).data());
    render::popMatrix(ctx());
    EXPECT_EQ(ctx().modelviewDepth, 0);
    EXPECT_EQ(top(ctx()), ctx().modelviewStack[0].data());
    EXPECT_EQ(ctx().modelviewStack[0], translation(1));
}

TEST_F(MatricesTest, InTextureModeLoadPushAndPopDoNothing) {
    // One level is pushed first, because at depth 0 a pop would be refused in either mode and
    // would prove nothing about texture mode.
    render::pushMatrix(ctx());
    render::loadMatrix(ctx(), translation(5).data());
    ctx().matrixMode = kGlTextureMatrix;
    const auto before = ctx().modelviewStack;
    render::loadMatrix(ctx(), translation(9).data());
    render::pushMatrix(ctx());
    EXPECT_EQ(ctx().modelviewDepth, 1);
    render::popMatrix(ctx());
    render::popMatrix(ctx());
    EXPECT_EQ(ctx().modelviewDepth, 1);
    EXPECT_EQ(ctx().modelviewStack, before);
    ctx().matrixMode = kGlModelview;
    render::popMatrix(ctx());
    EXPECT_EQ(ctx().modelviewDepth, 0);
}

TEST_F(MatricesTest, PushesPastTheStackAndPopsBelowItAreRefused) {
    // Level i - 1 is given translation(i - 1) before the push, so the bottom keeps the identity
    // and the loop ends on the last level.
    for (int32_t i = 1; i < render::kModelviewCapacity; ++i) {
        render::loadMatrix(ctx(), translation(i - 1).data());
        render::pushMatrix(ctx());
        ASSERT_EQ(ctx().modelviewDepth, i);
    }
    render::loadMatrix(ctx(), translation(100).data());
    // The stack is full: this push must leave both the depth and the top matrix as they are.
    render::pushMatrix(ctx());
    EXPECT_EQ(ctx().modelviewDepth, render::kModelviewCapacity - 1);
    EXPECT_EQ(top(ctx()), ctx().modelviewStack.back().data());
    EXPECT_EQ(ctx().modelviewStack.back(), translation(100));
    // Only the first kModelviewCapacity - 1 pops have a level to leave; the other six must do
    // nothing.
    for (int32_t i = 0; i < render::kModelviewCapacity + 5; ++i) {
        render::popMatrix(ctx());
    }
    EXPECT_EQ(ctx().modelviewDepth, 0);
    EXPECT_EQ(top(ctx()), ctx().modelviewStack[0].data());
    EXPECT_EQ(ctx().modelviewStack[0], translation(0));
}

}  // namespace
