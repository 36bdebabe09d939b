/*
 * Gives tests a working render context whose triangle routines are replaced by one that records,
 * so they can check what reaches the rasterizer without looking at pixels. draw() hands a mesh's
 * arrays to the vertex stage and endFrame() flushes the depth buckets. Triangles that arrive are
 * appended to one process-wide list, which SetUp empties for the next test.
 */
#include "render/render_fixture.h"

#include "render/internal/stages.h"
#include "render/matrices.h"
#include "render/texture_pool.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "support/app_fixture.h"

namespace render_testing {

std::vector<DrawnTriangle>& drawn() {
    static std::vector<DrawnTriangle> triangles;
    return triangles;
}

void recordTriangle(render::RenderContext& context, render::TriangleRecord& record) {
    DrawnTriangle t{&record, {}, record.textureName, record.rasterState, context.boundTexture};
    for (int32_t k = 0; k < 3; ++k) {
        // Corner values are copied, so an entry keeps its numbers even if the vertex changes
        // later; the record and texture stay mere pointers.
        const render::TransformedVertex& v = *record.vertex[k];
        t.corners[k] = Corner{v.eyeX, v.eyeY, v.eyeZ, v.screenX, v.screenY, v.depth, record.uv[k][0], record.uv[k][1]};
    }
    drawn().push_back(t);
}

uint16_t Mesh::addEye(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v) {
    // Taken before the insertion: with 6 numbers stored, the new vertex is number 2.
    const auto index = static_cast<uint16_t>(positions.size() / 3);
    positions.insert(positions.end(), {eyeToQ15(x), eyeToQ15(y), eyeToQ15(z)});
    texCoords.insert(texCoords.end(), {u, v});
    return index;
}

void Mesh::addTriangle(uint16_t a, uint16_t b, uint16_t c) {
    indices.insert(indices.end(), {a, b, c});
}

void RenderFixture::SetUp() {
    testing_support::resetProgramState();
    drawn().clear();
    ASSERT_TRUE(scene::createEngine3D());
    context_ = render::createRenderContext();
    ASSERT_NE(context_, nullptr);
    // Sized before data() is passed on; resizing the vector later could leave the surface pointing
    // at freed storage.
    pixels.assign(400 * 240, 0);
    surface_ = new render::WindowSurface(pixels.data(), 400, 240);
    render::initRenderSurface(*context_, *surface_, 400, 240);
    render::setViewport(*context_, 0, 0, 400, 240);
    render::setPerspective(*context_, math::floatToQ15(50.0f), 1024, 640000);
    // Every slot is filled, so a triangle is recorded whatever raster state selects its routine.
    context_->stages->triangleRoutines.fill(recordTriangle);
}

void RenderFixture::TearDown() {
    delete surface_;
    render::releaseRenderArrays(*context_);
    render::releaseFrameBuffers(*context_);
    render::releaseTexturePool();
    render::destroyRenderContext(context_);
    scene::destroyEngine3D();
}

void RenderFixture::draw(const Mesh& mesh) {
    render::drawCallPreamble(*context_, mesh.positions.data(), 0, mesh.texCoords.data(), 0);
    render::drawIndexedTriangles(*context_, static_cast<uint32_t>(mesh.indices.size()), mesh.indices.data());
}

void RenderFixture::endFrame() {
    render::flushDepthBuckets(*context_);
    render::resetDepthBuckets(*context_);
}

}  // namespace render_testing
