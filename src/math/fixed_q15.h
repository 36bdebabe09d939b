#pragma once
// Q15 fixed point (32768 = 1.0), the number format of the 3D scene and the
// renderer: the scalar operations. Vectors are in scene/vector_q15.h,
// matrices and quaternions in scene/matrix_q15.h.

#include <cstdint>

namespace math {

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

// A float truncated toward zero into 32 bits as the handset's FPU converts:
// values beyond the range saturate, and NaN gives 0.
constexpr int32_t truncateToInt32(float f) {
    if (f != f) {
        return 0;
    }
    if (f >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (f < -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(f);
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
    // bounded: NaN has no value to saturate to; it converts as 0.
    if (f != f) {
        return 0;
    }
    return static_cast<Q15>(f * 32768.0f);
}

// Q15 back to a float, in single precision (x 1 / 32768).
constexpr float q15ToFloat(Q15 v) {
    return static_cast<float>(v) * (1.0f / 32768.0f);
}

// The Q15 quotient a x 32768 / b: through the reciprocal table for divisors
// below 262144 (the table entry of |b|, or of |b| / 4 with two bits less
// precision), by a 64-bit division beyond. A zero divisor gives a >> 15.
Q15 fixedDivide(int32_t a, int32_t b);
// The same rules on 64-bit values; products wrap modulo 2^64.
int64_t divQ15(int64_t a, int64_t b);

}  // namespace math
