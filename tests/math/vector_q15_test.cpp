#include "math/vector_q15.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/engine3d.h"

namespace {

using math::Vec3Q15;

constexpr int32_t kOne = math::kQ15One;

class VectorQ15Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene::createEngine3D()); }
    void TearDown() override { scene::destroyEngine3D(); }
};

TEST_F(VectorQ15Test, LengthInEachRangeOfTheSumOfSquares) {
    struct Case {
        Vec3Q15 v;
        int32_t length;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},
        {{kOne, 0, 0}, kOne},
        {{0, 0, -kOne}, kOne},
        {{kOne, kOne, 0}, 46340},    // halved sum below 2^32
        {{3 << 24, 0, 0}, 3 << 24},  // halved sum in bits 32 to 39
        {{0, 1 << 28, 0}, 1 << 28},  // in bits 40 to 47
        {{-(3 << 24), 4 << 24, 0}, 5 << 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(math::vec3Length(c.v), c.length) << c.v[0] << ", " << c.v[1] << ", " << c.v[2];
    }
    // Between table entries the root is interpolated: close, not exact.
    const double exact = std::sqrt(1.0e12 + 4.0e12 + 9.0e12);
    EXPECT_NEAR(math::vec3Length({1000000, 2000000, 3000000}), exact, exact * 1e-3);
}

TEST_F(VectorQ15Test, TheRaceLengthIsNotHalved) {
    EXPECT_EQ(math::vectorLengthQ15({kOne, 0, 0}), 46340);
    EXPECT_EQ(math::vectorLengthQ15({kOne, kOne, 0}), 65536);
    EXPECT_EQ(math::vectorLengthQ15({0, 0, 0}), 0);
}

TEST_F(VectorQ15Test, NormalisingSkipsZeroAndUnitVectors) {
    Vec3Q15 zero = {0, 0, 0};
    math::normaliseQ15(zero);
    EXPECT_EQ(zero, (Vec3Q15{0, 0, 0}));

    Vec3Q15 unit = {0, kOne, 0};
    math::normaliseQ15(unit);
    EXPECT_EQ(unit, (Vec3Q15{0, kOne, 0}));

    Vec3Q15 v = {3 * kOne, 0, -4 * kOne};
    math::normaliseQ15(v);
    EXPECT_NEAR(v[0], 0.6 * kOne, 8);
    EXPECT_EQ(v[1], 0);
    EXPECT_NEAR(v[2], -0.8 * kOne, 8);
}

TEST_F(VectorQ15Test, FactorTimesVectorInBothOrders) {
    const Vec3Q15 v = {kOne, -2 * kOne, 100};
    Vec3Q15 a, b;
    EXPECT_EQ(math::factorTimesVectorQ15(a, 0.5f, v), (Vec3Q15{16384, -32768, 50}));
    EXPECT_EQ(math::vectorTimesFactorQ15(b, v, 0.5f), a);
    // The factor saturates as floatToQ15 does.
    EXPECT_EQ(math::vectorTimesFactorQ15(b, {kOne, 0, 0}, 1.0e6f), (Vec3Q15{INT32_MAX, 0, 0}));
}

TEST_F(VectorQ15Test, PointToSegmentInEachRegion) {
    const Vec3Q15 a = {0, 0, 0};
    const Vec3Q15 b = {2 * kOne, 0, 0};
    struct Case {
        Vec3Q15 p, out;
    };
    const Case cases[] = {
        {{kOne, kOne, 0}, {0, kOne, 0}},  // beside the segment: from the foot
        {{kOne / 2, -kOne, kOne}, {0, -kOne, kOne}},
        {{3 * kOne, 0, 0}, {kOne, 0, 0}},  // beyond b: p - b
        {{3 * kOne, kOne, 0}, {kOne, kOne, 0}},
        {{-kOne, 0, 0}, {-kOne, 0, 0}},  // beyond a: p - a
        {{0, kOne, 0}, {0, kOne, 0}},    // level with a counts as beyond it
    };
    for (const Case& c : cases) {
        Vec3Q15 out;
        math::pointToSegmentVector(a, b, c.p, out);
        EXPECT_EQ(out, c.out) << c.p[0] << ", " << c.p[1] << ", " << c.p[2];
    }
    // A segment of no length: everything is beyond a.
    Vec3Q15 out;
    math::pointToSegmentVector(b, b, {0, kOne, 0}, out);
    EXPECT_EQ(out, (Vec3Q15{-2 * kOne, kOne, 0}));
}

TEST_F(VectorQ15Test, SignedDistanceToLineIsPositiveOnTheLeft) {
    const Vec3Q15 a = {0, 0, 0};
    const Vec3Q15 b = {2 * kOne, 0, 0};
    EXPECT_EQ(math::signedDistanceToLine(a, b, {kOne, kOne, 0}), 1.0f);
    EXPECT_EQ(math::signedDistanceToLine(a, b, {5 * kOne, -3 * kOne, 0}), -3.0f);
    EXPECT_EQ(math::signedDistanceToLine(b, a, {kOne, kOne, 0}), -1.0f);
    // The length of b - a includes z, though the distance is taken in x, y.
    EXPECT_NEAR(math::signedDistanceToLine(a, {2 * kOne, 0, 2 * kOne}, {kOne, kOne, 0}), 0.7071f, 1e-3f);
    // A line of no length divides by nothing: n >> 15, not a fault.
    EXPECT_EQ(math::signedDistanceToLine(a, a, {kOne, kOne, 0}), 0.0f);
}

}  // namespace
