/*
 * Supplies sine, arc tangent and square root from tables and builds vector, angle, range and
 * matrix operations on them. Each table is filled with floating point on its first use and only
 * read afterwards. Lengths go through tableSqrt on a sum of squares; the Safe variants first
 * shrink large vectors with scaleComponent and undo that with recombine. Results depend on the
 * order of shifts, truncations and wraps, so reordering them changes the numbers.
 */
#include "math/sim_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/fixed_q15.h"

namespace math {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The nine sine entries that do not follow the rounding rule.
constexpr std::pair<int, int32_t> kSineExceptions[] = {{740, 12536},  {814, 9840},   {969, 2751},
                                                       {1010, 703},   {1175, -7321}, {1764, -12535},
                                                       {1838, -9839}, {1993, -2750}, {2034, -702}};

SimSineTable buildSineTable() {
    SimSineTable t{};
    for (int i = 0; i < 2048; ++i) {
        // The cast cuts toward zero, so adding 0.5 does not act alike on both signs: entry 512 is
        // 16384, but entry 1536 goes from -16383.5 to -16383.
        t[static_cast<size_t>(i)] = static_cast<int32_t>(std::sin(2.0 * kPi * i / 2048.0) * 16384.0 + 0.5);
    }
    for (const auto& [i, value] : kSineExceptions) {
        t[static_cast<size_t>(i)] = value;
    }
    return t;
}

AtanTable buildAtanTable() {
    AtanTable t{};
    for (int i = 0; i < 512; ++i) {
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(std::floor(std::atan(i / 512.0) * 1024.0 / kPi));
    }
    t[512] = 255;  // kept: atan(1) would need 256, one past the byte
    return t;
}

SqrtTable buildSqrtTable() {
    SqrtTable t{};
    for (int i = 0; i < 4096; ++i) {
        t[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(i)) * 1024.0));
    }
    t[4096] = 65535;
    return t;
}

// a / b truncated toward zero and cut to 32 bits, so that no quotient
// overflows; b is never 0 here.
int32_t wrapDivide(int64_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a / b)));
}

int32_t wrapSquareSum(int32_t a, int32_t b, int32_t c = 0) {
    return wrapAdd(wrapAdd(wrapMul(a, a), wrapMul(b, b)), wrapMul(c, c));
}

int64_t magnitude(int32_t v) {
    // Widened before negating, so that the most negative int32 gives 2^31 instead of overflowing.
    return v < 0 ? -static_cast<int64_t>(v) : v;
}

// A component scaled by 4096 / m, multiplying first while that fits.
int32_t scaleComponent(int32_t c, int64_t m) {
    if (magnitude(c) < 0x80000) {
        return wrapDivide(static_cast<int64_t>(c) * 4096, m);
    }
    return wrapMul(wrapDivide(c, m), 4096);
}

// The length of a vector scaled by 4096 / m, brought back to m's scale
// with the precision that fits 32 bits.
int32_t recombine(int32_t scaledLength, int64_t m) {
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
    if (magnitude(scaledLength) > 46340) {
        return wrap((scaledLength >> 12) * m);
    }
    // 46340 is the largest number whose square fits a signed 32-bit value. (30000, 40000, 0) is
    // scaled to length 5120 and returns exactly 50000 below; (60000, 80000, 0) has the same 5120
    // but loses m's low bits here: 19 x 5120 = 97280.
    if (m > 46340) {
        return wrap((m >> 12) * scaledLength);
    }
    return wrap((scaledLength * m) >> 12);
}

// A matrix of the given rotation, row by row, and no translation.
Matrix34 rotation(int32_t r0, int32_t r1, int32_t r2, int32_t r3, int32_t r4, int32_t r5, int32_t r6, int32_t r7,
                  int32_t r8) {
    return {r0, r1, r2, r3, r4, r5, r6, r7, r8, 0, 0, 0};
}

// s and c of an angle as the rotations take them: a quarter of the table
// entry, which a 16-bit value holds.
std::pair<int32_t, int32_t> sineCosine(SimAngle angle) {
    return {static_cast<int16_t>(sin4096(angle)), static_cast<int16_t>(cos4096(angle))};
}

}  // namespace

const SimSineTable& simSineTable() {
    static const SimSineTable table = buildSineTable();
    return table;
}

