/*
 * Follows a render context from creation to release: its start state, the buffers bound to its
 * surface, clearing, and drawing once its arrays are gone or were never allocated. The fixture
 * tests get a fresh context over a 400 by 240 pixel vector. The allocation tests build one by hand
 * in an arena too small for everything, and the program tests go through core's own set-up and
 * release calls. Context, texture pool and reciprocal table are reached through global accessors,
 * so several tests finish by checking that these give null again.
 */
#include "render/render_context.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/alloc_hooks.h"
#include "core/display.h"
#include "core/program.h"
#include "core/render_setup.h"
#include "math/tables.h"
#include "platform/headless.h"
#include "render/internal/stages.h"
#include "render/render_fixture.h"
#include "render/texture_pool.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "support/app_fixture.h"
#include "support/demo_data_folder.h"

namespace {

using render_testing::RenderFixture;

class RenderContextTest : public RenderFixture {};

TEST_F(RenderContextTest, ConstructionGivesTheStartState) {
    const render::RenderContext& c = ctx();
    EXPECT_EQ(c.matrixMode, render::kGlModelview);
    EXPECT_EQ(c.depthFunc, render::kGlLess);
    EXPECT_EQ(c.depthMask, 1);
    EXPECT_EQ(c.activeTexture, render::kGlTexture0);
    EXPECT_EQ(c.depthTestEnabled, 0);
    // An empty bucket range: the lowest key sits at its sentinel and the highest at 0, so there is
    // no key between them to visit.
    EXPECT_EQ(c.stages->opaqueBuckets.lowestKey, render::kNoLowestKey);
    EXPECT_EQ(c.stages->opaqueBuckets.highestKey, 0u);
    EXPECT_EQ(c.stages->blendedBuckets.lowestKey, render::kNoLowestKey);
    EXPECT_NE(c.stages->vertexCache, nullptr);
    EXPECT_NE(c.stages->triangles, nullptr);
    EXPECT_NE(render::texturePool(), nullptr);
    EXPECT_EQ(render::renderContext(), &c);
}

TEST_F(RenderContextTest, TheSurfaceBindsItsPixelsWithADepthBufferOneRowTaller) {
    const render::RenderContext& c = ctx();
    EXPECT_EQ(c.frameWidth, 400);
    EXPECT_EQ(c.frameHeight, 240);
    EXPECT_EQ(c.depthBufferConfigured, 1u);
    EXPECT_EQ(c.colourBuffer, pixels.data());
    EXPECT_EQ(c.surfacePixels, pixels.data());
    ASSERT_NE(c.depthBuffer, nullptr);
    ASSERT_NE(c.shadowMask, nullptr);
    // The extra row is there to be written: the sanitizer would object otherwise.
    c.depthBuffer[241 * 400 - 1] = 1;
    // Index 241 * 400 - 1 = 96399 is the last entry of row 240, while the visible rows are 0 to
    // 239.
    c.shadowMask[241 * 400 - 1] = 1;
}

TEST_F(RenderContextTest, ClearingTruncatesTheColourAndLeavesTheExtraRowAlone) {
    render::RenderContext& c = ctx();
    // Both buffers are filled to the end of the extra row with values a clear does not write, so
    // the counts below can tell cleared entries from untouched ones.
    std::fill_n(c.depthBuffer, 241 * 400, 0xABCDu);
    std::fill_n(c.shadowMask, 241 * 400, uint8_t{7});
    // Eight-bit channels lose their low bits on the way to 5-6-5: {8, 4, 8} becomes 8 >> 3 = 1, 4
    // >> 2 = 1, 8 >> 3 = 1, which packs to 0x0800 | 0x0020 | 0x0001 = 0x0821.
    for (const auto& [rgb, expected] : {std::pair{std::array<int32_t, 3>{255, 255, 255}, uint16_t{0xFFFF}},
                                        std::pair{std::array<int32_t, 3>{8, 4, 8}, uint16_t{0x0821}},
                                        std::pair{std::array<int32_t, 3>{0, 0, 0}, uint16_t{0}}}) {
        c.clearColour = rgb;
        render::clearBuffers(c, render::kGlColorBufferBit);  // the mask does not matter
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), expected), 400 * 240);
    }
    // Zero is the farthest depth. A tested pixel passes where the stored value is below its own,
    // so a cleared one accepts any z above 0.
    EXPECT_EQ(std::count(c.depthBuffer, c.depthBuffer + 240 * 400, 0u), 240 * 400);
    EXPECT_EQ(std::count(c.depthBuffer + 240 * 400, c.depthBuffer + 241 * 400, 0xABCDu), 400);
    EXPECT_EQ(std::count(c.shadowMask, c.shadowMask + 240 * 400, 0), 240 * 400);
    EXPECT_EQ(std::count(c.shadowMask + 240 * 400, c.shadowMask + 241 * 400, 7), 400);
}

TEST_F(RenderContextTest, WithoutADepthSizeThereIsNoDepthBufferToClear) {
    render::RenderContext& c = ctx();
    // SetUp has already made the buffers with a depth size, so they are released and created again
    // for the changed setting to count.
    render::releaseFrameBuffers(c);
    c.depthBufferConfigured = 0;
    render::createFrameBuffers(c, pixels.data());
    EXPECT_EQ(c.depthBuffer, nullptr);
    // The shadow mask does not depend on the depth size and is still allocated.
    ASSERT_NE(c.shadowMask, nullptr);
    c.clearColour = {255, 255, 255};
    render::clearBuffers(c, 0x4500);
    EXPECT_EQ(pixels[0], 0xFFFF);
}

