/*
 * Does the scene's matrix and quaternion arithmetic in Q15 integers. Float arguments are converted
 * on entry, by floatToQ15 or to a sine-table index, and from there mulQ15 and the wrapping helpers
 * do the work. The rotate functions build a single-axis matrix and multiply it onto the right of
 * the caller's, so with column points the newest rotation acts first. Nothing is kept between
 * calls.
 */
#include "math/matrix_q15.h"

#include <algorithm>

#include "math/square_root.h"
#include "math/tables.h"

namespace math {
namespace {

struct SineCosine {
    Q15 s;
    Q15 c;
};

SineCosine sineCosine(float angle) {
    // The mask acts as a modulo only while kSineEntries is a power of two, and it folds negative
    // indices too: with 4096 entries, -651 & 4095 is 3445. The cosine is the sine a quarter of the
    // table further on, added with wrapAdd because a huge angle gives a saturated index.
    const SineTable& table = sineTable();
    const int32_t k = angleToSineIndex(angle);
    return {table[k & (kSineEntries - 1)], table[wrapAdd(k, kSineEntries / 4) & (kSineEntries - 1)]};
}

Vec3Q15 crossQ15(const Vec3Q15& a, const Vec3Q15& b) {
    return {wrapSub(mulQ15(a[1], b[2]), mulQ15(a[2], b[1])), wrapSub(mulQ15(a[2], b[0]), mulQ15(a[0], b[2])),
            wrapSub(mulQ15(a[0], b[1]), mulQ15(a[1], b[0]))};
}

Q15 dotQ15(const Vec3Q15& a, const Vec3Q15& b) {
    return wrapAdd(wrapAdd(mulQ15(a[0], b[0]), mulQ15(a[1], b[1])), mulQ15(a[2], b[2]));
}

Q15 transformRow(const Mat4Q15& m, int32_t row, const Vec3Q15& p) {
    const int32_t r = row * 4;
    return wrapAdd(wrapAdd(mulQ15(m[r], p[0]), mulQ15(m[r + 1], p[1])), mulQ15(m[r + 2], p[2]));
}

// fixedSqrt(max(v, 0) / 2) / 2: the quaternion component whose square the
// diagonal sum v gives.
Q15 halfRoot(int32_t v) {
    // The clamp matters because rounding can push a diagonal sum just below 0, which as unsigned
    // would become a huge argument.
    return static_cast<Q15>(fixedSqrt(static_cast<uint32_t>(std::max(v, 0) >> 1)) >> 1);
}

// v takes the sign of reference; kept: a value below 1 counts as negative
// on both sides, so a zero reference turns a positive component negative.
Q15 withSignOf(Q15 v, int32_t reference) {
    return (v < 1) != (reference < 1) ? wrapNeg(v) : v;
}

}  // namespace

void mulMatrixQ15(Mat4Q15& out, const Mat4Q15& a, const Mat4Q15& b) {
    // Each element reads a whole row and column, so writing straight into out would spoil later
    // sums when it is also a or b.
    Mat4Q15 product;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            int32_t sum = 0;
            for (int32_t k = 0; k < 4; ++k) {
                sum = wrapAdd(sum, mulQ15(a[r * 4 + k], b[k * 4 + c]));
            }
            product[r * 4 + c] = sum;
        }
    }
    out = product;
}

void mulMatrixQ15InPlace(Mat4Q15& m, const Mat4Q15& a) {
    mulMatrixQ15(m, m, a);
}

void preMulMatrixQ15(Mat4Q15& m, const Mat4Q15& a) {
    mulMatrixQ15(m, a, m);
}

Q15 scaleMatrixQ15(Mat4Q15& out, const Mat4Q15& m, float f) {
    const Q15 q = floatToQ15(f);
    for (size_t i = 0; i < m.size(); ++i) {
        // The corner element is scaled too: f = 0.5 turns its 32768 into 16384, and adding a
        // second matrix at 0.5 with addScaledMatrixQ15 brings it back to 32768.
        out[i] = mulQ15(m[i], q);
    }
    return q;
}

void addScaledMatrixQ15(Mat4Q15& out, const Mat4Q15& m, float f) {
    const Q15 q = floatToQ15(f);
    for (size_t i = 0; i < m.size(); ++i) {
        out[i] = wrapAdd(out[i], mulQ15(m[i], q));
    }
}

Mat4Q15& transposeMatrixQ15(const Mat4Q15& in, Mat4Q15& out) {
    Mat4Q15 t;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            t[c * 4 + r] = in[r * 4 + c];
        }
    }
    out = t;
    return out;
}

void setTranslationMatrix(Mat4Q15& m, float x, float y, float z) {
    m = kIdentityQ15;
    m[3] = floatToQ15(x);
    m[7] = floatToQ15(y);
    m[11] = floatToQ15(z);
}

int32_t angleToSineIndex(float radians) {
    return truncateToInt32(radians * 651.8986f);
}

int32_t setRotationZ(Mat4Q15& m, float angle) {
    const SineCosine a = sineCosine(angle);
    m = kIdentityQ15;
    m[0] = a.c;
    m[1] = wrapNeg(a.s);
    m[4] = a.s;
    m[5] = a.c;
    return angleToSineIndex(angle);
}

