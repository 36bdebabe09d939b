// The blend modes beside the plain one: the shadow darkening and the
// index-alpha blend, both on the spread form of the pixel.

#include "render/internal/raster_routines.h"
#include "render/internal/span_common.h"
#include "render/internal/textured_span.h"
#include "render/internal/triangle_rows.h"

namespace render {
namespace {

using namespace span;

// Each channel times 20/32, rounded down; a pixel is darkened at most once
// between two clears of the buffers, however many shadows cover it.
struct ShadowSpan {
    static bool prepare(const RenderContext& c, SpanSetup& s) { return prepareFrame(c, s) && s.shadowMask != nullptr; }
    static void row(const SpanSetup& s, ptrdiff_t offset, const SpanRecord& r) {
        Run run;
        if (!runBounds(s, r, run)) {
            return;
        }
        uint16_t* pixel = s.colourBuffer + offset + run.x0;
        uint8_t* flag = s.shadowMask + offset + run.x0;
        for (int32_t k = 0; k < run.count; ++k, ++pixel, ++flag) {
            if (*flag == 0) {
                *pixel = fold(((spread(*pixel) * 20) >> 5) & kSpreadMask);
                *flag = 1;
            }
        }
    }
};

// The index byte carries an opacity (the bits of alphaMask) and a colour
// index (the rest); opacity 0 is transparent and full opacity is never
// reached.
struct IndexAlpha {
    // Only index-alpha uploads have a spread palette to blend from.
    static bool takeTexture(const TextureObject* t, SpanSetup& s) {
        if (t == nullptr || t->indices == nullptr || t->spreadPalette == nullptr) {
            return false;
        }
        s.indices = t->indices;
        s.spreadPalette = t->spreadPalette;
        s.alphaMask = t->alphaMask;
        s.colourMask = ~s.alphaMask & 255u;
        s.alphaShift = t->alphaShift;  // 3 or 5, set by the upload
        s.blendShift = 8 - s.alphaShift;
        return true;
    }
    static constexpr bool kEveryTexelShows = false;
    explicit IndexAlpha(const SpanSetup& s)
        : colours(s.spreadPalette),
          alphaMask(s.alphaMask),
          colourMask(s.colourMask),
          alphaShift(s.alphaShift),
          blendShift(s.blendShift) {}
    bool shows(uint32_t index) const { return (index & alphaMask) != 0; }
    void put(uint16_t& pixel, uint32_t index) const {
        const uint32_t alpha = index & alphaMask;
        const uint32_t d = spread(pixel);
        const uint32_t p = colours[index & colourMask];
        pixel = fold((d + (((p - d) * (alpha >> alphaShift)) >> blendShift)) & kSpreadMask);
    }

    const uint32_t* colours;
    uint32_t alphaMask, colourMask, alphaShift, blendShift;
};

template <uint32_t Mapping, uint32_t Depth>
SpanRoutines routines() {
    using Kind = TexturedSpan<Mapping, Depth, IndexAlpha>;
    return {spanRow<Kind>, triangleRows<Kind>};
}

template <uint32_t Mapping>
SpanRoutines indexAlphaByDepth(uint32_t depth) {
    switch (depth) {
        case kDepthNone:
            return routines<Mapping, kDepthNone>();
        case kDepthTest:
            return routines<Mapping, kDepthTest>();
        case kDepthWrite:
            return routines<Mapping, kDepthWrite>();
        case kDepthTestWrite:
            return routines<Mapping, kDepthTestWrite>();
        default:
            return {};
    }
}

}  // namespace

SpanRoutines spanShadow() {
    return {spanRow<ShadowSpan>, triangleRows<ShadowSpan>};
}

SpanRoutines spanIndexAlpha(uint32_t mapping, uint32_t depth) {
    switch (mapping) {
        case kMappingAffine:
            return indexAlphaByDepth<kMappingAffine>(depth);
        case kMappingPerspective:
            return indexAlphaByDepth<kMappingPerspective>(depth);
        default:
            return {};
    }
}

}  // namespace render
