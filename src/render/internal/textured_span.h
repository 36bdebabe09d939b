#pragma once
// The textured span kinds: a mapping kind's coordinates across a run, made
// into stretches (span_stretch.h), with a depth mode and a blend.

#include <algorithm>
#include <cstdint>

#include "math/tables.h"
#include "render/internal/span_common.h"
#include "render/internal/span_stretch.h"
#include "render/render_context.h"

namespace render::span::inline OSTRAVEL_SPAN_LANES {

// Affine mapping: the 32-bit coordinate, in which 2^32 is one whole
// texture, is the fetch's word (TexelAddress); the whole run is one
// stretch. Depth mode 0 reads no z at all; the others step z by the
// wrapping 32-bit step.
template <uint32_t Depth, class Blend>
inline void affineRun(const SpanSetup& s, ptrdiff_t offset, const SpanRecord& r, const Run& run) {
    uint32_t z = 0, dz = 0;
    if constexpr (Depth != kDepthNone) {
        dz = stepAffineDepth(r.zLeft, r.zRight, run.scale);
        z = static_cast<uint32_t>(r.zLeft) + dz * static_cast<uint32_t>(run.skip);
    }
    // Worked out only for a run with a pixel that passes its depth test.
    const auto words = [&r, &run](int32_t k) {
        const int32_t uL = r.uLeft >> 7, vL = r.vLeft >> 7;
        const uint32_t du = (static_cast<uint32_t>(math::wrapSub(r.uRight >> 7, uL)) * run.scale) << 9;
        const uint32_t dv = (static_cast<uint32_t>(math::wrapSub(r.vRight >> 7, vL)) * run.scale) << 9;
        return TexelStep{static_cast<uint32_t>(uL) << 24, du, static_cast<uint32_t>(vL) << 24, dv}.at(k + run.skip);
    };
    const Blend blend(s);
    drawStretch<Depth, Blend>({blend, s.indices, s.address}, RunPixels<Depth>(s, offset, run), 0, run.count, z, dz,
                              words);
}

// Perspective mapping: z, u times z and v times z step linearly across the
// run; each pixel divides by z through the reciprocal table: w = entry
// (z >> 7) >> 7, and the texel's bits come from the low 32 bits of u times z
// times w. Where z >> 7, the entry, stays the same over a block of pixels,
// so does w, and the products step by the step times w: the same bits, one
// table read for the block, which is a stretch.
constexpr int32_t kBlockPixels = 16;

template <uint32_t Depth, class Blend>
inline void perspectiveRun(const SpanSetup& s, ptrdiff_t offset, const SpanRecord& r, const Run& run) {
    const uint32_t dz = step64(r.zLeft, r.zRight, run.scale);
    const uint32_t duz = step64(r.uLeft, r.uRight, run.scale);
    const uint32_t dvz = step64(r.vLeft, r.vRight, run.scale);
    auto z = static_cast<uint32_t>(r.zLeft);
    auto uz = static_cast<uint32_t>(r.uLeft);
    auto vz = static_cast<uint32_t>(r.vLeft);
    if (run.skip != 0) {
        const auto skipped = static_cast<uint32_t>(run.skip);
        z += dz * skipped;
        uz += duz * skipped;
        vz += dvz * skipped;
    }
    const Blend blend(s);
    const TexelAddress& a = s.address;
    const TexelSource<Blend> texels{blend, s.indices, a};
    const uint32_t* const reciprocal = s.reciprocal;
    // bounded: z >> 7 stays in the table for corners at or beyond the near
    // plane; nearer ones are held to its last entry.
    const auto w = [reciprocal](uint32_t depth) {
        return reciprocal[std::min(depth >> 7, static_cast<uint32_t>(math::kReciprocalEntries - 1))] >> 7;
    };
    const RunPixels<Depth> p(s, offset, run);
    const int32_t count = run.count;
    // The whole run as one block first: on ground seen level, z hardly
    // changes along a row.
    for (int32_t first = 0, length = count; first < count; first += length, length = kBlockPixels) {
        const int32_t end = std::min(count, first + length);
        const auto n = static_cast<uint32_t>(end - first);
        // z of the block's last pixel, unwrapped: when it shares the first
        // pixel's entry, every z between does, and none of them wrapped.
        const int64_t last = int64_t{z} + int64_t{static_cast<int32_t>(dz)} * (n - 1);
        if (int64_t{z >> 7} == last >> 7) {
            const uint32_t wk = w(z);
            const TexelStep block{uz * wk, duz * wk, vz * wk, dvz * wk};
            drawStretch<Depth, Blend>(texels, p, first, end, z, dz,
                                      [&block, first](int32_t k) { return block.at(k - first); });
            z += dz * n;
            uz += duz * n;
            vz += dvz * n;
            continue;
        }
        for (int32_t k = first; k < end; ++k, z += dz, uz += duz, vz += dvz) {
            if (depthPasses<Depth>(p.depth(k), z)) {
                const uint32_t wk = w(z);
                plot<Depth>(blend, p.pixel(k), p.depth(k), z, s.indices[a.index(uz * wk, vz * wk)]);
            }
        }
    }
}

// A textured span kind: one mapping kind, depth mode and blend (with its
// colour key). Blend has
//   static bool takeTexture(const TextureObject*, SpanSetup&)  false: no texels to draw from
//   static constexpr bool kEveryTexelShows                     shows() is always true
//   explicit Blend(const SpanSetup&)                           what its pixels read, copied
//   bool shows(uint32_t index) const                           false: the texel leaves pixel and depth alone
//   void put(uint16_t& pixel, uint32_t index) const
template <uint32_t Mapping, uint32_t Depth, class Blend>
struct TexturedSpan {
    static bool prepare(const RenderContext& c, SpanSetup& s) {
        const TextureObject* t = c.boundTexture;
        if (!prepareFrame(c, s) || !Blend::takeTexture(t, s) || !addressable(*t)) {
            return false;
        }
        s.address = texelAddress<Mapping>(*t);
        // A frame with no depth buffer draws none of the depth-mode spans.
        return Depth == kDepthNone || s.depthBuffer != nullptr;
    }
    static void row(const SpanSetup& s, ptrdiff_t offset, const SpanRecord& r) {
        Run run;
        if (!runBounds(s, r, run)) {
            return;
        }
        if constexpr (Mapping == kMappingAffine) {
            affineRun<Depth, Blend>(s, offset, r, run);
        } else {
            perspectiveRun<Depth, Blend>(s, offset, r, run);
        }
    }
};

// The table's routine for one row: the kind prepared for it alone.
template <class Kind>
void spanRow(RenderContext& c, uint16_t* row, const SpanRecord& s) {
    SpanSetup setup;
    if (Kind::prepare(c, setup)) {
        Kind::row(setup, row - setup.colourBuffer, s);
    }
}

}  // namespace render::span::inline OSTRAVEL_SPAN_LANES
