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
    uint32_t u, du, v, dv;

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

// A value of four pixels, j = 0 to 3 at x + j * dx, moved on four at a
// time; all of it wraps.
class Lanes {
public:
    Lanes(uint32_t x, uint32_t dx)
        : x_(_mm_setr_epi32(lane(x, dx, 0), lane(x, dx, 1), lane(x, dx, 2), lane(x, dx, 3))),
          dx_(_mm_set1_epi32(lane(0, dx, 4))) {}
    __m128i values() const { return x_; }
    void next() { x_ = _mm_add_epi32(x_, dx_); }

private:
    static int32_t lane(uint32_t x, uint32_t dx, uint32_t j) { return static_cast<int32_t>(x + j * dx); }

    __m128i x_, dx_;
};

// The depth test of four pixels: bit j set when pixel j passes against
// stored[j] (stored < z, unsigned; kept: a tie never passes). Both sides
// are moved by 2^31 so that a signed compare orders them as unsigned.
inline uint32_t passing(__m128i z, const uint32_t* stored) {
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i s = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored)), bias);
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(_mm_xor_si128(z, bias), s))));
}

// The texel offsets of four pixels from their words, as TexelAddress::index
// forms them.
class TexelOffsets {
public:
    explicit TexelOffsets(const TexelAddress& a)
        : shiftU_(_mm_cvtsi32_si128(static_cast<int32_t>(a.shiftU))),
          shiftV_(_mm_cvtsi32_si128(static_cast<int32_t>(a.shiftV))),
          maskU_(_mm_set1_epi32(static_cast<int32_t>(a.maskU))),
          maskV_(_mm_set1_epi32(static_cast<int32_t>(a.maskV))) {}
    // A shift by 32 or more leaves 0, as the plain form's 64-bit shift.
    __m128i of(__m128i u, __m128i v) const {
        return _mm_or_si128(_mm_and_si128(_mm_srl_epi32(u, shiftU_), maskU_),
                            _mm_and_si128(_mm_srl_epi32(v, shiftV_), maskV_));
    }

private:
    __m128i shiftU_, shiftV_, maskU_, maskV_;
};

// Pixels k to end - 1 of a run, pixel k at s, four at a time.
template <uint32_t Depth, class Blend>
inline void drawStretch(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end,
                        const StretchStart& s) {
    constexpr bool kTests = Depth == kDepthTest || Depth == kDepthTestWrite;
    constexpr bool kWrites = Depth == kDepthWrite || Depth == kDepthTestWrite;
    const int32_t fours = (end - k) >> 2;
    if (fours != 0) {
        Lanes z(s.z, s.dz), u(s.u, s.du), v(s.v, s.dv);
        const TexelOffsets offsets(t.address);
        uint16_t* pixel = p.pixel(k);
        uint32_t* stored = p.depth(k);
        for (int32_t n = fours; n != 0; --n, pixel += 4, stored = Depth != kDepthNone ? stored + 4 : nullptr) {
            const uint32_t pass = kTests ? passing(z.values(), stored) : 15u;
            if (pass != 0) {
                alignas(16) uint32_t offset[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(offset), offsets.of(u.values(), v.values()));
                if (pass == 15 && Blend::kEveryTexelShows) {
                    for (int32_t j = 0; j < 4; ++j) {
                        t.blend.put(pixel[j], t.indices[offset[j]]);
                    }
                    if constexpr (kWrites) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), z.values());
                    }
                } else {
                    alignas(16) uint32_t depth[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(depth), z.values());
                    for (int32_t j = 0; j < 4; ++j) {
                        if ((pass >> j) & 1u) {
                            plot<Depth>(t.blend, pixel + j, kWrites ? stored + j : nullptr, depth[j],
                                        t.indices[offset[j]]);
                        }
                    }
                }
            }
            z.next();
            u.next();
            v.next();
        }
        k += 4 * fours;
    }
    drawStretchPlain<Depth, Blend>(t, p, k, end, s.at(4 * fours));
}

#else

template <uint32_t Depth, class Blend>
inline void drawStretch(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end,
                        const StretchStart& s) {
    drawStretchPlain<Depth, Blend>(t, p, k, end, s);
}

#endif

}  // namespace render::span
