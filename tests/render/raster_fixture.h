#pragma once
// Screen-space triangles drawn straight through the routine tables, over the
// render fixture's 400 by 240 frame, with textures made by the real upload.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "render/internal/stages.h"
#include "render/render_context.h"
#include "render/render_fixture.h"

namespace render_testing {

// One projected corner: whole pixels, reciprocal depth, texture coordinates.
struct ScreenCorner {
    int32_t x, y;
    int32_t invDepth;
    int32_t u, v;  // Q15
};
using ScreenTriangle = std::array<ScreenCorner, 3>;

// The reciprocal depth that the projection gives a corner at an eye depth.
constexpr int32_t invDepthAt(uint32_t eyeDepth) {
    return static_cast<int32_t>(0xFFFFFFFFu / eyeDepth) >> 2;
}

constexpr render::RasterState rasterState(uint32_t mapping, uint32_t depth, uint32_t key = 0, uint32_t blend = 0) {
    return {static_cast<uint8_t>(mapping | depth << 2 | key << 7), static_cast<uint8_t>(blend)};
}

class RasterFixture : public RenderFixture {
protected:
    void SetUp() override;

    // A paletted texture uploaded into a new name (kinds of texture.h); the
    // palette lives as long as the fixture.
    uint32_t makeTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices,
                         const std::vector<uint16_t>& palette, uint32_t kind = render::kGlUnsignedShort565);
    // Draws one triangle with the routine its state selects, as a flush does
    // for a record of that texture name.
    void drawTriangle(const ScreenTriangle& corners, render::RasterState state, uint32_t textureName);
    // Calls the span routine of a state for one row, as a set-up does.
    void drawSpan(int32_t y, const render::SpanRecord& span, render::RasterState state, uint32_t textureName);

    void fillFrame(uint16_t colour);
    uint16_t& pixelAt(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * 400 + x]; }
    uint32_t& depthAt(int32_t x, int32_t y) { return ctx().depthBuffer[static_cast<size_t>(y) * 400 + x]; }
    // The pixels that differ from `background`, as (x, y) pairs in row order.
    std::vector<std::array<int32_t, 2>> pixelsNot(uint16_t background) const;

    render::TriangleRecord lastRecord{};  // the record of the last drawTriangle, after the set-up

private:
    std::deque<std::vector<uint16_t>> palettes_;
    std::array<render::TransformedVertex, 3> vertices_{};
};

}  // namespace render_testing
