/*
 * Pins the integer maths of the simulation to exact results, including the errors its lookup
 * tables bring in. A full turn is 2048 steps, the sine table has amplitude 16384, and the
 * functions and matrices use 4096 for one. The tables are tested first because later results rest
 * on them: a sine is a table entry over 4, and lengths and normalised vectors inherit the coarse
 * steps of the square root table.
 */
#include "math/sim_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using math::Matrix34;
using math::SimVec3;

constexpr double kPi = 3.14159265358979323846;

TEST(SimTablesTest, SineEntriesFollowTheRoundingRuleButNine) {
    const math::SimSineTable& t = math::simSineTable();
    const std::pair<int, int32_t> listed[] = {{740, 12536},   {814, 9840},   {969, 2751},   {1010, 703}, {1175, -7321},
                                              {1764, -12535}, {1838, -9839}, {1993, -2750}, {2034, -702}};
    int offRule = 0;
    for (int i = 0; i < 2048; ++i) {
        // The cast drops the fraction toward zero, so adding 0.5 rounds positive values to the
        // nearest but pulls negative ones up: -16384 + 0.5 becomes -16383 at entry 1536, against
        // 16384 at entry 512.
        const auto rule = static_cast<int32_t>(std::sin(2.0 * kPi * i / 2048.0) * 16384.0 + 0.5);
        offRule += t[static_cast<size_t>(i)] != rule;
    }
    EXPECT_EQ(offRule, 9);
    for (const auto& [i, value] : listed) {
        EXPECT_EQ(t[static_cast<size_t>(i)], value) << "entry " << i;
    }
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[512], 16384);
    EXPECT_EQ(t[1024], 0);
    EXPECT_EQ(t[1536], -16383);
}

TEST(SimTablesTest, ArcTangentAndSquareRootTables) {
    const math::AtanTable& atan = math::atanTable();
    EXPECT_EQ(atan[0], 0);
    EXPECT_EQ(atan[256], static_cast<uint8_t>(std::floor(std::atan(0.5) * 1024.0 / kPi)));
    EXPECT_EQ(atan[511], 255);
    EXPECT_EQ(atan[512], 255) << "atan(1) would be 256, one past the byte";
    const math::SqrtTable& sqrt = math::sqrtTable();
    EXPECT_EQ(sqrt[0], 0);
    EXPECT_EQ(sqrt[1], 1024);
    EXPECT_EQ(sqrt[2], 1448);
    EXPECT_EQ(sqrt[4095], 65528);
    // Entry i is 1024 times the root of i; this last one would be 64 * 1024 = 65536 and is held at
    // 65535.
    EXPECT_EQ(sqrt[4096], 65535);
}

TEST(SimMathTest, SineAndCosineOfAnyAngle) {
    struct Case {
        int32_t angle;
        int32_t sin, cos;
    };
    const Case cases[] = {
        {0, 0, 4096},          {512, 4096, 0},   {1024, 0, -4095},     {1536, -4095, 0},
        {2048 + 512, 4096, 0}, {-512, -4095, 0}, {INT_MAX, -12, 4096},
    };
    // Angles wrap modulo 2048 in both directions: INT_MAX leaves 2047, the same entry as -1. The
    // negative peak is -16383 / 4 = -4095, while the positive one reaches 4096.
    for (const Case& c : cases) {
        EXPECT_EQ(math::sin4096(c.angle), c.sin) << c.angle;
        EXPECT_EQ(math::cos4096(c.angle), c.cos) << c.angle;
    }
    // The quarter of a negative entry truncates toward zero.
    EXPECT_EQ(math::simSineTable()[2047] / 4, math::sin4096(-1));
}

// (p, q) made 4096 long, packed as p * 65536 + q for the table below.
int32_t normalised2(int32_t p, int32_t q) {
    math::normalize2Safe(p, q);
    // q must stay within 0 to 65535 here, or it would run into p's part: (1, -1) and (0, 65535)
    // pack to the same number.
    return p * 65536 + q;
}

