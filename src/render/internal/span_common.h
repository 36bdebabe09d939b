#pragma once
// What every span routine shares: the per-triangle set-up, the run bounds,
// the steps across a run, the texel address and the depth modes. A span
// kind (textured_span.h, span_blend.cpp) is a type with two members:
//   static bool prepare(const RenderContext&, SpanSetup&)   once a triangle
//   static void row(const SpanSetup&, ptrdiff_t offset, const SpanRecord&)
// prepare gathers what every row reads and is false when no row of the
// triangle can draw anything; row draws one run, on the row whose first
// pixel lies `offset` pixels from the frame's. The table routines of
// raster_routines.h are these two put together: SpanRoutine for one row
// (spanRow, textured_span.h), RowsRoutine for every row of a triangle
// (triangleRows, triangle_rows.h).

#include <algorithm>
#include <cstdint>

#include "math/tables.h"
#include "render/internal/raster_state.h"
#include "render/render_context.h"

// The span code is compiled twice: as it stands and, in
// span_normal_wide.cpp, for AVX2 (span_stretch.h's gathered reads), chosen
// at start-up. Each compilation keeps its inline functions under a
// name of its own, so that the linker never hands one of them to the other.
#if defined(__AVX2__)
#define OSTRAVEL_SPAN_LANES lanes8
#else
#define OSTRAVEL_SPAN_LANES lanes4
#endif

namespace render::span::inline OSTRAVEL_SPAN_LANES {

constexpr uint32_t kMappingAffine = 0;
constexpr uint32_t kMappingPerspective = 2;

constexpr uint32_t kDepthNone = 0;
constexpr uint32_t kDepthTest = 1;
constexpr uint32_t kDepthWrite = 2;
constexpr uint32_t kDepthTestWrite = 3;

constexpr uint32_t kSpreadMask = 0x07E0F81Fu;

// The spread form: green in bits 21-26, red in 11-15, blue in 0-4, so one
// multiplication scales all three channels.
inline uint32_t spread(uint16_t c) {
    return (static_cast<uint32_t>(c) * 0x10001u) & kSpreadMask;
}
inline uint16_t fold(uint32_t s) {
    return static_cast<uint16_t>(s | s >> 16);
}

// Where a texel lies, from two 32-bit words that wrap: the column is the
// u word's bits shiftU up, under W - 1, and the row times 2^lw the v word's
// bits shiftV up, under (H - 1) << lw, so one shift and one mask each give
// it, in the same form for every texture size and on four pixels at once.
//
// Affine words are the coordinates themselves (2^32 = one texture): the
// column is u >> (32 - lw) and the row v >> (32 - lh).
// Perspective words are the low 32 bits of u times z times w: the column is
// its bits 30 - lw to 29, the row those of v's from 30 - lh.
struct TexelAddress {
    uint32_t shiftU = 0;
    uint32_t shiftV = 0;
    uint32_t maskU = 0;  // W - 1
    uint32_t maskV = 0;  // (H - 1) << lw