TEST_F(RenderContextTest, ReleasingTheFrameBuffersKeepsTheSurfacePixelsAndIsSafeTwice) {
    render::RenderContext& c = ctx();
    EXPECT_EQ(render::releaseFrameBuffers(c), 1);
    EXPECT_EQ(c.colourBuffer, nullptr);
    EXPECT_EQ(c.depthBuffer, nullptr);
    EXPECT_EQ(c.shadowMask, nullptr);
    // The pointers are null by now, and the call still reports 1. TearDown releases once more
    // after this.
    EXPECT_EQ(render::releaseFrameBuffers(c), 1);
    pixels[0] = 1;  // still ours, still alive
}

TEST_F(RenderContextTest, AfterItsArraysAreReleasedTheRendererDrawsNothing) {
    render::releaseRenderArrays(ctx());
    EXPECT_EQ(ctx().stages->vertexCache, nullptr);
    EXPECT_EQ(ctx().stages->triangles, nullptr);
    // The reciprocal table goes together with the context's arrays, although it is reached through
    // a global accessor and not through the context.
    EXPECT_EQ(math::reciprocalTable(), nullptr);
    render_testing::Mesh mesh;
    mesh.addTriangle(mesh.addEye(0, 0, -2000), mesh.addEye(10, 0, -2000), mesh.addEye(0, 10, -2000));
    draw(mesh);
    endFrame();
    EXPECT_TRUE(render_testing::drawn().empty());
    render::releaseRenderArrays(ctx());  // the fixture's release after this one frees nothing twice
}

TEST(RenderContextAllocationTest, AContextWithoutItsArraysCannotDrawAndDoesNotFault) {
    // Room for the context itself and nothing after it.
    const size_t room = sizeof(render::ContextWithStages) + base::kArenaAlignment;
    void* block = std::malloc(room);
    ASSERT_NE(block, nullptr);
    render::RenderContext* c = nullptr;
    {
        // Allocations made while this scope is open come from the block. The context takes up the
        // room, so its arrays get none and their pointers stay null.
        base::ArenaScope arena(block, room);
        c = new render::ContextWithStages();
    }
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->stages->vertexCache, nullptr);
    EXPECT_EQ(c->stages->triangles, nullptr);
    // Q15 positions of the eye points (0, 0, -2000), (1, 0, -2000) and (0, 1, -2000), each eye
    // unit being 1024.
    const int32_t positions[9] = {0, 0, -2000 << 10, 1 << 10, 0, -2000 << 10, 0, 1 << 10, -2000 << 10};
    const uint16_t indices[3] = {0, 1, 2};
    render::drawCallPreamble(*c, positions, 0, nullptr, 0);
    render::drawIndexedTriangles(*c, 3, indices);
    render::flushDepthBuckets(*c);
    render::resetDepthBuckets(*c);
    render::clearBuffers(*c, 0x4500);  // no buffers bound: nothing to clear
    {
        // The context lives inside the malloc block, so delete may run its destructor but must not
        // hand the memory back. The block itself is freed once, below.
        base::NoFreeScope noFree;
        delete static_cast<render::ContextWithStages*>(c);
    }
    std::free(block);
}

TEST(RenderContextAllocationTest, NoRoomForTheContextGivesNull) {
    alignas(std::max_align_t) static unsigned char tiny[64];
    render::RenderContext* c = nullptr;
    {
        base::ArenaScope arena(tiny, sizeof tiny);
        // Failure is reported by the null result and leaves nothing behind, so this test has no
        // release calls.
        c = render::createRenderContext();
    }
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(render::renderContext(), nullptr);
    EXPECT_EQ(render::texturePool(), nullptr);  // its record had no room either
}

TEST(RenderProgramTest, TheRendererDrawsIntoTheBackBufferWithTheGamesDefaults) {
    testing_support::resetProgramState();
    ASSERT_TRUE(core::createScreenBuffers());
    ASSERT_TRUE(core::createRenderer());
    core::bindRenderer();
    core::applyRendererDefaults();
    const render::RenderContext* c = render::renderContext();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(core::windowSurface(), nullptr);
    EXPECT_EQ(core::windowSurface()->surfaceKind(), 2);
    EXPECT_EQ(core::windowSurface()->pitch, 800);
    EXPECT_EQ(c->colourBuffer, core::display().backBuffer.data());
    // The defaults differ from a new context's state, which has the depth test off and kGlLess as
    // its function.
    EXPECT_EQ(c->depthTestEnabled, 1);
    EXPECT_EQ(c->depthFunc, render::kGlLequal);
    EXPECT_EQ(c->perspectiveCorrection, 1);
    // Released in the reverse order of creation: the context's colour buffer points into the back
    // buffer, so the renderer goes first.
    core::releaseRenderer();
    core::releaseScreenBuffers();
    EXPECT_EQ(render::renderContext(), nullptr);
    EXPECT_EQ(render::texturePool(), nullptr);
}

TEST(RenderProgramTest, TheProgramMakesTheRendererAndReleasesItAllAtExit) {
    testing_support::DemoDataFolder folder;
    testing_support::resetProgramState();
    folder.useAsProgramFolder();
    // Scheduled before the call because WinMain runs the whole program and returns only at its
    // end; this message is what brings that end about.
    platform::headless::scheduleMessage(3, {platform::MessageType::Destroy, 0, 0, 0});
    EXPECT_EQ(core::WinMain(), 0);
    EXPECT_EQ(render::renderContext(), nullptr);
    EXPECT_EQ(render::texturePool(), nullptr);
    EXPECT_EQ(core::windowSurface(), nullptr);
    EXPECT_EQ(math::reciprocalTable(), nullptr);
}

}  // namespace