void rotateX(Mat4Q15& m, float angle) {
    const SineCosine a = sineCosine(angle);
    Mat4Q15 r = kIdentityQ15;
    r[5] = a.c;
    r[6] = wrapNeg(a.s);
    r[9] = a.s;
    r[10] = a.c;
    mulMatrixQ15InPlace(m, r);
}

void rotateY(Mat4Q15& m, float angle) {
    const SineCosine a = sineCosine(angle);
    Mat4Q15 r = kIdentityQ15;
    r[0] = a.c;
    r[2] = a.s;
    r[8] = wrapNeg(a.s);
    r[10] = a.c;
    mulMatrixQ15InPlace(m, r);
}

void rotateZ(Mat4Q15& m, float angle) {
    Mat4Q15 r;
    setRotationZ(r, angle);
    mulMatrixQ15InPlace(m, r);
}

void lookAtMatrix(Mat4Q15& m, const Vec3F& eye, const Vec3F& target, const Vec3F& up) {
    // An eye at (0, 0, 5) looking at the origin with up (0, 1, 0) gives z = (0, 0, 32768), x =
    // (32768, 0, 0) and m[11] = -163840, which moves the eye to the origin. up must not be
    // parallel to the viewing line, since their cross product is then zero.
    Vec3Q15 z = {floatToQ15(eye[0] - target[0]), floatToQ15(eye[1] - target[1]), floatToQ15(eye[2] - target[2])};
    normaliseQ15(z);
    Vec3Q15 x = crossQ15({floatToQ15(up[0]), floatToQ15(up[1]), floatToQ15(up[2])}, z);
    normaliseQ15(x);
    // Not normalised again: z and x are already perpendicular and of unit length.
    const Vec3Q15 y = crossQ15(z, x);
    const Vec3Q15 e = {floatToQ15(eye[0]), floatToQ15(eye[1]), floatToQ15(eye[2])};
    const Vec3Q15* rows[3] = {&x, &y, &z};
    m = kIdentityQ15;
    for (int32_t r = 0; r < 3; ++r) {
        std::copy(rows[r]->begin(), rows[r]->end(), m.begin() + r * 4);
        m[r * 4 + 3] = wrapNeg(dotQ15(*rows[r], e));
    }
}

void transformPointQ15(const Mat4Q15& m, Vec3Q15& out, const Vec3Q15& p) {
    const Vec3Q15 t = {wrapAdd(transformRow(m, 0, p), m[3]), wrapAdd(transformRow(m, 1, p), m[7]),
                       wrapAdd(transformRow(m, 2, p), m[11])};
    out = t;
}

void transformPointQ15InPlace(const Mat4Q15& m, Vec3Q15& p) {
    transformPointQ15(m, p, p);
}

void transformVectorQ15(const Mat4Q15& m, Vec3Q15& out, const Vec3Q15& v) {
    const Vec3Q15 t = {transformRow(m, 0, v), transformRow(m, 1, v), transformRow(m, 2, v)};
    out = t;
}

void quaternionToMatrix(Mat4Q15& m, Q15 x, Q15 y, Q15 z, Q15 w) {
    // Twice a sum of two products; only the low 32 bits are kept, so the
    // doubling wraps as the sums do.
    const auto twice = [](Q15 p, Q15 q) { return wrapMul(wrapAdd(p, q), 2); };
    const Q15 xx = mulQ15(x, x), yy = mulQ15(y, y), zz = mulQ15(z, z);
    const Q15 xy = mulQ15(x, y), xz = mulQ15(x, z), yz = mulQ15(y, z);
    const Q15 xw = mulQ15(x, w), yw = mulQ15(y, w), zw = mulQ15(z, w);
    m = kIdentityQ15;
    // Holds for a unit quaternion only. A quarter turn about z has z = w = 23170, so zz and zw are
    // 16383, m[0] becomes 32768 - 32766 = 2 and m[4] 32766.
    m[0] = wrapSub(kQ15One, twice(yy, zz));
    m[1] = twice(xy, wrapNeg(zw));
    m[2] = twice(xz, yw);
    m[4] = twice(xy, zw);
    m[5] = wrapSub(kQ15One, twice(xx, zz));
    m[6] = twice(yz, wrapNeg(xw));
    m[8] = twice(xz, wrapNeg(yw));
    m[9] = twice(yz, xw);
    m[10] = wrapSub(kQ15One, twice(xx, yy));
}

void matrixToQuaternion(const Mat4Q15& m, QuaternionQ15& q) {
    const Q15 t0 = m[0], t1 = m[5], t2 = m[10];
    const Q15 w = halfRoot(wrapAdd(wrapAdd(wrapAdd(t0, t1), t2), kQ15One));
    const Q15 x = halfRoot(wrapAdd(wrapSub(wrapSub(t0, t1), t2), kQ15One));
    const Q15 y = halfRoot(wrapAdd(wrapSub(wrapSub(t1, t0), t2), kQ15One));
    const Q15 z = halfRoot(wrapAdd(wrapSub(wrapSub(t2, t0), t1), kQ15One));
    // m[9] - m[6] equals 4xw, and the other two differences follow the same pattern, so with w at
    // 0 or above they carry the signs of x, y and z.
    q = {withSignOf(x, wrapSub(m[9], m[6])), withSignOf(y, wrapSub(m[2], m[8])), withSignOf(z, wrapSub(m[4], m[1])), w};
}

}  // namespace math
