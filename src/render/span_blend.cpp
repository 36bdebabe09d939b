// The blend modes beside the plain one: the shadow darkening and the
// index-alpha blend, both on the spread form of the pixel.

#include "math/tables.h"
#include "render/internal/raster_routines.h"
#include "render/internal/span_common.h"

namespace render {
namespace {

using namespace span;

// Each channel times 20/32, rounded down; a pixel is darkened at most once
// between two clears of the buffers, however many shadows cover it.
void spanShadowRun(RenderContext& c, uint16_t* row, const SpanRecord& s) {
    const uint32_t* reciprocal = math::reciprocalTable();
    Run run;
    if (c.shadowMask == nullptr || reciprocal == nullptr || !runBounds(c, s, reciprocal, run)) {
        return;
    }
    uint16_t* pixel = row + run.x0;
    uint8_t* flag = c.shadowMask + (row - c.colourBuffer) + run.x0;
    for (int32_t k = 0; k < run.count; ++k, ++pixel, ++flag) {
        if (*flag == 0) {
            *pixel = fold(((spread(*pixel) * 20) >> 5) & kSpreadMask);
            *flag = 1;
        }
    }
}

// The index byte carries an opacity (the bits of alphaMask) and a colour
// index (the rest); opacity 0 is transparent and full opacity is never
// reached.
template <uint32_t Mapping, uint32_t Depth>
void spanIndexAlphaRun(RenderContext& c, uint16_t* row, const SpanRecord& s) {
    const TextureObject* t = c.boundTexture;
    // Only index-alpha uploads have a spread palette to blend from.
    if (t == nullptr || t->indices == nullptr || t->spreadPalette == nullptr) {
        return;
    }
    const uint32_t* reciprocal = math::reciprocalTable();
    SpanTarget target;
    if (!spanTarget<Depth>(c, row, s, reciprocal, target)) {
        return;
    }
    SpanWalk<Mapping, Depth> walk(*t, s, target.run, reciprocal);
    const uint32_t* colours = t->spreadPalette;
    const uint32_t alphaMask = t->alphaMask;
    const uint32_t colourMask = ~alphaMask & 255u;
    const uint32_t alphaShift = t->alphaShift;  // 3 or 5, set by the upload
    const uint32_t blendShift = 8 - alphaShift;
    uint16_t* pixel = target.pixels;
    uint32_t* stored = target.depth;
    for (int32_t k = 0; k < target.run.count; ++k) {
        const uint32_t z = walk.depth();
        if (depthPasses<Depth>(stored, z)) {
            const uint32_t index = walk.texel();
            const uint32_t alpha = index & alphaMask;
            if (alpha != 0) {
                depthWrite<Depth>(stored, z);
                const uint32_t d = spread(*pixel);
                const uint32_t p = colours[index & colourMask];
                *pixel = fold((d + (((p - d) * (alpha >> alphaShift)) >> blendShift)) & kSpreadMask);
            }
        }
        walk.next();
        ++pixel;
        if constexpr (Depth != kDepthNone) {
            ++stored;
        }
    }
}

template <uint32_t Mapping>
SpanRoutine indexAlphaByDepth(uint32_t depth) {
    switch (depth) {
        case kDepthNone:
            return spanIndexAlphaRun<Mapping, kDepthNone>;
        case kDepthTest:
            return spanIndexAlphaRun<Mapping, kDepthTest>;
        case kDepthWrite:
            return spanIndexAlphaRun<Mapping, kDepthWrite>;
        case kDepthTestWrite:
            return spanIndexAlphaRun<Mapping, kDepthTestWrite>;
        default:
            return nullptr;
    }
}

}  // namespace

SpanRoutine spanShadow() {
    return spanShadowRun;
}

SpanRoutine spanIndexAlpha(uint32_t mapping, uint32_t depth) {
    switch (mapping) {
        case kMappingAffine:
            return indexAlphaByDepth<kMappingAffine>(depth);
        case kMappingPerspective:
            return indexAlphaByDepth<kMappingPerspective>(depth);
        default:
            return nullptr;
    }
}

}  // namespace render
