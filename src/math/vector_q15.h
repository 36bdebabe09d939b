#pragma once
// Q15 vectors: scaling, lengths, normalising, and the two geometry helpers
// of the race code.

#include <array>

#include "math/fixed_q15.h"

namespace math {

// x, y, z, Q15.
using Vec3Q15 = std::array<Q15, 3>;
// x, y, z as floats (positions and directions given in model units).
using Vec3F = std::array<float, 3>;

inline void copyVec3(Vec3Q15& dst, const Vec3Q15& src) {
    dst = src;
}
inline void vec3Zero(Vec3Q15& v) {
    v = {};
}

// out[i] = mulQ15(v[i], floatToQ15(f)); the two differ only in the order of
// their arguments.
Vec3Q15& factorTimesVectorQ15(Vec3Q15& out, float f, const Vec3Q15& v);
Vec3Q15& vectorTimesFactorQ15(Vec3Q15& out, const Vec3Q15& v, float f);

// The Q15 length, from 64-bit squares: 32768 for (32768, 0, 0).
Q15 vec3Length(const Vec3Q15& v);
// The race code's length: the squares summed in 32 bits and not halved, so
// about 1.414 times vec3Length (46340 for (32768, 0, 0)). Sums that reach
// 2^31 are beyond its range.
Q15 vectorLengthQ15(const Vec3Q15& v);
// Scales v to length 32768; a vector of length 0 (no direction) or of
// exactly 32768 is left as it is.
void normaliseQ15(Vec3Q15& v);

// The vector from the point of the segment a-b nearest to p, to p.
void pointToSegmentVector(const Vec3Q15& a, const Vec3Q15& b, const Vec3Q15& p, Vec3Q15& out);
// The signed distance of p from the line through a and b in the x-y plane,
// in model units; positive on the left of a to b.
float signedDistanceToLine(const Vec3Q15& a, const Vec3Q15& b, const Vec3Q15& p);

}  // namespace math
