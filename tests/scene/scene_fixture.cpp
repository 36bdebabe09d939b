/*
 * Builds the render context, the frame and the 3D engine anew for each test, and fills the
 * triangle routines with a recorder, so that tests examine projected corners instead of pixels.
 */
#include "scene/scene_fixture.h"

#include "render/internal/stages.h"
#include "render/texture_pool.h"
#include "support/app_fixture.h"

namespace scene_testing {
namespace {

void recordTriangle(render::RenderContext&, render::TriangleRecord& record) {
    std::array<DrawnCorner, 3> corners;
    for (int32_t k = 0; k < 3; ++k) {
        const render::TransformedVertex& v = *record.vertex[k];
        corners[k] = {v.screenX, v.screenY, record.uv[k][0], record.uv[k][1], record.textureName, record.cullMode};
    }
    drawnTriangles().push_back(corners);
}

}  // namespace

std::vector<std::array<DrawnCorner, 3>>& drawnTriangles() {
    // The list outlives each fixture, so SetUp has to clear it.
    static std::vector<std::array<DrawnCorner, 3>> triangles;
    return triangles;
}

void SceneFixture::SetUp() {
    testing_support::resetProgramState();
    drawnTriangles().clear();
    context_ = render::createRenderContext();
    ASSERT_NE(context_, nullptr);
    pixels.assign(400 * 240, 0);
    surface_ = new render::WindowSurface(pixels.data(), 400, 240);
    render::initRenderSurface(*context_, *surface_, 400, 240);
    // Every slot is filled, so a triangle is recorded whichever routine it would take.
    context_->stages->triangleRoutines.fill(recordTriangle);
    ASSERT_TRUE(scene::createEngine3D());
    ASSERT_EQ(scene::engine3D()->resetEngine3D(), 0);
}

void SceneFixture::TearDown() {
    // The engine goes first and the context last, because the release calls between still need it.
    scene::destroyEngine3D();
    delete surface_;
    render::releaseRenderArrays(*context_);
    render::releaseFrameBuffers(*context_);
    render::releaseTexturePool();
    render::destroyRenderContext(context_);
}

}  // namespace scene_testing
