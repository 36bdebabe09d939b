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

#if defined(__AVX2__)
#include <immintrin.h>

#include <bit>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render::span::inline OSTRAVEL_SPAN_LANES {

// The texel words of one pixel and their steps a pixel, all of which wrap,
// so the words of the pixel m further on are these plus m steps.
struct TexelStep {
    uint32_t u, du, v, dv;

    TexelStep at(int32_t m) const {
        const auto n = static_cast<uint32_t>(m);
        return {u + n * du, du, v + n * dv, dv};
    }
    void next() {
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

    uint32_t index(const TexelStep& s) const { return indices[address.index(s.u, s.v)]; }
};

// A stretch: pixels k to end - 1 of a run, z of pixel k and its step, and
// `words`, called as words(j) for the texel words of pixel j of the run.
// The words are asked for only once a pixel has passed its depth test: a
// stretch hidden whole costs its depth tests alone.

// Pixels k to end - 1 one after another.
template <uint32_t Depth, class Blend, class Words>
inline void drawStretchPlain(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end, uint32_t z,
                             uint32_t dz, const Words& words) {
    for (; k < end && !depthPasses<Depth>(p.depth(k), z); ++k) {
        z += dz;
    }
    if (k == end) {
        return;
    }
    for (TexelStep s = words(k); k < end; ++k, z += dz, s.next()) {
        if (depthPasses<Depth>(p.depth(k), z)) {
            plot<Depth>(t.blend, p.pixel(k), p.depth(k), z, t.index(s));
        }
    }
}

#if defined(__SSE2__)

// A value of four pixels side by side, pixel j at the first value plus j
// steps, moved on four pixels at a time; it wraps.
class FourLanes {
public:
    // The lanes' 0, 1, 2 and 3 steps as the step masked into lanes 1 and 3
    // plus twice the step masked into lanes 2 and 3: adds and masks in the
    // vector, where four scalar sums would each have to be moved in.
    FourLanes(uint32_t first, uint32_t step) {
        const __m128i once = _mm_set1_epi32(word(step));
        const __m128i twice = _mm_add_epi32(once, once);
        const __m128i steps = _mm_add_epi32(_mm_and_si128(once, _mm_setr_epi32(0, -1, 0, -1)),
                                            _mm_and_si128(twice, _mm_setr_epi32(0, 0, -1, -1)));
        value_ = _mm_add_epi32(_mm_set1_epi32(word(first)), steps);
        step_ = _mm_add_epi32(twice, twice);
    }
    __m128i value() const { return value_; }
    void next() { value_ = _mm_add_epi32(value_, step_); }

private:
    static int32_t word(uint32_t x) { return static_cast<int32_t>(x); }

    __m128i value_, step_;
};

// The depth test of four pixels: bit j set when pixel j passes against
// stored[j] (stored < z, unsigned; kept: a tie never passes). Both sides
// are moved by 2^31 so that a signed compare orders them as unsigned; z
// comes moved already (adding to a moved value moves the sum).
inline uint32_t passing(__m128i movedZ, const uint32_t* stored) {
    const __m128i s =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored)), _mm_set1_epi32(INT32_MIN));
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(movedZ, s))));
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

#if defined(__AVX2__)
// The four-pixel form of a palette colour with the reads gathered: the four
// index bytes in one read, their colours in another, the colours put in one
// store where all four show.
// bounded: an index is read as the four bytes from its own, which the
// texture region has room for past its last texel (texture_pool.h). A
// colour is read as the two entries from its own where the next entry lies
// inside the palette; the last entry, and any index past it, are read one
// by one as the plain form reads them.
template <uint32_t Depth, class Blend>
[[gnu::always_inline]] inline void drawFourGathered(const TexelSource<Blend>& t, const TexelOffsets& offsets,
                                                    uint16_t* pixel, uint32_t* stored, uint32_t pass, __m128i z,
                                                    __m128i u, __m128i v, bool whole) {
    const __m128i index = _mm_and_si128(
        _mm_i32gather_epi32(reinterpret_cast<const int*>(t.indices), offsets.of(u, v), 1), _mm_set1_epi32(0xFF));
    if constexpr (Blend::kKeyed) {
        pass &= ~static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(index, _mm_setzero_si128()))));
        if (pass == 0) {
            return;
        }
    }
    const __m128i paired = _mm_cmplt_epi32(index, _mm_set1_epi32(static_cast<int32_t>(t.blend.paletteEntries) - 1));
    __m128i colour =
        _mm_mask_i32gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int*>(t.blend.palette), index, paired, 2);
    const uint32_t alone = pass & ~static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(paired)));
    if (alone != 0) {
        alignas(16) uint32_t lanes[4], colours[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), index);
        _mm_store_si128(reinterpret_cast<__m128i*>(colours), colour);
        for (uint32_t bits = alone; bits != 0; bits &= bits - 1) {
            const int32_t j = std::countr_zero(bits);
            colours[j] = t.blend.palette[lanes[j]];
        }
        colour = _mm_load_si128(reinterpret_cast<const __m128i*>(colours));
    }
    const __m128i halves = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i packed = _mm_shuffle_epi8(colour, halves);
    if (pass == 15) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel), packed);
        if (stored != nullptr) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), z);
        }
        return;
    }
    const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i draw = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int32_t>(pass)), bit), bit);
    if (stored != nullptr) {
        _mm_maskstore_epi32(reinterpret_cast<int*>(stored), draw, z);
    }
    if (whole) {
        // Pixels of the stretch that do not show are written back as they
        // were.
        auto* four = reinterpret_cast<__m128i*>(pixel);
        _mm_storel_epi64(four, _mm_blendv_epi8(_mm_loadl_epi64(four), packed, _mm_shuffle_epi8(draw, halves)));
        return;
    }
    alignas(16) uint16_t colours[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(colours), packed);
    for (uint32_t bits = pass; bits != 0; bits &= bits - 1) {
        const int32_t j = std::countr_zero(bits);
        pixel[j] = colours[j];
    }
}
#endif

