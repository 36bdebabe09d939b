#include "render/raster_state.h"

#include "render/render_context.h"

namespace render {

RasterState computeRasterState(const RenderContext& c) {
    uint32_t a = 0, b = 0, p = 0, e = 0;
    if (c.shadowPass) {
        return RasterState{0, static_cast<uint8_t>(SpanBlendMode::Shadow)};
    }
    if (c.texture2DEnabled) {
        // bounded: with no texture bound there is no key and no blend kind
        // to take.
        if (const TextureObject* t = c.boundTexture) {
            p = t->colourKey;
            if (t->blendKind == 2) {
                e = static_cast<uint32_t>(SpanBlendMode::IndexAlpha);
                p = 0;
            }
        }
        a = c.perspectiveCorrection ? 2 : 0;
    }
    const bool testing = c.depthTestEnabled && c.depthFunc != kGlAlways;
    if (testing && c.depthMask == 1) {
        b = 3;
    } else if (!testing && c.depthMask == 1) {
        b = 2;
    } else if (testing && c.depthMask == 0) {
        b = 1;
    }
    return RasterState{static_cast<uint8_t>(a | b << 2 | (p & 1) << 7), static_cast<uint8_t>(e)};
}

void fillRoutineTables(RenderContext& c) {
    // The triangle set-up and span routines take their slots here; an empty
    // slot draws nothing.
    c.triangleRoutines.fill(nullptr);
    c.spanRoutines.fill(nullptr);
}

}  // namespace render
