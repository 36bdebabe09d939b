#include "math/vector_q15.h"

#include "math/square_root.h"

namespace math {
namespace {

// The 64-bit product shifted right by 15, kept in 64 bits.
int64_t wideProductQ15(int32_t a, int32_t b) {
    return (static_cast<int64_t>(a) * b) >> 15;
}

int64_t wideDotQ15(const Vec3Q15& a, const Vec3Q15& b) {
    return wideProductQ15(a[0], b[0]) + wideProductQ15(a[1], b[1]) + wideProductQ15(a[2], b[2]);
}

Vec3Q15 difference(const Vec3Q15& a, const Vec3Q15& b) {
    return {wrapSub(a[0], b[0]), wrapSub(a[1], b[1]), wrapSub(a[2], b[2])};
}

}  // namespace

Vec3Q15& factorTimesVectorQ15(Vec3Q15& out, float f, const Vec3Q15& v) {
    const Q15 q = floatToQ15(f);
    for (int32_t i = 0; i < 3; ++i) {
        out[i] = mulQ15(v[i], q);
    }
    return out;
}

Vec3Q15& vectorTimesFactorQ15(Vec3Q15& out, const Vec3Q15& v, float f) {
    return factorTimesVectorQ15(out, f, v);
}

Q15 vec3Length(const Vec3Q15& v) {
    const int64_t s = wideDotQ15(v, v);
    if (s == 0) {
        return 0;
    }
    // The table root takes 32 bits: larger sums give up low bits in steps
    // of 8 and take them back as 4 bits of the root.
    const auto h = static_cast<uint64_t>(s >> 1);
    uint32_t root = 0;
    if ((h >> 48) != 0) {
        root = fixedSqrt(static_cast<uint32_t>(h >> 24)) << 12;
    } else if ((h >> 40) != 0) {
        root = fixedSqrt(static_cast<uint32_t>(h >> 16)) << 8;
    } else if ((h >> 32) != 0) {
        root = fixedSqrt(static_cast<uint32_t>(h >> 8)) << 4;
    } else {
        root = fixedSqrt(static_cast<uint32_t>(h));
    }
    return static_cast<Q15>(root);
}

Q15 vectorLengthQ15(const Vec3Q15& v) {
    const int32_t s = wrapAdd(wrapAdd(mulQ15(v[0], v[0]), mulQ15(v[1], v[1])), mulQ15(v[2], v[2]));
    return s == 0 ? 0 : static_cast<Q15>(fixedSqrt(static_cast<uint32_t>(s)));
}

void normaliseQ15(Vec3Q15& v) {
    const Q15 length = vec3Length(v);
    if (length == 0 || length == kQ15One) {
        return;
    }
    const Q15 scale = fixedDivide(kQ15One, length);
    for (Q15& c : v) {
        c = static_cast<Q15>(wideProductQ15(c, scale));
    }
}

void pointToSegmentVector(const Vec3Q15& a, const Vec3Q15& b, const Vec3Q15& p, Vec3Q15& out) {
    const Vec3Q15 e = difference(a, b);
    const int64_t d = wideDotQ15(e, difference(p, a));
    if (d >= 0) {
        out = difference(p, a);  // beyond a
        return;
    }
    const int64_t lengthSquared = wideDotQ15(e, e);
    if (lengthSquared <= -d) {
        out = difference(p, b);  // beyond b
        return;
    }
    // A negative factor: the foot of the perpendicular lies from a toward b.
    const float t = static_cast<float>(divQ15(d, lengthSquared)) * (1.0f / 32768.0f);
    Vec3Q15 o;
    factorTimesVectorQ15(o, t, e);
    const Vec3Q15 foot = {wrapAdd(a[0], o[0]), wrapAdd(a[1], o[1]), wrapAdd(a[2], o[2])};
    out = difference(p, foot);
}

float signedDistanceToLine(const Vec3Q15& a, const Vec3Q15& b, const Vec3Q15& p) {
    const int32_t n = wrapSub(
        wrapAdd(wrapAdd(mulQ15(p[0], wrapSub(a[1], b[1])), mulQ15(p[1], wrapSub(b[0], a[0]))), mulQ15(a[0], b[1])),
        mulQ15(b[0], a[1]));
    // The length includes z, although the distance is taken in x and y.
    return q15ToFloat(fixedDivide(n, vec3Length(difference(b, a))));
}

}  // namespace math
