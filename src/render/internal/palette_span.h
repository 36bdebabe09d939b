#pragma once
// Blend mode 0: the texel's palette colour replaces the pixel. Every mapping
// kind, depth mode and colour key, as span_normal.cpp compiles it and, for
// AVX2, span_normal_wide.cpp.

#include <cstdint>

#include "render/internal/raster_routines.h"
#include "render/internal/span_common.h"
#include "render/internal/textured_span.h"
#include "render/internal/triangle_rows.h"

namespace render::span::inline OSTRAVEL_SPAN_LANES {

template <bool Keyed>
struct PaletteColour {
    // Slot 0 and textures without indexed texels draw nothing.
    static bool takeTexture(const TextureObject* t, SpanSetup& s) {
        if (t == nullptr || t->indices == nullptr || t->palette == nullptr) {
            return false;
        }
        s.indices = t->indices;
        s.palette = t->palette;
        s.paletteEntries = t->paletteEntries;
        return true;
    }
    static constexpr bool kEveryTexelShows = !Keyed;
    // The colour is the palette's entry of the index alone, for the groups
    // of span_stretch.h that gather four entries at once.
    static constexpr bool kPaletteLookup = true;
    static constexpr bool kKeyed = Keyed;
    explicit PaletteColour(const SpanSetup& s) : palette(s.palette), paletteEntries(s.paletteEntries) {}
    // Index 0 of a keyed texture leaves pixel and depth alone.
    bool shows(uint32_t index) const { return !Keyed || index != 0; }
    void put(uint16_t& pixel, uint32_t index) const { pixel = palette[index]; }

    const uint16_t* palette;
    uint32_t paletteEntries;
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

inline SpanRoutines paletteSpans(uint32_t mapping, uint32_t depth, uint32_t colourKey) {
    switch (mapping) {
        case kMappingAffine:
            return byDepth<kMappingAffine>(depth, colourKey);
        case kMappingPerspective:
            return byDepth<kMappingPerspective>(depth, colourKey);
        default:
            return {};
    }
}

}  // namespace render::span::inline OSTRAVEL_SPAN_LANES
