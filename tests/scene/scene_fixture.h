#pragma once
// The program's engine over a render context bound to a 400 by 240 frame,
// reset as the program entry resets it; the triangle routines record what
// reaches them.

#include <gtest/gtest.h>

#include <vector>

#include "render/render_context.h"
#include "render/render_surface.h"
#include "scene/engine3d.h"

namespace scene_testing {

// What reached the triangle routines since the fixture was set up: the
// corners' projected positions.
struct DrawnCorner {
    int32_t screenX, screenY;
    int32_t u, v;
    uint16_t texture = 0;  // the renderer name the triangle was drawn with
    uint8_t cullMode = 0;  // 1: back faces culled
};
std::vector<std::array<DrawnCorner, 3>>& drawnTriangles();

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    scene::Engine3D& engine() { return *scene::engine3D(); }
    render::RenderContext& ctx() { return *context_; }

    std::vector<uint16_t> pixels;

private:
    render::RenderContext* context_ = nullptr;
    render::WindowSurface* surface_ = nullptr;
};

}  // namespace scene_testing