// The zero vector left as it was, and the answer 0.
bool zeroStaysZero() {
    SimVec3 zero;
    return math::normalize3Safe(zero) == 0 && zero == SimVec3{};
}

TEST(SimMathTest, EdgeCasesOfTheFunctions) {
    struct Case {
        const char* what;
        int32_t got, want;
    };
    // Large inputs lose precision in tableSqrt: 25000000 >> 20 is 23, and 1024 times its root is
    // 4911, not 5000. normalize2Safe(3000, 4000) divides by that 4911, so 3000 * 4096 / 4911 gives
    // 2502 where exact arithmetic gives 2457. planarDistance leaves y out. Just below +x, angleOf
    // answers 2048 rather than 0. mapRange with an input range of no width returns that input
    // bound, 7, not an output value.
    const Case cases[] = {
        {"tableSqrt(0)", math::tableSqrt(0), 0},
        {"tableSqrt(4095)", math::tableSqrt(4095), 63},
        {"tableSqrt(4096)", math::tableSqrt(4096), 64},
        {"tableSqrt(65536)", math::tableSqrt(65536), 256},
        {"tableSqrt(16777216)", math::tableSqrt(16777216), 4096},
        {"tableSqrt(25000000)", math::tableSqrt(25000000), 4911},
        {"angleOf(1, 1)", math::angleOf(1, 1), 255},
        {"angleOf(-1, 1)", math::angleOf(-1, 1), 769},
        {"angleOf(-1, -1)", math::angleOf(-1, -1), 1279},
        {"angleOf(1, -1)", math::angleOf(1, -1), 1793},
        {"angleOf(1000, -1): just below +x", math::angleOf(1000, -1), 2048},
        {"angleOf(0, -5)", math::angleOf(0, -5), 1536},
        {"angleOf(0, 0)", math::angleOf(0, 0), 512},
        {"angleOf(-5, 0)", math::angleOf(-5, 0), 1024},
        {"planarDistance 3200 apart", math::planarDistance({3200, 7, 50}, {0, -9, 50}), 3200},
        {"planarDistance 3000 apart: 187 after the shifts, root 186", math::planarDistance({3000, 0, 0}, {}), 2976},
        {"vectorLength3Safe(30000)", math::vectorLength3Safe({30000, 0, 0}), 30000},
        {"vectorLength3Safe(100000): 4096 times 100000 >> 12", math::vectorLength3Safe({100000, 0, 0}), 98304},
        {"vectorLength3(20000)", math::vectorLength3({20000, 0, 0}), 19988},
        {"normalize3Safe of zero", zeroStaysZero(), 1},
        {"normalize2Safe(0, 4096)", normalised2(0, 4096), 4096},
        {"normalize2Safe(3000, 4000)", normalised2(3000, 4000), 2502 * 65536 + 3336},
        {"mapRange(8, 16, 20, 35, 50)", math::mapRange(8, 16, 20, 35, 50), 12},
        {"mapRange(8, 4, 20, 50, 50)", math::mapRange(8, 4, 20, 50, 50), 4},
        {"mapRange(1, 2, 7, 3, 7)", math::mapRange(1, 2, 7, 3, 7), 7},
        {"mapRange(8, 4, 20, 21, 50): toward the smaller bound", math::mapRange(8, 4, 20, 21, 50), 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
    }
}

// 400000 >> 12 is 97 with the fraction dropped, so the result is 496640 where the true length is
// 500000. Unscaled, the square of 400000 alone is 1.6e11, far beyond 32 bits.
TEST(SimMathTest, LongVectorsAreScaledBeforeTheirSquaresOverflow) {
    // Scaled to (3072, 4096), of length 5120, then times 400000 >> 12.
    EXPECT_EQ(math::vectorLength2Safe(300000, 400000), 97 * 5120);
    EXPECT_EQ(math::vectorLength3Safe({-300000, 0, 400000}), 97 * 5120);
    SimVec3 v = {0, -900000, 0};
    EXPECT_EQ(math::normalize3Safe(v), 1);
    EXPECT_EQ(v, (SimVec3{0, -4096, 0}));
    SimVec3 w = {3000, 0, 4000};
    math::normalize3(w);
    EXPECT_EQ(w, (SimVec3{2502, 0, 3336}));
}

// INT_MIN has no positive counterpart in 32 bits, so angleOf must cope with its magnitude. In the
// last check the input width wraps to -1 and the product to INT_MIN; a plain signed INT_MIN / -1
// overflows, which faults on x86.
TEST(SimMathTest, InputsPastTheirRangeStayInsideTheTables) {
    // A sum of squares past 2^31 reads as the unsigned value it is.
    EXPECT_EQ(math::tableSqrt(0x80000000u), math::sqrtTable()[2048]);
    EXPECT_EQ(math::tableSqrt(0xFFFFFFFFu), 65528);
    // Directions beyond 2^22 keep their slope.
    EXPECT_EQ(math::angleOf(1 << 30, 1 << 30), 255);
    EXPECT_EQ(math::angleOf(INT_MIN, 0), 1024);
    EXPECT_EQ(math::angleOf(INT_MAX, INT_MIN), 1791);
    EXPECT_EQ(math::angleOf(5, INT_MIN), 1536);
    // A vector without length is left as it was instead of dividing by zero.
    SimVec3 zero;
    math::normalize3(zero);
    EXPECT_EQ(zero, SimVec3{});
    // The product and the quotient wrap as 32-bit values; nothing traps.
    EXPECT_EQ(math::mapRange(0, 1, INT_MIN, 0, INT_MAX), INT_MIN);
}

TEST(SimMathTest, ClampedMapHoldsToTheOutputRange) {
    // Halfway through the input range 0 to 177 gives 76 - 34 / 2 = 59.
    EXPECT_FLOAT_EQ(math::mapRangeClamped(76, 42, 0, 88.5f, 177), 59.0f);
    EXPECT_FLOAT_EQ(math::mapRangeClamped(76, 42, 0, -5, 177), 76.0f) << "mirrored: below the range is the upper";
    EXPECT_FLOAT_EQ(math::mapRangeClamped(42, 25, 177, 500, 414), 25.0f);
    EXPECT_FLOAT_EQ(math::mapRangeClamped(1, 2, 3, 3, 3), 3.0f);
}

TEST(SimMatrixTest, YawAndRotationsFollowTheirRows) {
    Matrix34 m;
    math::setYawMatrix(m, 512);
    // The three rotation rows come first and the translation last; sine 4096 and cosine 0 at angle
    // 512 keep the result exact.
    EXPECT_EQ(m, (Matrix34{0, 0, -4096, 0, 4096, 0, 4096, 0, 0, 0, 0, 0}));

    Matrix34 moved = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096, 10, 20, 30};
    const Matrix34 before = moved;
    math::rotateMatrixY(moved, 0);
    EXPECT_EQ(moved, before);
    math::rotateMatrixX(moved, 512);
    EXPECT_EQ(moved, (Matrix34{4096, 0, 0, 0, 0, 4096, 0, -4096, 0, 10, 20, 30})) << "the translation row is kept";
    Matrix34 z = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096, 0, 0, 0};
    math::rotateMatrixZ(z, 512);
    EXPECT_EQ(z, (Matrix34{0, 4096, 0, -4096, 0, 0, 0, 0, 4096, 0, 0, 0}));
}

TEST(SimMatrixTest, ProductAddsTheWeightedTranslation) {
    Matrix34 a = {0, 0, -4096, 0, 4096, 0, 4096, 0, 0, 100, 200, 300};
    const Matrix34 b = {4096, 0, 0, 0, 0, 4096, 0, -4096, 0, 8, 16, 24};
    // The rows of b pick rows of a: (0, 0, 4096) takes a's third row, (0, -4096, 0) its negated
    // second. b's translation (8, 16, 24) turns into (24, 16, -8) through a.
    math::multiplyMatrix34(a, b);
    // Rotation b x a; translation a's plus (b's row times a's columns).
    EXPECT_EQ(a, (Matrix34{0, 0, -4096, 4096, 0, 0, 0, -4096, 0, 100 + 24, 200 + 16, 300 - 8}));
}

}  // namespace
