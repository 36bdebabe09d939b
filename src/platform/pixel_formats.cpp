/*
 * Widens RGB565 pixels to opaque 32-bit words with integer multiplies and shifts in place of
 * divisions. The entry point picks the widest path the processor has; the sixteen-pixel path
 * passes its remainder to the eight-pixel one, and a scalar loop finishes the last few. All three
 * must compute the same values, or a pixel's colour would depend on its place in the run.
 */
#include "platform/internal/pixel_formats.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

// c * 255 / 31 rounded down is (c * 1053) >> 7 for c from 0 to 31, a
// product that fits 16 bits; green's g / 24 is (g * 2731) >> 16 for g to 63.
uint32_t expandPixel(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    // Red 16 gives 16848 >> 7 = 131 and green 32 gives 128 + 1 = 129. Full green, 63, gives 252 +
    // 2 = 254, so white 0xFFFF becomes 0xFFFFFEFF.
    const uint32_t r8 = (r * 1053) >> 7, g8 = (g << 2) + ((g * 2731) >> 16), b8 = (b * 1053) >> 7;
    return 0xFF000000u | r8 << 16 | g8 << 8 | b8;
}

#if defined(__SSE2__)

// Eight pixels a step, each channel in its own 16-bit lanes.
int32_t expandEights(const uint16_t* src, uint32_t* dst, int32_t count) {
    const __m128i times1053 = _mm_set1_epi16(1053);
    const __m128i times2731 = _mm_set1_epi16(static_cast<int16_t>(2731));
    const __m128i green = _mm_set1_epi16(63), blue = _mm_set1_epi16(31);
    const __m128i opaque = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // The low half of the product is enough: 31 * 1053 = 32643 fits the lane.
        const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(p, 11), times1053), 7);
        const __m128i g6 = _mm_and_si128(_mm_srli_epi16(p, 5), green);
        // mulhi keeps the upper 16 bits of the unsigned product, which is the shift by 16.
        const __m128i g = _mm_add_epi16(_mm_slli_epi16(g6, 2), _mm_mulhi_epu16(g6, times2731));
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(p, blue), times1053), 7);
        const __m128i low = _mm_or_si128(_mm_slli_epi16(g, 8), b);  // green and blue
        const __m128i high = _mm_or_si128(r, opaque);               // 0xFF and red
        // x86 is little-endian, so the word from low comes first in memory and forms the lower
        // half of each pixel.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(low, high));
    }
    return i;
}

// Sixteen at a time with AVX2, on processors that have it. Its interleaves
// work within each 128-bit half, so the halves are put back in order.
[[gnu::target("avx2")]] int32_t expandSixteens(const uint16_t* src, uint32_t* dst, int32_t count) {
    const __m256i times1053 = _mm256_set1_epi16(1053);
    const __m256i times2731 = _mm256_set1_epi16(static_cast<int16_t>(2731));
    const __m256i green = _mm256_set1_epi16(63), blue = _mm256_set1_epi16(31);
    const __m256i opaque = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i r = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 11), times1053), 7);
        const __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(p, 5), green);
        const __m256i g = _mm256_add_epi16(_mm256_slli_epi16(g6, 2), _mm256_mulhi_epu16(g6, times2731));
        const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, blue), times1053), 7);
        const __m256i low = _mm256_or_si256(_mm256_slli_epi16(g, 8), b);
        const __m256i high = _mm256_or_si256(r, opaque);
        // first holds pixels 0-3 and 8-11, second 4-7 and 12-15; selector 0x20 joins their lower
        // halves, 0x31 their upper ones.
        const __m256i first = _mm256_unpacklo_epi16(low, high), second = _mm256_unpackhi_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_permute2x128_si256(first, second, 0x31));
    }
    // With 30 pixels, 16 are done here and 8 there, so 24 is returned and 6 remain.
    return i + expandEights(src + i, dst + i, count - i);
}

#endif

}  // namespace

void expand565To8888(const uint16_t* src, uint32_t* dst, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Checked once, on the first call; running the AVX2 code on a processor without it would be an
    // illegal instruction.
    static const bool wide = __builtin_cpu_supports("avx2");
    i = wide ? expandSixteens(src, dst, count) : expandEights(src, dst, count);
#endif
    for (; i < count; ++i) {
        dst[i] = expandPixel(src[i]);
    }
}

}  // namespace platform