// Four pixels of a stretch whose depth tests give `pass` (bit j: pixel j
// passed), with their z (null `stored` where the depth mode writes none)
// and texel words.
template <uint32_t Depth, class Blend>
inline void drawFour(const TexelSource<Blend>& t, const TexelOffsets& offsets, uint16_t* pixel, uint32_t* stored,
                     uint32_t pass, __m128i z, __m128i u, __m128i v, bool whole) {
#if defined(__AVX2__)
    if constexpr (requires { Blend::kPaletteLookup; }) {
        drawFourGathered<Depth, Blend>(t, offsets, pixel, stored, pass, z, u, v, whole);
        return;
    }
#endif
    alignas(16) uint32_t offset[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(offset), offsets.of(u, v));
    if (pass == 15 && Blend::kEveryTexelShows) {
        for (int32_t j = 0; j < 4; ++j) {
            t.blend.put(pixel[j], t.indices[offset[j]]);
        }
        if (stored != nullptr) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), z);
        }
        return;
    }
    alignas(16) uint32_t depth[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(depth), z);
    for (int32_t j = 0; j < 4; ++j) {
        if ((pass >> j) & 1u) {
            plot<Depth>(t.blend, pixel + j, stored != nullptr ? stored + j : nullptr, depth[j], t.indices[offset[j]]);
        }
    }
}

// Pixels k to end - 1 four at a time: depth tests alone until one of four
// passes, then the texel words of those four on. The last four may hold
// fewer pixels of the stretch; their depth test still reads four entries,
// which the depth buffer has room for past the frame's last pixel.
template <uint32_t Depth, class Blend, class Words>
inline void drawStretch(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end, uint32_t z,
                        uint32_t dz, const Words& words) {
    constexpr bool kTests = Depth == kDepthTest || Depth == kDepthTestWrite;
    constexpr bool kWrites = Depth == kDepthWrite || Depth == kDepthTestWrite;
    const int32_t n = end - k;
    if (n < 4) {
        drawStretchPlain<Depth, Blend>(t, p, k, end, z, dz, words);
        return;
    }
    uint16_t* const pixel = p.pixel(k);
    uint32_t* const stored = p.depth(k);
    const ptrdiff_t whole = n & ~3;                 // pixels in fours of four
    const uint32_t lastFour = (1u << (n & 3)) - 1;  // bit j: pixel j of the four past them is in the stretch
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    FourLanes movedZ(z ^ 0x80000000u, dz);
    ptrdiff_t q = 0;  // the four at hand begins at pixel q of the stretch
    uint32_t pass = 15;
    if constexpr (kTests) {
        while ((pass = passing(movedZ.value(), stored + q)) == 0) {
            q += 4;
            movedZ.next();
            if (q == whole) {
                pass = lastFour == 0 ? 0 : passing(movedZ.value(), stored + q) & lastFour;
                if (pass == 0) {
                    return;
                }
                break;
            }
        }
    }
    const TexelStep first = words(k + static_cast<int32_t>(q));
    FourLanes u(first.u, first.du), v(first.v, first.dv);
    const TexelOffsets offsets(t.address);
    while (q < whole) {
        if (pass != 0) {
            drawFour<Depth, Blend>(t, offsets, pixel + q, kWrites ? stored + q : nullptr, pass,
                                   _mm_xor_si128(movedZ.value(), bias), u.value(), v.value(), true);
        }
        q += 4;
        movedZ.next();
        u.next();
        v.next();
        pass = kTests && q < whole ? passing(movedZ.value(), stored + q) : 15;
    }
    if (q < n) {
        pass = kTests ? passing(movedZ.value(), stored + q) & lastFour : lastFour;
        if (pass != 0) {
            drawFour<Depth, Blend>(t, offsets, pixel + q, kWrites ? stored + q : nullptr, pass,
                                   _mm_xor_si128(movedZ.value(), bias), u.value(), v.value(), false);
        }
    }
}

#else

template <uint32_t Depth, class Blend, class Words>
inline void drawStretch(const TexelSource<Blend>& t, const RunPixels<Depth>& p, int32_t k, int32_t end, uint32_t z,
                        uint32_t dz, const Words& words) {
    drawStretchPlain<Depth, Blend>(t, p, k, end, z, dz, words);
}

#endif

}  // namespace render::span::inline OSTRAVEL_SPAN_LANES