const AtanTable& atanTable() {
    static const AtanTable table = buildAtanTable();
    return table;
}

const SqrtTable& sqrtTable() {
    static const SqrtTable table = buildSqrtTable();
    return table;
}

Fixed12 sin4096(SimAngle a) {
    // The mask also folds negative angles: -512 & 2047 is 1536.
    return simSineTable()[static_cast<size_t>(a & 2047)] / 4;
}

Fixed12 cos4096(SimAngle a) {
    return simSineTable()[static_cast<size_t>(wrapAdd(a, 512) & 2047)] / 4;
}

SimVec3 subtract(const SimVec3& a, const SimVec3& b) {
    return {wrapSub(a.x, b.x), wrapSub(a.y, b.y), wrapSub(a.z, b.z)};
}

uint32_t squaredLength(const SimVec3& v) {
    return static_cast<uint32_t>(wrapSquareSum(v.x, v.y, v.z));
}

// Uses the smallest of four shifts that keeps the index within 0 to 4095, then shifts the entry
// right by 10 less half of it. 10000 reads entry 625 = 25600, and 25600 >> 8 = 100. Steps are
// coarse from 2^24 on: 16777216 to 17825791 all give 4096.
int32_t tableSqrt(uint32_t s) {
    const SqrtTable& t = sqrtTable();
    if ((s & 0xFFFF0000u) == 0) {
        if ((s & 0xF000u) == 0) {
            return t[s] >> 10;
        }
        return t[s >> 4] >> 8;
    }
    if ((s & 0xFF000000u) == 0) {
        return t[s >> 12] >> 4;
    }
    return t[s >> 20];
}

int32_t planarDistance(const SimVec3& a, const SimVec3& b) {
    // Dropping four bits before subtracting keeps the difference from overflowing. Points at 15
    // and 16 on one axis therefore measure 16 apart, points at 0 and 15 measure 0.
    const int32_t dx = (a.x >> 4) - (b.x >> 4);
    const int32_t dz = (a.z >> 4) - (b.z >> 4);
    return tableSqrt(static_cast<uint32_t>(wrapSquareSum(dx, dz))) * 16;
}

int32_t vectorLength3(const SimVec3& v) {
    return tableSqrt(squaredLength(v));
}

int32_t vectorLength3Safe(const SimVec3& v) {
    const int64_t m = std::max({magnitude(v.x), magnitude(v.y), magnitude(v.z)});
    // 3 x 26754^2 is 2147329548, just under 2^31; with 26755 the sum would pass it.
    if (m <= 26754) {
        return vectorLength3(v);
    }
    const int32_t x = scaleComponent(v.x, m), y = scaleComponent(v.y, m), z = scaleComponent(v.z, m);
    return recombine(tableSqrt(static_cast<uint32_t>(wrapSquareSum(x, y, z))), m);
}

int32_t vectorLength2Safe(int32_t p, int32_t q) {
    const int64_t m = std::max(magnitude(p), magnitude(q));
    if (m < 32768) {
        return tableSqrt(static_cast<uint32_t>(wrapSquareSum(p, q)));
    }
    const int32_t sp = scaleComponent(p, m), sq = scaleComponent(q, m);
    return recombine(tableSqrt(static_cast<uint32_t>(wrapSquareSum(sp, sq))), m);
}

int32_t normalize2Safe(int32_t& p, int32_t& q) {
    const int32_t length = vectorLength2Safe(p, q);
    if (length == 0) {
        return 0;
    }
    p = scaleComponent(p, length);
    q = scaleComponent(q, length);
    return 1;
}

void normalize3(SimVec3& v) {
    const int32_t length = tableSqrt(squaredLength(v));
    if (length == 0) {
        return;
    }
    v.x = wrapDivide(wrapMul(v.x, 4096), length);
    v.y = wrapDivide(wrapMul(v.y, 4096), length);
    v.z = wrapDivide(wrapMul(v.z, 4096), length);
}

int32_t normalize3Safe(SimVec3& v) {
    const int32_t length = vectorLength3Safe(v);
    if (length == 0) {
        return 0;
    }
    for (int32_t* c : {&v.x, &v.y, &v.z}) {
        *c = magnitude(*c) <= 46340 ? wrapDivide(static_cast<int64_t>(*c) * 4096, length)
                                    : wrapMul(wrapDivide(*c, length), 4096);
    }
    return 1;
}

