// The vertex transform compiled for AVX2 (the build gives this file -mavx2):
// the three rows in the lanes of one register, then the four plane products
// in another. _mm256_mul_epi32 makes the same signed 64-bit products as the
// plain form; a logical shift by 15 leaves the same low 32 bits as its
// arithmetic one, and the sums wrap in those 32 bits either way. Reached only
// through vertexTransformRoutine, once the processor is known to have AVX2.

#include <immintrin.h>

#include "render/internal/vertex_transform.h"

namespace render {

void transformVertexWide(const VertexTransform& t, const uint8_t* position, TransformedVertex& v) {
    int32_t p[3];
    readPosition(position, p);
    const __m256i* rows = reinterpret_cast<const __m256i*>(t.rows);
    __m256i sum = _mm256_srli_epi64(_mm256_mul_epi32(_mm256_load_si256(rows), _mm256_set1_epi32(p[0])), 15);
    sum = _mm256_add_epi64(
        sum, _mm256_srli_epi64(_mm256_mul_epi32(_mm256_load_si256(rows + 1), _mm256_set1_epi32(p[1])), 15));
    sum = _mm256_add_epi64(
        sum, _mm256_srli_epi64(_mm256_mul_epi32(_mm256_load_si256(rows + 2), _mm256_set1_epi32(p[2])), 15));
    sum = _mm256_add_epi64(sum, _mm256_load_si256(rows + 3));
    // The low halves of the lanes: eye x, y, z and a zero, in eye units.
    const __m128i eye = _mm_srai_epi32(
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(sum, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0))), 10);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&v.eyeX), eye);
    v.eyeZ = _mm_extract_epi32(eye, 2);
    v.outcode = nearFarBit(t, v.eyeZ);

    // A, B, C, D = the plane normals times eye y, z, x, z.
    const __m256i factors = _mm256_cvtepi32_epi64(_mm_shuffle_epi32(eye, _MM_SHUFFLE(2, 0, 2, 1)));
    const __m256i products =
        _mm256_srli_epi64(_mm256_mul_epi32(factors, _mm256_load_si256(reinterpret_cast<const __m256i*>(t.planes))), 15);
    const __m128i abcd =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(products, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
    // B + A, B - A, C + D, D - C: a lane not below 0 sets its side bit, in
    // the order of the bits (bottom, top, left, right).
    const __m128i first = _mm_shuffle_epi32(abcd, _MM_SHUFFLE(3, 2, 1, 1));
    const __m128i second =
        _mm_sign_epi32(_mm_shuffle_epi32(abcd, _MM_SHUFFLE(2, 3, 0, 0)), _mm_setr_epi32(1, -1, 1, -1));
    const int negative = _mm_movemask_ps(_mm_castsi128_ps(_mm_add_epi32(first, second)));
    v.sideBits = static_cast<uint8_t>(~negative & 15);
}

}  // namespace render