    uint32_t index(uint32_t u, uint32_t v) const {
        // 64-bit shifts: an affine word one texel wide shifts by 32, to 0.
        return static_cast<uint32_t>((uint64_t{u} >> shiftU) & maskU) |
               static_cast<uint32_t>((uint64_t{v} >> shiftV) & maskV);
    }
};

// bounded: texel data lives in the 24 MiB pool, so uploads keep lw + lh at
// or below 24; a texture whose row bits would not fit a word draws nothing.
inline bool addressable(const TextureObject& t) {
    return t.log2Width + t.log2Height <= 30;
}

template <uint32_t Mapping>
TexelAddress texelAddress(const TextureObject& t) {
    const uint32_t top = Mapping == kMappingPerspective ? 30 : 32;
    return {top - t.log2Width, top - t.log2Width - t.log2Height, (1u << t.log2Width) - 1,
            ((1u << t.log2Height) - 1) << t.log2Width};
}

// What every row of one triangle's spans reads, gathered once a triangle.
struct SpanSetup {
    const uint32_t* reciprocal = nullptr;  // the reciprocal table; never null once prepared
    uint16_t* colourBuffer = nullptr;      // a pixel's depth and mask entries lie at its offset from this
    uint32_t* depthBuffer = nullptr;
    uint8_t* shadowMask = nullptr;
    int32_t viewportWidth = 0;
    int32_t frameWidth = 0;
    int32_t runLimit = 0;  // the smaller of the two and the table's last entry: a run ending there needs no cut
    const uint8_t* indices = nullptr;  // the bound texture's
    const uint16_t* palette = nullptr;
    uint32_t paletteEntries = 0;
    const uint32_t* spreadPalette = nullptr;
    uint32_t alphaMask = 0;  // index alpha: the opacity bits of an index, the rest, and the shifts
    uint32_t colourMask = 0;
    uint32_t alphaShift = 0;
    uint32_t blendShift = 0;
    TexelAddress address;
};

// The frame and the table every span kind reads; false without the table.
inline bool prepareFrame(const RenderContext& c, SpanSetup& s) {
    s.reciprocal = math::reciprocalTable();
    s.colourBuffer = c.colourBuffer;
    s.depthBuffer = c.depthBuffer;
    s.shadowMask = c.shadowMask;
    s.viewportWidth = c.viewportWidth;
    s.frameWidth = c.frameWidth;
    s.runLimit = std::min({c.viewportWidth, c.frameWidth, math::kReciprocalEntries - 1});
    return s.reciprocal != nullptr;
}

// The pixels of one row that a span routine touches, with the reciprocal of
// the run's whole length that its steps come from.
struct Run {
    int32_t x0;      // first pixel drawn
    int32_t count;   // pixels drawn from x0
    int32_t skip;    // pixels of the run left of the frame, stepped over
    uint32_t scale;  // (reciprocal of the run's length) >> 15: about 32768 / length
};

// False when the run draws nothing. The run covers xLeft >> 15 up to but not
// including xRight >> 15.
[[gnu::always_inline]] inline bool runBounds(const SpanSetup& c, const SpanRecord& s, Run& run) {
    const int32_t x0 = s.xLeft >> 15;
    const int32_t x1 = s.xRight >> 15;
    const int32_t n = x1 - x0;
    if (n < 1) {
        return false;
    }
    // The run as the set-up makes it: inside the frame and the viewport,
    // and so no longer than the table.
    if (x0 >= 0 && x1 <= c.runLimit) {
        run.scale = c.reciprocal[n] >> 15;
        run.x0 = x0;
        run.count = n;
        run.skip = 0;
        return true;
    }
    // bounded: a run of more pixels than the table holds is stepped as its
    // last entry.
    run.scale = c.reciprocal[std::min(n, math::kReciprocalEntries - 1)] >> 15;
    if (x1 <= 0 || x0 >= c.viewportWidth) {
        return false;
    }
    // bounded: projected corners keep runs inside the frame; a run that is
    // not is cut to it, with its steps still taken over the whole run.
    const int32_t first = std::max(x0, 0);
    const int32_t end = std::min(x1, c.frameWidth);
    if (end <= first) {
        return false;
    }
    run.x0 = first;
    run.count = end - first;
    run.skip = first - x0;
    return true;
}

// The step of a value across a run: the product formed in 64 bits, shifted
// arithmetically, cut to 32 bits.
inline uint32_t step64(int32_t left, int32_t right, uint32_t scale) {
    const int32_t delta = math::wrapSub(right, left);
    return static_cast<uint32_t>(static_cast<int32_t>((static_cast<int64_t>(delta) * scale) >> 15));
}

// kept: the affine depth step is a 32-bit product that wraps when the depth
// changes by 65536 or more a pixel; done unsigned so the wrap is defined.
inline uint32_t stepAffineDepth(int32_t left, int32_t right, uint32_t scale) {
    const uint32_t product = static_cast<uint32_t>(math::wrapSub(right, left)) * scale;
    return static_cast<uint32_t>(static_cast<int32_t>(product) >> 15);
}

// The depth test of modes 1 and 3: kept: a tie never passes.
template <uint32_t Depth>
inline bool depthPasses(const uint32_t* stored, uint32_t z) {
    if constexpr (Depth == kDepthTest || Depth == kDepthTestWrite) {
        return *stored < z;
    } else {
        return true;
    }
}

template <uint32_t Depth>
inline void depthWrite(uint32_t* stored, uint32_t z) {
    if constexpr (Depth == kDepthWrite || Depth == kDepthTestWrite) {
        *stored = z;
    }
}

// One pixel of a run whose depth test has passed: the texel's colour by the
// blend mode, and its depth written where the texel shows.
template <uint32_t Depth, class Blend>
inline void plot(const Blend& blend, uint16_t* pixel, uint32_t* stored, uint32_t z, uint32_t index) {
    if (blend.shows(index)) {
        depthWrite<Depth>(stored, z);
        blend.put(*pixel, index);
    }
}

// The pixels of a run and their depth entries, by the pixel's place k in
// the run.
template <uint32_t Depth>
struct RunPixels {
    uint16_t* pixels;
    uint32_t* depths;  // null in depth mode 0

    RunPixels(const SpanSetup& s, ptrdiff_t offset, const Run& run)
        : pixels(s.colourBuffer + offset + run.x0), depths(nullptr) {
        if constexpr (Depth != kDepthNone) {
            depths = s.depthBuffer + offset + run.x0;
        }
    }
    uint16_t* pixel(int32_t k) const { return pixels + k; }
    uint32_t* depth(int32_t k) const {
        if constexpr (Depth != kDepthNone) {
            return depths + k;
        } else {
            return nullptr;
        }
    }
};

}  // namespace render::span::inline OSTRAVEL_SPAN_LANES
