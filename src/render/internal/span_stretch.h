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

// z and the two texel words of four pixels, pixel j at the stretch's
// values plus j steps, moved on four pixels at a time; all of it wraps.
class StretchLanes {
public:
    explicit StretchLanes(const StretchStart& s) {
        // Pixels 0 to 3 with z, u and v side by side, then turned so that
        // each value has its four pixels side by side.
        const __m128i step = _mm_setr_epi32(word(s.dz), word(s.du), word(s.dv), 0);
        const __m128i p0 = _mm_setr_epi32(word(s.z), word(s.u), word(s.v), 0);
        const __m128i p1 = _mm_add_epi32(p0, step);
        const __m128i p2 = _mm_add_epi32(p1, step);
        const __m128i p3 = _mm_add_epi32(p2, step);
        const __m128i zu01 = _mm_unpacklo_epi32(p0, p1), zu23 = _mm_unpacklo_epi32(p2, p3);
        z_ = _mm_unpacklo_epi64(zu01, zu23);
        u_ = _mm_unpackhi_epi64(zu01, zu23);
        v_ = _mm_unpacklo_epi64(_mm_unpackhi_epi32(p0, p1), _mm_unpackhi_epi32(p2, p3));
        const __m128i four = _mm_slli_epi32(step, 2);
        dz_ = _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 0, 0, 0));
        du_ = _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 1, 1, 1));
        dv_ = _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 2, 2));
    }
    __m128i z() const { return z_; }
    __m128i u() const { return u_; }
    __m128i v() const { return v_; }
    void next() {
        z_ = _mm_add_epi32(z_, dz_);
        u_ = _mm_add_epi32(u_, du_);
        v_ = _mm_add_epi32(v_, dv_);
    }

private:
    static int32_t word(uint32_t x) { return static_cast<int32_t>(x); }

    __m128i z_, u_, v_, dz_, du_, dv_;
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
    const int32_t n = end - k;
    if (n < 4) {
        drawStretchPlain<Depth, Blend>(t, p, k, end, s);
        return;
    }
    StretchLanes lanes(s);
    const TexelOffsets offsets(t.address);
    uint16_t* pixel = p.pixel(k);
    uint32_t* stored = p.depth(k);
    // Bit j of `within`: pixel j of the four belongs to the stretch. The
    // last four may hold fewer; their depth test still reads four entries,
    // which the depth buffer has room for past the frame's last pixel.
    for (int32_t left = n; left > 0; left -= 4, pixel += 4, stored = Depth != kDepthNone ? stored + 4 : nullptr) {
        const uint32_t within = left >= 4 ? 15u : (1u << left) - 1;
        const uint32_t pass = kTests ? passing(lanes.z(), stored) & within : within;
        if (pass != 0) {
            alignas(16) uint32_t offset[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(offset), offsets.of(lanes.u(), lanes.v()));
            if (pass == 15 && Blend::kEveryTexelShows) {
                for (int32_t j = 0; j < 4; ++j) {
                    t.blend.put(pixel[j], t.indices[offset[j]]);
                }
                if constexpr (kWrites) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), lanes.z());
                }
            } else {
                alignas(16) uint32_t depth[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(depth), lanes.z());
                for (int32_t j = 0; j < 4; ++j) {
                    if ((pass >> j) & 1u) {
                        plot<Depth>(t.blend, pixel + j, kWrites ? stored + j : nullptr, depth[j], t.indices[offset[j]]);
                    }
                }
            }
        }
        lanes.next();
    }
}

#else

template <uint32_t Depth, class Blend>
inline void drawStretch(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end,
                        const StretchStart& s) {
    drawStretchPlain<Depth, Blend>(t, p, k, end, s);
}

#endif

}  // namespace render::span
