// Blend mode 0: the texel's palette colour replaces the pixel. One routine
// for every mapping kind, depth mode and colour key.

#include "render/internal/raster_routines.h"
#include "render/internal/span_common.h"
#include "render/internal/textured_span.h"
#include "render/internal/triangle_rows.h"

namespace render {
namespace {

using namespace span;

template <bool Keyed>
struct PaletteColour {
    // Slot 0 and textures without indexed texels draw nothing.
    static bool takeTexture(const TextureObject* t, SpanSetup& s) {
        if (t == nullptr || t->indices == nullptr || t->palette == nullptr) {
            return false;
        }
        s.indices = t->indices;
        s.palette = t->palette;
        return true;
    }
    static constexpr bool kEveryTexelShows = !Keyed;
    explicit PaletteColour(const SpanSetup& s) : palette(s.palette) {}
    // Index 0 of a keyed texture leaves pixel and depth alone.
    bool shows(uint32_t index) const { return !Keyed || index != 0; }
    void put(uint16_t& pixel, uint32_t index) const { pixel = palette[index]; }

    const uint16_t* palette;
};

template <uint32_t Mapping, uint32_t Depth>
SpanRoutines keyedOrNot(uint32_t colourKey) {
    using Keyed = TexturedSpan<Mapping, Depth, PaletteColour<true>>;
    using Plain = TexturedSpan<Mapping, Depth, PaletteColour<false>>;
    if (colourKey) {
        return {spanRow<Keyed>, triangleRows<Keyed>};
    }
    return {spanRow<Plain>, triangleRows<Plain>};
}

template <uint32_t Mapping>
SpanRoutines byDepth(uint32_t depth, uint32_t colourKey) {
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
            return {};
    }
}

}  // namespace

SpanRoutines spanNormal(uint32_t mapping, uint32_t depth, uint32_t colourKey) {
    switch (mapping) {
        case kMappingAffine:
            return byDepth<kMappingAffine>(depth, colourKey);
        case kMappingPerspective:
            return byDepth<kMappingPerspective>(depth, colourKey);
        default:
            return {};
    }
}

}  // namespace render
