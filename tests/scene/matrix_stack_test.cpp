/*
 * Checks a stack of fixed-point matrices, first standing alone and then as the engine's modelview
 * stack beside the renderer's current matrix. A stack gets its storage from initStack and starts
 * with one identity matrix at depth 0. Matrices are stored row by row, so a translation sits in
 * elements 3, 7 and 11. Changes to the stack stay in it until applyStackTop loads the top into the
 * renderer.
 */
#include "scene/matrix_stack.h"

#include <gtest/gtest.h>

#include "base/alloc_hooks.h"
#include "render/matrices.h"
#include "scene/scene_fixture.h"

namespace {

using math::kIdentityQ15;
using math::Mat4Q15;
using scene::MatrixStack;

constexpr int32_t kOne = math::kQ15One;

Mat4Q15 translation(float x, float y, float z) {
    Mat4Q15 m;
    math::setTranslationMatrix(m, x, y, z);
    return m;
}

TEST(MatrixStackTest, PushMultiplyPopLeavesIdentityOnTop) {
    MatrixStack stack;
    ASSERT_EQ(stack.initStack(16), 0);
    EXPECT_EQ(*stack.stackTop(), kIdentityQ15);
    EXPECT_EQ(stack.stackDepth(), 0);

    stack.pushStackCopy();
    stack.multiplyStackTop(translation(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(stack.stackDepth(), 1);
    // Element 7 is row 1, column 3, the y translation: 2.0 in Q15 is 65536.
    EXPECT_EQ((*stack.stackTop())[7], 2 * kOne);
    stack.popStackMatrix();
    EXPECT_EQ(*stack.stackTop(), kIdentityQ15);
    EXPECT_EQ(stack.stackDepth(), 0);
}

TEST(MatrixStackTest, PushesCopyLoadAndMultiplyTheTop) {
    MatrixStack stack;
    ASSERT_EQ(stack.initStack(16), 0);
    const Mat4Q15 a = translation(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(*stack.pushStackMatrix(a), a);
    EXPECT_EQ(*stack.pushStackCopy(), a);
    stack.multiplyStackTop(translation(0.0f, 0.0f, 4.0f));  // top = top x m
    EXPECT_EQ(*stack.stackTop(), translation(1.0f, 0.0f, 4.0f));
    stack.loadStackTop(translation(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(*stack.stackTop(), translation(5.0f, 0.0f, 0.0f));
    stack.popStackMatrix();
    EXPECT_EQ(*stack.stackTop(), a);  // the matrix below is untouched
    // This resets the whole stack, not just its top: the depth falls from 1 to 0, dropping the
    // pushed matrix.
    const Mat4Q15* first = stack.loadStackIdentity();
    EXPECT_EQ(first, stack.stackTop());
    EXPECT_EQ(stack.stackDepth(), 0);
    EXPECT_EQ(*stack.stackTop(), kIdentityQ15);
}

TEST(MatrixStackTest, APushPastTheStackAndAPopOfItsFirstMatrixAreRefused) {
    MatrixStack stack;
    ASSERT_EQ(stack.initStack(16), 0);
    // Counting starts at 1 because the first matrix already fills one of the 16 places, so 15
    // pushes fill the rest.
    for (int32_t i = 1; i < 16; ++i) {
        stack.pushStackMatrix(translation(static_cast<float>(i), 0.0f, 0.0f));
    }
    ASSERT_EQ(stack.stackDepth(), 15);
    // The storage holds exactly 16 matrices: a seventeenth would be past it.
    EXPECT_EQ(stack.pushStackMatrix(kIdentityQ15), stack.stackTop());
    // A refused push leaves the depth at 15, so a pop paired with it would remove an earlier
    // matrix.
    stack.pushStackCopy();
    EXPECT_EQ(stack.stackDepth(), 15);
    EXPECT_EQ(*stack.stackTop(), translation(15.0f, 0.0f, 0.0f));

    stack.loadStackIdentity();
    stack.popStackMatrix();
    EXPECT_EQ(stack.stackDepth(), 0);
    EXPECT_EQ(*stack.stackTop(), kIdentityQ15);
}

TEST(MatrixStackTest, AStackWithoutStorageReportsItAndDoesNothing) {
    base::allocHooks().allocate = [](size_t) -> void* { return nullptr; };
    MatrixStack stack;
    // EXPECT, unlike ASSERT, carries on after a failure, so the default hooks are restored for
    // later tests either way.
    EXPECT_EQ(stack.initStack(16), scene::kStackNoMemory);
    base::restoreDefaultHooks();
    EXPECT_EQ(stack.stackTop(), nullptr);
    EXPECT_EQ(stack.pushStackCopy(), nullptr);
    EXPECT_EQ(stack.pushStackMatrix(kIdentityQ15), nullptr);
    EXPECT_EQ(stack.loadStackIdentity(), nullptr);
    stack.multiplyStackTop(kIdentityQ15);
    stack.loadStackTop(kIdentityQ15);
    stack.popStackMatrix();
    stack.applyStackTop();
    // Depth -1 tells a stack without storage from one holding only its first matrix, at depth 0.
    EXPECT_EQ(stack.stackDepth(), -1);
}

using MatrixStackHandOverTest = scene_testing::SceneFixture;

TEST_F(MatrixStackHandOverTest, TheRenderersMatrixChangesOnlyOnApply) {
    render::RenderContext& c = ctx();
    Mat4Q15 before;
    std::copy_n(c.modelviewTop, 16, before.begin());

    MatrixStack& stack = engine().engineModelviewStack;
    const Mat4Q15 m = translation(1.0f, 2.0f, 3.0f);
    stack.pushStackCopy();
    stack.multiplyStackTop(m);
    stack.pushStackMatrix(m);
    stack.loadStackTop(translation(4.0f, 0.0f, 0.0f));
    stack.popStackMatrix();
    stack.loadStackIdentity();
    // The reset put the depth back to 0, so m now lies directly above an identity matrix.
    stack.pushStackMatrix(m);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), c.modelviewTop));

    // Row by row becomes GL order: the translation lands in 12, 13, 14.
    stack.applyStackTop();
    Mat4Q15 expected = kIdentityQ15;
    expected[12] = kOne;
    expected[13] = 2 * kOne;
    expected[14] = 3 * kOne;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), c.modelviewTop));
    EXPECT_EQ(c.modelviewDepth, 0);  // loaded, not pushed

    // The top is identity again, but the renderer keeps m: a pop takes effect there only after
    // another applyStackTop.
    stack.popStackMatrix();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), c.modelviewTop));
}

}  // namespace
