#pragma once
// A render context bound to a 400 by 240 frame with the 3D frame's
// projection, whose triangle routines record what reaches them.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "render/internal/stages.h"
#include "render/render_context.h"
#include "render/render_surface.h"

namespace render_testing {

// One corner as a triangle routine saw it.
struct Corner {
    int32_t eyeX, eyeY, eyeZ;
    int32_t screenX, screenY;
    int32_t depth;
    int32_t u, v;
    bool operator==(const Corner&) const = default;
};

struct DrawnTriangle {
    const render::TriangleRecord* record;  // a filed record, or a clip piece
    std::array<Corner, 3> corners;
    uint16_t textureName;
    render::RasterState rasterState;
    const render::TextureObject* boundTexture;
};

// What reached the triangle routines since the fixture was set up.
std::vector<DrawnTriangle>& drawn();
void recordTriangle(render::RenderContext& context, render::TriangleRecord& record);

// Q15 position of a point given in eye units (eye = Q15 >> 10).
constexpr int32_t eyeToQ15(int32_t eye) {
    return eye * 1024;
}

// A triangle list in client arrays: positions (x, y, z) Q15, texture
// coordinates (u, v) Q15.
struct Mesh {
    std::vector<int32_t> positions;
    std::vector<int32_t> texCoords;
    std::vector<uint16_t> indices;

    // A vertex at eye-unit coordinates (under the identity modelview).
    uint16_t addEye(int32_t x, int32_t y, int32_t z, int32_t u = 0, int32_t v = 0);
    void addTriangle(uint16_t a, uint16_t b, uint16_t c);
};

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    render::RenderContext& ctx() { return *context_; }
    // The preamble and the draw call of a whole mesh.
    void draw(const Mesh& mesh);
    // Draws and empties the buckets, as the end of a frame does.
    void endFrame();

    std::vector<uint16_t> pixels;

private:
    render::RenderContext* context_ = nullptr;
    render::WindowSurface* surface_ = nullptr;
};

}  // namespace render_testing
