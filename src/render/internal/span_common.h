#pragma once
// What every span routine shares: the run bounds, the steps across a run,
// the two texel fetches and the depth modes. Each span routine instantiates
// these for one mapping kind, depth mode and colour key, so the per-pixel
// loop tests nothing the raster state already decided.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "math/tables.h"
#include "render/internal/raster_state.h"
#include "render/render_context.h"

namespace render::span {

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
inline bool runBounds(const RenderContext& c, const SpanRecord& s, const uint32_t* reciprocal, Run& run) {
    const int32_t x0 = s.xLeft >> 15;
    const int32_t x1 = s.xRight >> 15;
    const int32_t n = x1 - x0;
    if (n < 1 || x1 <= 0 || x0 >= c.viewportWidth) {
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
    // bounded: a run longer than the table is stepped as its last entry.
    run.scale = reciprocal[std::min(n, math::kReciprocalEntries - 1)] >> 15;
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

// The texels a span may read: null when the texture has none (slot 0, a
// record filed with no texture bound, a 16-bit upload).
inline bool hasIndexedTexels(const TextureObject* t) {
    return t != nullptr && t->indices != nullptr && t->palette != nullptr;
}

// Affine mapping: the coordinate as a 32-bit word in which 2^32 is one
// whole texture, so repeating is the word wrapping by itself.
struct AffineFetch {
    uint32_t u, du, v, dv;
    uint32_t shiftU, shiftV;  // 32 - log2 size: 32 leaves row or column 0
    uint32_t log2Width;
    const uint8_t* indices;

    AffineFetch(const TextureObject& t, const SpanRecord& s, const Run& run)
        : log2Width(t.log2Width), indices(t.indices) {
        const int32_t uL = s.uLeft >> 7, vL = s.vLeft >> 7;
        u = static_cast<uint32_t>(uL) << 24;
        v = static_cast<uint32_t>(vL) << 24;
        du = (static_cast<uint32_t>(math::wrapSub(s.uRight >> 7, uL)) * run.scale) << 9;
        dv = (static_cast<uint32_t>(math::wrapSub(s.vRight >> 7, vL)) * run.scale) << 9;
        shiftU = 32 - t.log2Width;
        shiftV = 32 - t.log2Height;
        const auto skipped = static_cast<uint32_t>(run.skip);
        u += du * skipped;
        v += dv * skipped;
    }
    uint8_t texel() const {
        const auto column = static_cast<uint32_t>(static_cast<uint64_t>(u) >> shiftU);
        const auto row = static_cast<uint32_t>(static_cast<uint64_t>(v) >> shiftV);
        return indices[(row << log2Width) | column];
    }
    void next() {
        u += du;
        v += dv;
    }
};

// Perspective mapping: z, u times z and v times z step linearly across the
// run; each pixel divides by z through the reciprocal table.
struct PerspectiveFetch {
    uint32_t z, dz, uz, duz, vz, dvz;
    uint32_t shiftU, shiftV;  // 30 - log2 size: the product's scale less the texture's
    uint32_t widthMask, heightMask, log2Width;
    const uint8_t* indices;
    const uint32_t* reciprocal;

    PerspectiveFetch(const TextureObject& t, const SpanRecord& s, const Run& run, const uint32_t* table)
        : widthMask(t.widthMask),
          heightMask(t.heightMask),
          log2Width(t.log2Width),
          indices(t.indices),
          reciprocal(table) {
        z = static_cast<uint32_t>(s.zLeft);
        uz = static_cast<uint32_t>(s.uLeft);
        vz = static_cast<uint32_t>(s.vLeft);
        dz = step64(s.zLeft, s.zRight, run.scale);
        duz = step64(s.uLeft, s.uRight, run.scale);
        dvz = step64(s.vLeft, s.vRight, run.scale);
        // Textures never reach 2^30 texels a side, so the shifts stay >= 0.
        shiftU = 30 - std::min(t.log2Width, 30u);
        shiftV = 30 - std::min(t.log2Height, 30u);
        const auto skipped = static_cast<uint32_t>(run.skip);
        z += dz * skipped;
        uz += duz * skipped;
        vz += dvz * skipped;
    }
    uint32_t depth() const { return z; }
    uint8_t texel() const {
        // bounded: z >> 7 stays in the table for corners at or beyond the
        // near plane; nearer ones are held to its last entry.
        const uint32_t k = std::min(z >> 7, static_cast<uint32_t>(math::kReciprocalEntries - 1));
        const int64_t w = reciprocal[k] >> 7;
        // (uz * w) >> 15 is u; (u >> (15 - log2 size)) is the same bits as
        // one shift of the product by 30 - log2 size.
        const auto column = static_cast<uint32_t>((static_cast<int32_t>(uz) * w) >> shiftU) & widthMask;
        const auto row = static_cast<uint32_t>((static_cast<int32_t>(vz) * w) >> shiftV) & heightMask;
        return indices[column | (row << log2Width)];
    }
    void next() {
        z += dz;
        uz += duz;
        vz += dvz;
    }
};

// The depth value of an affine run, stepped with the wrapping 32-bit step.
struct AffineDepth {
    uint32_t z, dz;
    AffineDepth(const SpanRecord& s, const Run& run)
        : z(static_cast<uint32_t>(s.zLeft)), dz(stepAffineDepth(s.zLeft, s.zRight, run.scale)) {
        z += dz * static_cast<uint32_t>(run.skip);
    }
    uint32_t depth() const { return z; }
    void next() { z += dz; }
};

// No depth carried: the affine members of depth mode 0 read no z at all.
struct NoDepth {
    NoDepth(const SpanRecord&, const Run&) {}
    uint32_t depth() const { return 0; }
    void next() {}
};

// The texel fetch and the depth source of one mapping kind and depth mode.
template <uint32_t Mapping, uint32_t Depth>
struct SpanWalk;

template <uint32_t Depth>
struct SpanWalk<kMappingAffine, Depth> {
    AffineFetch fetch;
    std::conditional_t<Depth == kDepthNone, NoDepth, AffineDepth> depthValue;
    SpanWalk(const TextureObject& t, const SpanRecord& s, const Run& run, const uint32_t*)
        : fetch(t, s, run), depthValue(s, run) {}
    uint8_t texel() const { return fetch.texel(); }
    uint32_t depth() const { return depthValue.depth(); }
    void next() {
        fetch.next();
        depthValue.next();
    }
};

template <uint32_t Depth>
struct SpanWalk<kMappingPerspective, Depth> {
    PerspectiveFetch fetch;
    SpanWalk(const TextureObject& t, const SpanRecord& s, const Run& run, const uint32_t* reciprocal)
        : fetch(t, s, run, reciprocal) {}
    uint8_t texel() const { return fetch.texel(); }
    uint32_t depth() const { return fetch.depth(); }
    void next() { fetch.next(); }
};

// Everything a textured span needs before its first pixel; false when it
// draws nothing.
struct SpanTarget {
    Run run;
    uint16_t* pixels;  // the run's first pixel
    uint32_t* depth;   // its depth-buffer entry; null in depth mode 0
};

template <uint32_t Depth>
inline bool spanTarget(const RenderContext& c, uint16_t* row, const SpanRecord& s, const uint32_t* reciprocal,
                       SpanTarget& target) {
    if (reciprocal == nullptr || !runBounds(c, s, reciprocal, target.run)) {
        return false;
    }
    target.pixels = row + target.run.x0;
    target.depth = nullptr;
    if constexpr (Depth != kDepthNone) {
        // A frame with no depth buffer draws none of the depth-mode spans.
        if (c.depthBuffer == nullptr) {
            return false;
        }
        target.depth = c.depthBuffer + (row - c.colourBuffer) + target.run.x0;
    }
    return true;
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

}  // namespace render::span
