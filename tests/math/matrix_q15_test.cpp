/*
 * Pins the Q15 matrix and quaternion functions to exact integers where the arithmetic allows it,
 * and to narrow tolerances where truncation shows. A matrix is 16 values in row order with the
 * translation in elements 3, 7 and 11, and points multiply it from the right as columns. The
 * fixture creates the 3D engine before a test and destroys it afterwards, so the functions run
 * between the two.
 */
#include "math/matrix_q15.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "scene/engine3d.h"

namespace {

using math::kIdentityQ15;
using math::Mat4Q15;
using math::QuaternionQ15;
using math::Vec3Q15;

constexpr int32_t kOne = math::kQ15One;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

class MatrixQ15Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene::createEngine3D()); }
    void TearDown() override { scene::destroyEngine3D(); }
};

// A matrix with a different value in every element.
Mat4Q15 sample() {
    Mat4Q15 m;
    for (int32_t i = 0; i < 16; ++i) {
        // Multiples of 4096 leave no remainder when halved, so the scaling test below can compare
        // exactly.
        m[i] = (i + 1) * 4096 * (i % 3 == 0 ? -1 : 1);
    }
    return m;
}

TEST_F(MatrixQ15Test, ProductsWithIdentityAndInEachOrder) {
    const Mat4Q15 a = sample();
    Mat4Q15 out;
    math::mulMatrixQ15(out, a, kIdentityQ15);
    EXPECT_EQ(out, a);
    math::mulMatrixQ15(out, kIdentityQ15, a);
    EXPECT_EQ(out, a);

    Mat4Q15 b;
    math::setRotationZ(b, 0.3f);
    b[3] = 5 * kOne;
    Mat4Q15 ab, ba;
    math::mulMatrixQ15(ab, a, b);
    math::mulMatrixQ15(ba, b, a);
    // Guards the checks below: if both orders gave the same product, swapped operands in
    // mulMatrixQ15InPlace (a x b) or preMulMatrixQ15 (b x a) would go unnoticed.
    ASSERT_NE(ab, ba);
    Mat4Q15 m = a;
    math::mulMatrixQ15InPlace(m, b);
    EXPECT_EQ(m, ab);
    m = a;
    math::preMulMatrixQ15(m, b);
    EXPECT_EQ(m, ba);
    // The output may be an input.
    m = a;
    math::mulMatrixQ15(m, m, b);
    EXPECT_EQ(m, ab);
}

TEST_F(MatrixQ15Test, RotationAboutZAtAQuarterTurn) {
    Mat4Q15 m;
    EXPECT_EQ(math::setRotationZ(m, 0.0f), 0);
    EXPECT_EQ(m, kIdentityQ15);

    // The return value is the table index, 4096 steps to a full turn, so a quarter turn is 1024.
    // The cosine is the sine read 1024 further on, hence S[2048] = 0 for m[0].
    EXPECT_EQ(math::setRotationZ(m, kHalfPi), 1024);
    EXPECT_EQ(m[0], 0);  // S[2048]
    EXPECT_EQ(m[1], -kOne);
    EXPECT_EQ(m[4], kOne);  // S[1024]
    EXPECT_EQ(m[5], 0);
    EXPECT_EQ(m[10], kOne);
    EXPECT_EQ(m[15], kOne);

    EXPECT_EQ(math::setRotationZ(m, -kHalfPi), -1024);
    EXPECT_EQ(m[4], -kOne);
}