SimAngle angleOf(int32_t x, int32_t y) {
    if (x == 0) {
        return y >= 0 ? 512 : 1536;
    }
    // bounded: the slope is taken in 64 bits, so inputs of 2^22 and more
    // still pick an entry of the table.
    const int64_t ax = magnitude(x), ay = magnitude(y);
    // The smaller magnitude is divided by the larger, so the index stays within 0 to 512 and the
    // divisor is not 0. (2, 1) reads entry 256 and gives 151, (1, 2) gives 512 - 151 = 361, and
    // (-2, 1) gives 1024 - 151 = 873.
    const bool flat = ax >= ay;
    const int32_t t = atanTable()[static_cast<size_t>(flat ? (ay << 9) / ax : (ax << 9) / ay)];
    if (x > 0) {
        if (y >= 0) {
            return flat ? t : 512 - t;
        }
        // kept: just below the +x axis is 2048, not 0.
        return flat ? 2048 - t : 1536 + t;
    }
    if (y >= 0) {
        return flat ? 1024 - t : 512 + t;
    }
    return flat ? 1024 + t : 1536 - t;
}

int32_t mapRange(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    if (c == e) {
        return c;
    }
    // kept: a falling map mirrors its input, so it rounds toward the
    // smaller output bound.
    if (a > b) {
        std::swap(a, b);
        // mapRange(100, 0, 0, 1, 3) turns d into 2 and returns 200 / 3 = 66, where the unmirrored
        // sum would give 100 - 33 = 67.
        d = wrapSub(wrapAdd(c, e), d);
    }
    return wrapAdd(a, wrapDivide(wrapMul(wrapSub(b, a), wrapSub(d, c)), wrapSub(e, c)));
}

float mapRangeClamped(float a, float b, float c, float d, float e) {
    if (c == e) {
        return c;
    }
    // The bounds tests below need c < e. Mirroring comes before them: for (100, 0, 0, 12, 10) d
    // becomes -2 and the result is 0.
    float lower = a, upper = b;
    if (a > b) {
        lower = b;
        upper = a;
        d = (e - d) + c;
    }
    if (d < c) {
        return lower;
    }
    if (d > e) {
        return upper;
    }
    return (upper - lower) * (d - c) / (e - c) + lower;
}

void setYawMatrix(Matrix34& m, SimAngle angle) {
    const auto [s, c] = sineCosine(angle);
    m = rotation(c, 0, -s, 0, 4096, 0, s, 0, c);
}

void multiplyMatrix34(Matrix34& a, const Matrix34& b) {
    // Adds the three products at full scale and shifts once, so the sum can wrap before the shift:
    // a translation of 2^19 in b times 4096 already does.
    const auto row = [&b](int first, int32_t p, int32_t q, int32_t r) {
        return wrapAdd(wrapAdd(wrapMul(b[first], p), wrapMul(b[first + 1], q)), wrapMul(b[first + 2], r)) >> 12;
    };
    for (size_t j = 0; j < 3; ++j) {
        // This column of a is saved because the next lines overwrite it. b is read by reference
        // throughout, so it must not be a itself.
        const int32_t p = a[j], q = a[3 + j], r = a[6 + j];
        a[j] = row(0, p, q, r);
        a[3 + j] = row(3, p, q, r);
        a[6 + j] = row(6, p, q, r);
        a[9 + j] = wrapAdd(a[9 + j], row(9, p, q, r));
    }
}

void rotateMatrixX(Matrix34& m, SimAngle angle) {
    const auto [s, c] = sineCosine(angle);
    // The translation passed as b is 0, so m's own stays as it is. With points taken as rows, the
    // new rotation acts before those already in m.
    multiplyMatrix34(m, rotation(4096, 0, 0, 0, c, s, 0, -s, c));
}

void rotateMatrixY(Matrix34& m, SimAngle angle) {
    const auto [s, c] = sineCosine(angle);
    multiplyMatrix34(m, rotation(c, 0, -s, 0, 4096, 0, s, 0, c));
}

void rotateMatrixZ(Matrix34& m, SimAngle angle) {
    const auto [s, c] = sineCosine(angle);
    multiplyMatrix34(m, rotation(c, s, 0, -s, c, 0, 0, 0, 4096));
}

}  // namespace math
