// Blend mode 0: the texel's palette colour replaces the pixel. One routine
// for every mapping kind, depth mode and colour key.

#include "math/tables.h"
#include "render/internal/raster_routines.h"
#include "render/internal/span_common.h"

namespace render {
namespace {

using namespace span;

template <uint32_t Mapping, uint32_t Depth, bool Keyed>
void spanNormalRun(RenderContext& c, uint16_t* row, const SpanRecord& s) {
    const TextureObject* t = c.boundTexture;
    // Slot 0 and textures without indexed texels draw nothing.
    if (!hasIndexedTexels(t)) {
        return;
    }
    const uint32_t* reciprocal = math::reciprocalTable();
    SpanTarget target;
    if (!spanTarget<Depth>(c, row, s, reciprocal, target)) {
        return;
    }
    SpanWalk<Mapping, Depth> walk(*t, s, target.run, reciprocal);
    const uint16_t* palette = t->palette;
    uint16_t* pixel = target.pixels;
    uint32_t* stored = target.depth;
    for (int32_t k = 0; k < target.run.count; ++k) {
        const uint32_t z = walk.depth();
        if (depthPasses<Depth>(stored, z)) {
            const uint8_t index = walk.texel();
            // Index 0 of a keyed texture leaves pixel and depth alone.
            if (!Keyed || index != 0) {
                depthWrite<Depth>(stored, z);
                *pixel = palette[index];
            }
        }
        walk.next();
        ++pixel;
        if constexpr (Depth != kDepthNone) {
            ++stored;
        }
    }
}

template <uint32_t Mapping, uint32_t Depth>
SpanRoutine keyedOrNot(uint32_t colourKey) {
    return colourKey ? spanNormalRun<Mapping, Depth, true> : spanNormalRun<Mapping, Depth, false>;
}

template <uint32_t Mapping>
SpanRoutine byDepth(uint32_t depth, uint32_t colourKey) {
    switch (depth) {
        case kDepthNone:
            return keyedOrNot<Mapping, kDepthNone>(colourKey);
        case kDepthTest:
            return keyedOrNot<Mapping, kDepthTest>(colourKey);
        case kDepthWrite:
            return keyedOrNot<Mapping, kDepthWrite>(colourKey);
        case kDepthTestWrite:
            return keyedOrNot<Mapping, kDepthTestWrite>(colourKey);
        default:
            return nullptr;
    }
}

}  // namespace

SpanRoutine spanNormal(uint32_t mapping, uint32_t depth, uint32_t colourKey) {
    switch (mapping) {
        case kMappingAffine:
            return byDepth<kMappingAffine>(depth, colourKey);
        case kMappingPerspective:
            return byDepth<kMappingPerspective>(depth, colourKey);
        default:
            return nullptr;
    }
}

}  // namespace render
