#pragma once
// A cache vertex's transform through the modelview top: its eye position,
// its near/far bit and the side bits it would gain, in one pass. Two forms,
// the plain one and one with AVX2 (chosen once at start-up), give the same
// bits: the same 64-bit products, shifts and 32-bit wrapping sums.

#include <cstdint>
#include <cstring>

#include "math/fixed_q15.h"
#include "render/internal/stages.h"

namespace render {

// What a draw call fixes for all its vertices, in the lanes the AVX2 form
// loads: rows[c] holds column c of the matrix (rows x, y, z and a zero
// lane), rows[3] the translation; sign extended to 64 bits, since the
// products need them.
struct VertexTransform {
    alignas(32) int64_t rows[4][4];
    alignas(32) int64_t planes[4];  // yPlaneNormalY, yPlaneNormalZ, xPlaneNormalX, xPlaneNormalZ
    int32_t nearDepth, farDepth;
};

// Writes eyeX, eyeY, eyeZ, the near/far outcode and sideBits of v from the
// position bytes (3 Q15 values, as the caller's array aligns them).
using TransformRoutine = void (*)(const VertexTransform& t, const uint8_t* position, TransformedVertex& v);

void transformVertexPlain(const VertexTransform& t, const uint8_t* position, TransformedVertex& v);
// eyeX, eyeY and sideBits alone, against the eyeZ that v already holds.
void transformVertexXY(const VertexTransform& t, const uint8_t* position, TransformedVertex& v);
void transformVertexWide(const VertexTransform& t, const uint8_t* position, TransformedVertex& v);
// With `wide` and a processor that has AVX2, the AVX2 form; else the plain one.
TransformRoutine vertexTransformRoutine(bool wide);

}  // namespace render

// The helpers both forms share. The AVX2 compilation includes this header
// too; each keeps them under a name of its own, so that the linker never
// hands the plain form one compiled for AVX2.
#if defined(__AVX2__)
#define OSTRAVEL_VERTEX_FORM avx2
#else
#define OSTRAVEL_VERTEX_FORM plain
#endif

namespace render::inline OSTRAVEL_VERTEX_FORM {

inline void readPosition(const uint8_t* position, int32_t p[3]) {
    std::memcpy(p, position, 3 * sizeof(int32_t));
}

// The near/far bit of an eye depth: what both forms share.
inline uint8_t nearFarBit(const VertexTransform& t, int32_t eyeZ) {
    const int32_t depth = math::wrapNeg(eyeZ);
    return depth >= t.farDepth ? kOutFar : depth < t.nearDepth ? kOutNear : 0;
}

}  // namespace render::inline OSTRAVEL_VERTEX_FORM
