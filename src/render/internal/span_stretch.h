#pragma once
// A stretch: pixels of one run whose z and texel words (TexelAddress) step
// linearly, a whole affine run or a perspective block on one reciprocal
// entry. drawStretchPlain draws it one pixel after another. With SSE2,
// drawStretch takes four pixels at a time: their depth tests in one compare
// (a four that all fail costs nothing more) and their texel offsets in a
// few instructions; the last pixels, fewer than four, go one at a time.
// Both give the same pixels and depths: the four-pixel form is the plain one
// done four at a time, and the tests hold one against the other.

#include <cstdint>

#include "render/internal/span_common.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render::span {

// A stretch's first pixel: its z and texel words and their steps a pixel,
// all of which wrap, so the values of pixel k are the first ones plus k
// steps.
struct StretchStart {
    uint32_t z, dz;
    uint64_t u, du, v, dv;

    StretchStart at(int32_t k) const {
        const auto n = static_cast<uint32_t>(k);
        return {z + n * dz, dz, u + n * du, du, v + n * dv, dv};
    }
    void next() {
        z += dz;
        u += du;
        v += dv;
    }
};

// What a stretch reads besides its pixels.
template <class Blend>
struct TexelSource {
    const Blend& blend;
    const uint8_t* indices;
    const TexelAddress& address;

    uint32_t index(const StretchStart& s) const { return indices[address.index(s.u, s.v)]; }
};

// Pixels k to end - 1 of a run, pixel k at s, one after another.
template <uint32_t Depth, class Blend>
inline void drawStretchPlain(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end,
                             StretchStart s) {
    for (; k < end; ++k, s.next()) {
        if (depthPasses<Depth>(p.depth(k), s.z)) {
            plot<Depth>(t.blend, p.pixel(k), p.depth(k), s.z, t.index(s));
        }
    }
}

#if defined(__SSE2__)

// The z of four pixels, j = 0 to 3 at z + j * dz, moved on four at a time.
// They are kept moved by 2^31, so that a signed compare orders them as
// unsigned values.
class DepthLanes {
public:
    DepthLanes(uint32_t z, uint32_t dz)
        : bias_(_mm_set1_epi32(INT32_MIN)),
          z_(_mm_add_epi32(_mm_setr_epi32(lane(z, dz, 0), lane(z, dz, 1), lane(z, dz, 2), lane(z, dz, 3)), bias_)),
          dz_(_mm_set1_epi32(lane(0, dz, 4))) {}
    // Bit j set when pixel j passes the depth test against stored[j]
    // (stored < z; kept: a tie never passes).
    uint32_t passing(const uint32_t* stored) const {
        const __m128i s = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored)), bias_);
        return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(z_, s))));
    }
    __m128i z() const { return _mm_xor_si128(z_, bias_); }
    void next() { z_ = _mm_add_epi32(z_, dz_); }

private:
    static int32_t lane(uint32_t z, uint32_t dz, uint32_t j) { return static_cast<int32_t>(z + j * dz); }

    __m128i bias_, z_, dz_;
};

// The texel words of four pixels, two to a register, set at a pixel and
// moved on four at a time; offsets() forms the four texel offsets as
// TexelAddress::index does.
class TexelLanes {
public:
    TexelLanes(const TexelAddress& a, const StretchStart& s)
        : columnMask_(_mm_set1_epi64x(static_cast<int64_t>(a.columnMask))),
          rowMask_(_mm_set1_epi64x(static_cast<int64_t>(a.rowMask))) {
        set(s);
    }
    void set(const StretchStart& s) {
        u01_ = pair(s.u, s.du, 0);
        u23_ = pair(s.u, s.du, 2);
        v01_ = pair(s.v, s.dv, 0);
        v23_ = pair(s.v, s.dv, 2);
        du_ = _mm_set1_epi64x(static_cast<int64_t>(4 * s.du));
        dv_ = _mm_set1_epi64x(static_cast<int64_t>(4 * s.dv));
    }
    __m128i offsets() const {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(offsets(u01_, v01_)),
                                               _mm_castsi128_ps(offsets(u23_, v23_)), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    void next() {
        u01_ = _mm_add_epi64(u01_, du_);
        u23_ = _mm_add_epi64(u23_, du_);
        v01_ = _mm_add_epi64(v01_, dv_);
        v23_ = _mm_add_epi64(v23_, dv_);
    }

private:
    // The words of pixels j and j + 1.
    static __m128i pair(uint64_t w, uint64_t dw, uint64_t j) {
        return _mm_set_epi64x(static_cast<int64_t>(w + (j + 1) * dw), static_cast<int64_t>(w + j * dw));
    }
    __m128i offsets(__m128i u, __m128i v) const {
        return _mm_or_si128(_mm_and_si128(_mm_srli_epi64(u, 32), columnMask_),
                            _mm_and_si128(_mm_srli_epi64(v, 32), rowMask_));
    }

    __m128i columnMask_, rowMask_;
    __m128i u01_, u23_, v01_, v23_, du_, dv_;
};

// Pixels k to end - 1 of a run, pixel k at s, four at a time.
template <uint32_t Depth, class Blend>
inline void drawStretch(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end,
                        const StretchStart& s) {
    constexpr bool kTests = Depth == kDepthTest || Depth == kDepthTestWrite;
    constexpr bool kWrites = Depth == kDepthWrite || Depth == kDepthTestWrite;
    StretchStart at = s;  // the values of pixel atK, where the texel lanes stand
    int32_t atK = k;
    if (int32_t fours = (end - k) >> 2; fours != 0) {
        DepthLanes depth(s.z, s.dz);
        TexelLanes texels(t.address, s);
        for (; fours != 0; --fours, k += 4, depth.next()) {
            const uint32_t pass = kTests ? depth.passing(p.depth(k)) : 15u;
            if (pass == 0) {
                continue;
            }
            if (atK != k) {
                at = at.at(k - atK);
                atK = k;
                texels.set(at);
            }
            alignas(16) uint32_t offset[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(offset), texels.offsets());
            texels.next();
            atK = k + 4;
            at = at.at(4);
            if (pass == 15 && Blend::kEveryTexelShows) {
                for (int32_t j = 0; j < 4; ++j) {
                    t.blend.put(*p.pixel(k + j), t.indices[offset[j]]);
                }
                if constexpr (kWrites) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(p.depth(k)), depth.z());
                }
                continue;
            }
            alignas(16) uint32_t z[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(z), depth.z());
            for (int32_t j = 0; j < 4; ++j) {
                if ((pass >> j) & 1u) {
                    plot<Depth>(t.blend, p.pixel(k + j), p.depth(k + j), z[j], t.indices[offset[j]]);
                }
            }
        }
    }
    drawStretchPlain<Depth, Blend>(t, p, k, end, at.at(k - atK));
}

#else

template <uint32_t Depth, class Blend>
inline void drawStretch(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end,
                        const StretchStart& s) {
    drawStretchPlain<Depth, Blend>(t, p, k, end, s);
}

#endif

}  // namespace render::span
