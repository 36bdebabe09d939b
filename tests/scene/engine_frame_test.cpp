/*
 * Follows a 3D frame from beginFrame3D to endFrame3D and checks what each changes in the renderer.
 * Begin clears the buffers, sets the projection and pushes an identity matrix. Drawing then files
 * triangles in buckets, and only the end rasterizes them, empties the buckets and pops one matrix.
 * Drawing code must push and apply its view matrix before it draws and pop it again afterwards.
 * The last test runs the same path through a game state and the app's tick.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/game_app.h"
#include "core/game_state.h"
#include "render/gl_enums.h"
#include "render/internal/stages.h"
#include "render/matrices.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/scene_fixture.h"
#include "scene/view_transform.h"

namespace {

using math::Mat4Q15;
using math::Vec3Q15;
using scene_testing::drawnTriangles;

constexpr int32_t kOne = math::kQ15One;

// Adds a camera set-up to the scene fixture. It leaves one matrix on the engine's stack, which a
// test has to pop if it wants the stack empty.
class EngineFrameTest : public scene_testing::SceneFixture {
protected:
    // The camera 100 units down -y from the origin, looking at it with z
    // up, and its view matrix applied as a frame's drawing applies it.
    void lookAtOriginFromFront() {
        scene::ViewTransform& view = *engine().viewTransform;
        // The position comes first, since the aim depends on it, and the matrix is computed from
        // both.
        view.cameraY.value = -100.0f;
        scene::lookAtOrigin(view);
        scene::updateViewMatrix(view);
        engine().currentStack->pushStackMatrix(view.viewMatrix);
        // Pushing changes only the engine's own stack; the renderer keeps its old matrix until the
        // top is applied.
        engine().currentStack->applyStackTop();
    }
};

TEST_F(EngineFrameTest, BeginClearsToWhiteAndSetsTheProjectionButNotTheMatrix) {
    // Pixels, depth, viewport, matrix and matrix mode all get values that begin would not leave,
    // so each check below shows what begin did and did not touch.
    std::fill(pixels.begin(), pixels.end(), 0x1234);
    ctx().depthBuffer[0] = 77;
    render::setViewport(ctx(), 0, 0, 10, 10);
    Mat4Q15 marker = math::kIdentityQ15;
    marker[12] = 5;
    render::loadMatrix(ctx(), marker.data());
    // Set after the marker is loaded, because loadMatrix writes to the matrix the current mode
    // selects.
    ctx().matrixMode = render::kGlTextureMatrix;

    engine().beginFrame3D();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint16_t p) { return p == 0xFFFF; }));
    EXPECT_EQ(ctx().depthBuffer[0], 0u);
    EXPECT_EQ(ctx().viewportWidth, 400);
    EXPECT_EQ(ctx().viewportHeight, 240);
    EXPECT_EQ(ctx().focalLength, 234);
    EXPECT_EQ(ctx().nearDepth, scene::kFrameNearDepth);
    EXPECT_EQ(ctx().farDepth, scene::kFrameFarDepth);
    EXPECT_EQ(ctx().matrixMode, render::kGlModelview);
    // The renderer still has the marker although begin pushed an identity: the push alone does not
    // apply it.
    EXPECT_TRUE(std::equal(marker.begin(), marker.end(), ctx().modelviewTop));
    // Identity, pushed once.
    const scene::MatrixStack& stack = engine().engineModelviewStack;
    EXPECT_EQ(stack.stackDepth(), 1);
    EXPECT_EQ(*stack.stackTop(), math::kIdentityQ15);
    EXPECT_EQ(engine().currentStack, &stack);
    engine().endFrame3D();
}

TEST_F(EngineFrameTest, TheFieldOfViewReachesTheProjectionAtTheNextFrame) {
    engine().setFieldOfView(90.0f, 1.0f);
    engine().beginFrame3D();
    EXPECT_EQ(ctx().focalLength, 144);  // 234 at 50 degrees
    engine().endFrame3D();
}

TEST_F(EngineFrameTest, EndDrawsWhatTheBucketsHoldEmptiesThemAndPops) {
    engine().beginFrame3D();
    lookAtOriginFromFront();
    engine().drawBillboard({0, 0, 0}, 10, 6, 0, 0, 0);
    // A billboard is two triangles, and at this point they are only filed.
    EXPECT_EQ(ctx().stages->triangleCount, 2u);
    EXPECT_TRUE(drawnTriangles().empty());  // nothing is drawn before the end
    engine().endFrame3D();
    EXPECT_EQ(drawnTriangles().size(), 2u);
    EXPECT_EQ(ctx().stages->triangleCount, 0u);
    EXPECT_EQ(ctx().stages->opaqueBuckets.lowestKey, render::kNoLowestKey);
    // Begin pushed one matrix and the camera helper a second. The end pops one of the two, and the
    // pop below brings the depth to 0.
    EXPECT_EQ(engine().engineModelviewStack.stackDepth(), 1);  // the view matrix pushed by the drawing
    engine().currentStack->popStackMatrix();
    EXPECT_EQ(engine().engineModelviewStack.stackDepth(), 0);
}

TEST_F(EngineFrameTest, ABillboardFacesTheCameraWithAQuarterOfTheTexture) {
    engine().beginFrame3D();
    lookAtOriginFromFront();
    // 10 by 6 units at 100 units: 234 pixels of focal length make that
    // about 23 by 14 pixels around the centre (200, 120), z up on screen.
    engine().drawBillboard({0, 0, 0}, 10, 6, 0, 16384, 0);
    engine().endFrame3D();
    ASSERT_EQ(drawnTriangles().size(), 2u);
    struct Expected {
        int32_t x, y, u, v;
    };
    // Corners 0, 1, 2 and 3, 0, 2 of left-bottom, left-top, right-top,
    // right-bottom.
    const Expected corners[2][3] = {
        {{188, 127, 16384, 0}, {188, 113, 16384, 16384}, {211, 113, 32768, 16384}},
        {{211, 127, 32768, 0}, {188, 127, 16384, 0}, {211, 113, 32768, 16384}},
    };
    // The last filed is drawn first within a bucket; find each by its corner.
    for (const auto& triangle : drawnTriangles()) {
        // Triangle 0 starts at the left-bottom corner, x = 188, and triangle 1 at the
        // right-bottom, x = 211, so the first corner tells them apart in either drawing order.
        const int32_t t = triangle[0].screenX == 188 ? 0 : 1;
        for (int32_t k = 0; k < 3; ++k) {
            // Screen positions come out of fixed-point projection and may be a pixel off. The
            // texture coordinates are not projected, so they must match exactly.
            EXPECT_NEAR(triangle[k].screenX, corners[t][k].x, 1) << t << ", " << k;
            EXPECT_NEAR(triangle[k].screenY, corners[t][k].y, 1) << t << ", " << k;
            EXPECT_EQ(triangle[k].u, corners[t][k].u);
            EXPECT_EQ(triangle[k].v, corners[t][k].v);
        }
    }
}

TEST_F(EngineFrameTest, ABillboardAtTheCameraPositionIsNotDrawn) {
    engine().beginFrame3D();
    lookAtOriginFromFront();
    // This is the camera's own position, where the depth is zero and no perspective division is
    // possible. The billboard is dropped before it reaches the buckets.
    engine().drawBillboard({0, -100 * kOne, 0}, 10, 6, 0, 0, 0);
    EXPECT_EQ(ctx().stages->triangleCount, 0u);
    engine().endFrame3D();
    EXPECT_TRUE(drawnTriangles().empty());
}

TEST_F(EngineFrameTest, TheScreenSpaceMatrixProjectsPixelsOneToOne) {
    engine().beginFrame3D();
    const int32_t depth = ctx().modelviewDepth;
    engine().pushScreenSpaceMatrix();
    EXPECT_EQ(ctx().modelviewDepth, depth + 1);
    // The matrix sets the depth equal to the focal length of 234, so the two cancel: x = 50 gives
    // 50 * 234 / 234 = 50 pixels.
    EXPECT_EQ(ctx().modelviewTop[14], -234 * kOne);
    EXPECT_EQ(ctx().modelviewTop[0], kOne);
    EXPECT_EQ(ctx().modelviewTop[12], 0);

    // A triangle 50 pixels right of and 30 above the centre.
    const int32_t positions[9] = {50 * kOne, 30 * kOne, 0, 50 * kOne, 40 * kOne, 0, 60 * kOne, 30 * kOne, 0};
    const int32_t texCoords[6] = {};
    const uint16_t indices[3] = {0, 1, 2};
    render::drawCallPreamble(ctx(), positions, 0, texCoords, 0);
    render::drawIndexedTriangles(ctx(), 3, indices);
    // The screen-space matrix went onto the renderer's stack, not the engine's, so it is the
    // renderer's pop that removes it.
    render::popMatrix(ctx());
    engine().endFrame3D();
    ASSERT_EQ(drawnTriangles().size(), 1u);
    // The centre is (200, 120), and screen y runs downwards: 200 + 50 = 250 and 120 - 30 = 90.
    EXPECT_EQ(drawnTriangles()[0][0].screenX, 250);
    EXPECT_EQ(drawnTriangles()[0][0].screenY, 90);
    EXPECT_EQ(drawnTriangles()[0][2].screenX, 260);
}

// A state that draws a billboard and notes what the stack held.
class BillboardState : public core::GameState {
public:
    explicit BillboardState(core::GameApp& app) : GameState(app) {}
    void update() override {}
    void draw() override {
        scene::Engine3D& e = *scene::engine3D();
        // Read before the state pushes anything, so it shows only what the frame itself put on the
        // stack.
        depthSeen = e.currentStack->stackDepth();
        scene::ViewTransform& view = *e.viewTransform;
        view.cameraY.value = -100.0f;
        scene::lookAtOrigin(view);
        scene::updateViewMatrix(view);
        e.currentStack->pushStackMatrix(view.viewMatrix);
        e.currentStack->applyStackTop();
        e.drawBillboard({0, 0, 0}, 10, 6, 0, 0, 0);
        // Without this pop the stack would be one deeper after every tick.
        e.currentStack->popStackMatrix();
    }
    int32_t depthSeen = -1;
};

TEST_F(EngineFrameTest, EveryTickDrawsTheTopStateInsideTheFrame) {
    core::GameApp* app = core::startGameApp();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(core::initGameApp(*app), 0);
    auto* state = new BillboardState(*app);
    app->states.pushState(state);
    // Black beforehand, so a white first pixel shows that the tick cleared the frame.
    std::fill(pixels.begin(), pixels.end(), 0);
    core::tickFrame(*app);
    // Depth 1 is begin's identity, which proves that the state draws inside the frame; before the
    // tick the field is -1.
    EXPECT_EQ(state->depthSeen, 1);
    EXPECT_EQ(drawnTriangles().size(), 2u);
    EXPECT_EQ(pixels[0], 0xFFFF);
    EXPECT_EQ(engine().engineModelviewStack.stackDepth(), 0);
    core::tickFrame(*app);
    // The recorded triangles add up over the frames: two from each tick make four.
    EXPECT_EQ(drawnTriangles().size(), 4u);
    core::endGameApp();
}

}  // namespace
