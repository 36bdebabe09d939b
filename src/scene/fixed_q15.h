#pragma once
// Q15 fixed point (32768 = 1.0), the number format of the 3D scene and the
// renderer: matrices, vectors and texture coordinates.

#include <cstdint>

namespace scene {

using Q15 = int32_t;
constexpr Q15 kQ15One = 32768;

// The one Q15 product of the scene and the renderer: the 64-bit product
// shifted arithmetically and cut to its low 32 bits. Sums of these wrap, so
// callers add them with wrapAdd.
constexpr Q15 mulQ15(int32_t a, int32_t b) {
    return static_cast<Q15>((static_cast<int64_t>(a) * b) >> 15);
}

// 32-bit wrapping arithmetic, done unsigned so that it is defined.
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapNeg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
constexpr int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Float to Q15: the single-precision product truncated toward zero,
// saturating at 65535.0 and -65536.0.
constexpr Q15 floatToQ15(float f) {
    if (f >= 65535.0f) {
        return INT32_MAX;
    }
    if (f <= -65536.0f) {
        return INT32_MIN;
    }
    return static_cast<Q15>(f * 32768.0f);
}

}  // namespace scene
