// The renderer's front end: transforming, culling and filing a frame's
// triangles, then walking the buckets, with triangle routines that draw
// nothing, so that only the vertex stage and the clipper are timed.

#include <benchmark/benchmark.h>

#include <vector>

#include "render/internal/stages.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/render_surface.h"
#include "render/texture_pool.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"

namespace {

void countTriangle(render::RenderContext&, render::TriangleRecord& record) {
    benchmark::DoNotOptimize(record.vertex[0]);
}

// A grid of quads receding from the eye: rows nearer than the near plane
// are clipped, rows past the far one dropped.
struct Grid {
    std::vector<int32_t> positions;
    std::vector<int32_t> texCoords;
    std::vector<uint16_t> indices;

    Grid(int32_t columns, int32_t rows, int32_t nearZ, int32_t step) {
        for (int32_t r = 0; r <= rows; ++r) {
            for (int32_t c = 0; c <= columns; ++c) {
                const int32_t z = -(nearZ + r * step);
                positions.insert(positions.end(), {(c - columns / 2) * 40 * 1024, -200 * 1024, z * 1024});
                texCoords.insert(texCoords.end(), {c * 32768, r * 32768});
            }
        }
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                const auto i = static_cast<uint16_t>(r * (columns + 1) + c);
                const auto below = static_cast<uint16_t>(i + columns + 1);
                indices.insert(indices.end(), {i, static_cast<uint16_t>(i + 1), below, static_cast<uint16_t>(i + 1),
                                               static_cast<uint16_t>(below + 1), below});
            }
        }
    }
};

void BM_VertexStageFrame(benchmark::State& state) {
    scene::createEngine3D();
    render::RenderContext* c = render::createRenderContext();
    std::vector<uint16_t> pixels(400 * 240);
    render::WindowSurface surface(pixels.data(), 400, 240);
    render::initRenderSurface(*c, surface, 400, 240);
    render::setViewport(*c, 0, 0, 400, 240);
    render::setPerspective(*c, math::floatToQ15(50.0f), 1024, 640000);
    c->depthTestEnabled = 1;
    c->cullEnabled = 1;
    c->stages->triangleRoutines.fill(countTriangle);
    const Grid grid(40, 60, 900, 120);  // 4800 triangles
    for (auto _ : state) {
        for (int32_t call = 0; call < 4; ++call) {
            render::drawCallPreamble(*c, grid.positions.data(), 0, grid.texCoords.data(), 0);
            render::drawIndexedTriangles(*c, static_cast<uint32_t>(grid.indices.size()), grid.indices.data());
        }
        render::flushDepthBuckets(*c);
        render::resetDepthBuckets(*c);
    }
    state.SetItemsProcessed(state.iterations() * 4 * static_cast<int64_t>(grid.indices.size() / 3));
    render::releaseFrameBuffers(*c);
    render::releaseTexturePool();
    render::destroyRenderContext(c);
    scene::destroyEngine3D();
}
BENCHMARK(BM_VertexStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
