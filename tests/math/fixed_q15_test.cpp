/*
 * These tests pin the arithmetic of numbers with 15 fraction bits, where 1.0 is 32768: conversion
 * from float, and division in 32 and 64 bits. Small divisors of fixedDivide go through a
 * reciprocal table, larger ones through a 64-bit division, and both have to follow the same rules
 * for signs and for a zero divisor. FixedDivideTest creates the engine around each test, while one
 * separate test releases the table first and expects the same quotients without it.
 */
#include "math/fixed_q15.h"

#include <gtest/gtest.h>

#include <limits>

#include "math/tables.h"
#include "scene/engine3d.h"

namespace {

using math::divQ15;
using math::fixedDivide;
using math::floatToQ15;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FloatToQ15Test, TruncatesTowardZeroAndSaturates) {
    // A value is multiplied by 32768 and cut: 0.99999 gives 32767.67 and so 32767. The range is
    // not symmetric. From 65535.0 on the result jumps to INT32_MAX, although 65535 * 32768 =
    // 2147450880 would still fit, while negative values are converted down to -65536.0, which is
    // exactly INT32_MIN.
    const std::pair<float, int32_t> cases[] = {
        {1.0f, 32768},           {-0.5f, -16384},    {0.99999f, 32767},  // truncated, not rounded
        {-0.99999f, -32767},                                             // toward zero
        {65534.99f, 2147450496},                                         // 65534.98828125, just below the ceiling
        {65535.0f, INT32_MAX},                                           // the ceiling is 65535.0, not 65536.0
        {70000.0f, INT32_MAX},   {kInf, INT32_MAX},  {-65535.99f, -2147483264},  // 65535.98828125, just above the floor
        {-65536.0f, INT32_MIN},  {-kInf, INT32_MIN}, {kNaN, 0},                  // decided: NaN converts as 0
    };
    for (const auto& [f, q] : cases) {
        EXPECT_EQ(floatToQ15(f), q) << f;
    }
}

// A plain cast of NaN or of a float outside the int32_t range is undefined in C++, so these inputs
// need an answer before the cast. The value -2147483648.0 still fits exactly.
TEST(FloatToQ15Test, TruncationToInt32SaturatesAndMapsNaNToZero) {
    EXPECT_EQ(math::truncateToInt32(-1024.9f), -1024);
    EXPECT_EQ(math::truncateToInt32(3.0e9f), INT32_MAX);
    EXPECT_EQ(math::truncateToInt32(-3.0e9f), INT32_MIN);
    EXPECT_EQ(math::truncateToInt32(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(math::truncateToInt32(kNaN), 0);
}

class FixedDivideTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene::createEngine3D()); }
    void TearDown() override { scene::destroyEngine3D(); }
};

TEST_F(FixedDivideTest, QuotientsInEachRangeAndSign) {
    struct Case {
        int32_t a, b, quotient;
    };
    // The quotient is a * 2^15 / b. For 32768 and 3 that is 2^30 / 3, cut to 357913941. With a
    // zero divisor the shift rounds down, so 123456 gives 3 but -123456 gives -4.
    const Case cases[] = {
        {32768, 65536, 16384},                               // 1 / 2: the quarter-table range
        {32768, -32768, -32768},                             // 1 / -1
        {-32768, -32768, 32768},                             // both negative
        {98304, 32768, 98304},                               // 3 / 1
        {32768, 3, 357913941},                               // the table entry itself
        {32768, 131072, 8192},                               // 1 / 4
        {32768, -131072, -8192},     {65536, 262144, 8192},  // 2 / 8: the 64-bit division
        {-65536, 262144, -8192},                             // its sign comes from the division
        {65536, -262144, -8192},     {1 << 30, 1 << 20, 1 << 25},
        {123456, 0, 123456 >> 15},  // a zero divisor gives a >> 15
        {-123456, 0, -123456 >> 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixedDivide(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    }
}

TEST_F(FixedDivideTest, TheMostNegativeDivisorGoesToTheWideDivision) {
    // 2^31 is past the table: the 64-bit division gives a x 2^15 / b.
    EXPECT_EQ(fixedDivide(1 << 30, INT32_MIN), -(1 << 14));
    EXPECT_EQ(fixedDivide(INT32_MIN, INT32_MIN), 32768);
    EXPECT_EQ(fixedDivide(INT32_MIN, 1), 0);  // 2^46 cut to 32 bits
}

TEST(FixedDivideWithoutTableTest, GivesTheTableValuesWhenNoEngineExists) {
    // The table is released explicitly, so the test does not depend on what ran before it.
    math::releaseReciprocalTable();
    ASSERT_EQ(math::reciprocalTable(), nullptr);
    EXPECT_EQ(fixedDivide(32768, 65536), 16384);
    EXPECT_EQ(fixedDivide(32768, 3), 357913941);
    EXPECT_EQ(fixedDivide(5 << 15, 0), 5);
}

TEST_F(FixedDivideTest, WideQuotientsFollowTheSameRules) {
    struct Case {
        int64_t a, b, quotient;
    };
    // The numerator is scaled by 2^30 before the division and the result brought back by 15 bits.
    // For 2^32 and 1 the product 2^62 still fits and leads to 2^47. For 2^40 it is 2^70, a
    // multiple of 2^64, so 0 remains where the exact quotient would be 2^25. Callers have to keep
    // the numerator small enough for this scaling.
    const Case cases[] = {
        {-65536, 131072, -16384},
        {32768, -65536, -16384},
        {int64_t{1} << 32, int64_t{1} << 30, int64_t{1} << 17},
        {int64_t{1} << 32, -(int64_t{1} << 30), -(int64_t{1} << 17)},
        {int64_t{1} << 40, int64_t{1} << 30, 0},  // kept: a x 2^30 wraps modulo 2^64
        {98304, 0, 3},
        {int64_t{1} << 32, 1, int64_t{1} << 47},  // wider than 32 bits
        {int64_t{1} << 33, INT64_MIN, 0},         // the most negative divisor: no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(divQ15(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    }
}

}  // namespace
