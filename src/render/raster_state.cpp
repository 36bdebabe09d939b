/*
 * Packs the context's drawing state into a two-byte RasterState and files the triangle and span
 * routines under those same states. Both halves must agree on the layout: mapping in bits 0 and 1,
 * depth mode in bits 2 and 3, colour key in bit 7, blend mode in the second byte. A state that the
 * filling loops do not reach keeps a null routine.
 */
#include "render/internal/raster_state.h"

#include "render/internal/raster_routines.h"
#include "render/internal/stages.h"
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
                // Index alpha is filed with bit 7 clear only, so a key left set here would name a
                // state without its own entry.
                p = 0;
            }
        }
        a = c.perspectiveCorrection ? 2 : 0;
    }
    // A test that always passes counts as no test, so with depthMask 1 it gives mode 2, which
    // writes z without comparing.
    const bool testing = c.depthTestEnabled && c.depthFunc != kGlAlways;
    if (testing && c.depthMask == 1) {
        b = 3;
    } else if (!testing && c.depthMask == 1) {
        b = 2;
    } else if (testing && c.depthMask == 0) {
        b = 1;
    }
    // Perspective with test, write and an odd colourKey gives 2 | 3 << 2 | 1 << 7 = 142.
    return RasterState{static_cast<uint8_t>(a | b << 2 | (p & 1) << 7), static_cast<uint8_t>(e)};
}

void fillRoutineTables(RenderContext& c) {
    RenderStages& st = *c.stages;
    st.triangleRoutines.fill(nullptr);
    st.spanRoutines.fill(nullptr);
    st.rowsRoutines.fill(nullptr);
    const auto put = [&st](const RasterState& state, const SpanRoutines& routines) {
        st.spanRoutines[spanRoutineIndex(state)] = routines.span;
        st.rowsRoutines[spanRoutineIndex(state)] = routines.rows;
    };
    constexpr uint8_t kAffine = 0, kPerspective = 2;
    const bool wide = wideSpansAvailable();
    for (uint8_t depth = 0; depth < 4; ++depth) {
        const RasterState affine{static_cast<uint8_t>(kAffine | depth << 2), 0};
        const RasterState perspective{static_cast<uint8_t>(kPerspective | depth << 2), 0};
        // Depth modes 1 to 3 share a triangle routine; the span routines tell them apart.
        st.triangleRoutines[triangleRoutineIndex(affine)] = depth == 0 ? fillTriangleAffine : fillTriangleAffineDepth;
        st.triangleRoutines[triangleRoutineIndex(perspective)] =
            depth == 0 ? fillTrianglePerspective : fillTrianglePerspectiveDepth;
        for (const uint8_t mapping : {kAffine, kPerspective}) {
            for (uint8_t key = 0; key < 2; ++key) {
                const RasterState normal{static_cast<uint8_t>(mapping | depth << 2 | key << 7), 0};
                put(normal, spanNormal(mapping, depth, key, wide));
            }
            const RasterState indexAlpha{static_cast<uint8_t>(mapping | depth << 2),
                                         static_cast<uint8_t>(SpanBlendMode::IndexAlpha)};
            put(indexAlpha, spanIndexAlpha(mapping, depth));
        }
    }
    // The shadow pass draws affine, with no depth and no key.
    put(RasterState{0, static_cast<uint8_t>(SpanBlendMode::Shadow)}, spanShadow());
}

}  // namespace render
