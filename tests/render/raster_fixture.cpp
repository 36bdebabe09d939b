/*
 * Draws single triangles and spans for tests by calling the routines in the tables directly.
 * Set-up fills those tables; a test then makes a texture, picks a state, and each draw binds the
 * texture by name, looks up the routine by the state's index and calls it. The frame can be filled
 * beforehand and scanned afterwards for pixels that changed.
 */
#include "render/raster_fixture.h"

#include <algorithm>

#include "render/internal/stages.h"
#include "render/texture.h"

namespace render_testing {

void RasterFixture::SetUp() {
    RenderFixture::SetUp();
    render::fillRoutineTables(ctx());
}

uint32_t RasterFixture::makeTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices,
                                    const std::vector<uint16_t>& palette, uint32_t kind) {
    uint32_t name = 0;
    render::genTextures(ctx(), 1, &name);
    render::bindTexture(ctx(), render::kGlTexture2D, name);
    // The upload gets pointers into this stored copy, as the caller's vector may be a temporary. A
    // deque's push_back leaves references to earlier elements valid, so older palettes stay put as
    // more textures are made.
    palettes_.push_back(palette);
    std::vector<uint16_t>& colours = palettes_.back();
    render::uploadTexturePaletted(*ctx().boundTexture, kind, width, height, indices.data(), colours.data(),
                                  colours.data(), static_cast<uint32_t>(colours.size()));
    return name;
}

void RasterFixture::drawTriangle(const ScreenTriangle& corners, render::RasterState state, uint32_t textureName) {
    lastRecord = render::TriangleRecord{};
    for (int32_t k = 0; k < 3; ++k) {
        render::TransformedVertex& v = vertices_[k];
        v = render::TransformedVertex{};
        v.screenX = static_cast<int16_t>(corners[k].x);
        v.screenY = static_cast<int16_t>(corners[k].y);
        v.invDepth = corners[k].invDepth;
        v.depth = 1;
        // The record points into vertices_, so the next drawTriangle overwrites the corners that
        // an earlier copy of lastRecord refers to.
        lastRecord.vertex[k] = &v;
        lastRecord.uv[k] = {corners[k].u, corners[k].v};
    }
    lastRecord.textureName = static_cast<uint16_t>(textureName);
    lastRecord.rasterState = state;
    ctx().boundTexture = &render::textureSlot(ctx(), textureName);
    const render::TriangleRoutine routine = ctx().stages->triangleRoutines[render::triangleRoutineIndex(state)];
    // A failed assertion returns from this helper only; the calling test goes on with nothing
    // drawn.
    ASSERT_NE(routine, nullptr);
    routine(ctx(), lastRecord);
}

void RasterFixture::drawSpan(int32_t y, const render::SpanRecord& span, render::RasterState state,
                             uint32_t textureName) {
    ctx().boundTexture = &render::textureSlot(ctx(), textureName);
    const render::SpanRoutine routine = ctx().stages->spanRoutines[render::spanRoutineIndex(state)];
    ASSERT_NE(routine, nullptr);
    // Row y starts y frame widths in: at a width of 400, row 2 starts at pixel 800.
    routine(ctx(), ctx().colourBuffer + static_cast<ptrdiff_t>(y) * ctx().frameWidth, span);
}

void RasterFixture::fillFrame(uint16_t colour) {
    std::fill(pixels.begin(), pixels.end(), colour);
}

std::vector<std::array<int32_t, 2>> RasterFixture::pixelsNot(uint16_t background) const {
    std::vector<std::array<int32_t, 2>> found;
    for (int32_t y = 0; y < 240; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            if (pixels[static_cast<size_t>(y) * 400 + x] != background) {
                found.push_back({x, y});
            }
        }
    }
    return found;
}

}  // namespace render_testing