TEST_F(MatrixQ15Test, AnglesThatAreNoNumberOrOutOfRangeGiveDefinedIndices) {
    Mat4Q15 m;
    EXPECT_EQ(math::setRotationZ(m, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(m, kIdentityQ15);
    // 1e10 radians are about 6.5e12 table steps, far past 32 bits. Converting such a float to
    // int32_t directly is undefined in C++, so saturation at the limits is demanded.
    EXPECT_EQ(math::setRotationZ(m, 1.0e10f), INT32_MAX);
    EXPECT_EQ(math::setRotationZ(m, -1.0e10f), INT32_MIN);
}

TEST_F(MatrixQ15Test, RotationsTurnTheAxesTheRightWay) {
    struct Case {
        void (*rotate)(Mat4Q15&, float);
        Vec3Q15 in, out;
    };
    const Case cases[] = {
        {math::rotateX, {0, kOne, 0}, {0, 0, kOne}},
        {math::rotateY, {0, 0, kOne}, {kOne, 0, 0}},
        {math::rotateZ, {kOne, 0, 0}, {0, kOne, 0}},
    };
    for (const Case& c : cases) {
        Mat4Q15 m;
        math::setTranslationMatrix(m, 1.0f, 2.0f, 3.0f);
        c.rotate(m, kHalfPi);  // m = T x R: rotated first, then moved
        Vec3Q15 v;
        math::transformVectorQ15(m, v, c.in);
        EXPECT_EQ(v, c.out);
        // transformVectorQ15 leaves the translation out and transformPointQ15 adds it: for
        // rotateZ, x turns to (0, 1, 0) and the point ends at (1, 3, 3).
        const Vec3Q15 moved = {c.out[0] + kOne, c.out[1] + 2 * kOne, c.out[2] + 3 * kOne};
        math::transformPointQ15(m, v, c.in);
        EXPECT_EQ(v, moved);
        v = c.in;
        math::transformPointQ15InPlace(m, v);
        EXPECT_EQ(v, moved);
    }
}

TEST_F(MatrixQ15Test, TransposeScaleAndAddScaled) {
    const Mat4Q15 a = sample();
    Mat4Q15 t;
    // Here the source comes first and the destination second, the reverse of the multiply
    // functions.
    math::transposeMatrixQ15(a, t);
    EXPECT_EQ(t[1], a[4]);
    EXPECT_EQ(t[12], a[3]);
    math::transposeMatrixQ15(t, t);  // in place
    EXPECT_EQ(t, a);

    Mat4Q15 half;
    EXPECT_EQ(math::scaleMatrixQ15(half, a, 0.5f), 16384);
    EXPECT_EQ(half[1], a[1] / 2);
    math::addScaledMatrixQ15(half, a, 0.5f);
    EXPECT_EQ(half, a);
}

TEST_F(MatrixQ15Test, LookAtPutsTheTargetStraightAhead) {
    Mat4Q15 m;
    // A length of 10 units goes through the 64-bit division, whose Q15
    // quotient 3276 / 32768 is truncated: unit rows come out as 32760.
    math::lookAtMatrix(m, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // Row 0 is exact, rows 1 and 2 carry 10 * 3276 = 32760, and the translation is -10 times that.
    const Mat4Q15 expected = {kOne, 0, 0, 0, 0, 32760, 0, 0, 0, 0, 32760, -327600, 0, 0, 0, kOne};
    EXPECT_EQ(m, expected);

    // From the side with z up: the target lies 10 units ahead (negative z).
    math::lookAtMatrix(m, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f});
    Vec3Q15 origin, above;
    math::transformPointQ15(m, origin, {0, 0, 0});
    math::transformPointQ15(m, above, {0, 0, kOne});
    EXPECT_EQ(origin[0], 0);
    EXPECT_EQ(origin[1], 0);
    EXPECT_NEAR(origin[2], -10 * kOne, 10 * kOne / 1000);
    EXPECT_EQ(above[0], 0);
    EXPECT_NEAR(above[1], kOne, kOne / 1000);  // up stays up
    EXPECT_EQ(above[2], origin[2]);
}

TEST_F(MatrixQ15Test, QuaternionOfTheIdentityAndBack) {
    QuaternionQ15 q;
    math::matrixToQuaternion(kIdentityQ15, q);
    EXPECT_EQ(q, (QuaternionQ15{0, 0, 0, kOne}));
    Mat4Q15 m;
    math::quaternionToMatrix(m, 0, 0, 0, kOne);
    EXPECT_EQ(m, kIdentityQ15);
}

TEST_F(MatrixQ15Test, QuaternionsSurviveARoundTripThroughAMatrix) {
    const QuaternionQ15 cases[] = {
        {0, 0, 23170, 23170},           // a quarter turn about z
        {-16384, 0, 0, 28378},          // -60 degrees about x
        {16384, -16384, 16384, 16384},  // a third of a turn about (1, -1, 1)
        {0, 30274, 0, 12540},           // 135 degrees about y
    };
    // Components are half-angle values in the order x, y, z, w: 135 degrees about y gives sin 67.5
    // = 30274 and cos 67.5 = 12540. q and -q describe the same rotation, so a matrix cannot tell
    // them apart; the cases keep w positive to allow a direct comparison.
    for (const QuaternionQ15& q : cases) {
        Mat4Q15 m;
        math::quaternionToMatrix(m, q[0], q[1], q[2], q[3]);
        QuaternionQ15 back;
        math::matrixToQuaternion(m, back);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(back[i], q[i], 8) << "component " << i << " of " << q[0] << ", " << q[1] << ", " << q[2];
        }
    }
    // The quarter turn about z as a matrix.
    Mat4Q15 m;
    math::quaternionToMatrix(m, 0, 0, 23170, 23170);
    // 2 * 23170 * 23170 >> 15 is 32766, not 32768, hence the tolerance.
    EXPECT_NEAR(m[1], -kOne, 4);
    EXPECT_NEAR(m[4], kOne, 4);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[15], kOne);
}

}  // namespace
