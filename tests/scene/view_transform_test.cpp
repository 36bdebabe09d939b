/*
 * Checks how a camera position and an orientation become the view matrix, how the look-at
 * functions choose the orientation, and how the position converts to Q15. The look-at calls leave
 * the matrix alone, so the tests place the camera, aim it, call updateViewMatrix and only then
 * send points through viewOf. Camera positions are floats, while matrices, quaternions and points
 * are Q15.
 */
#include "scene/view_transform.h"

#include <gtest/gtest.h>

#include "scene/engine3d.h"

namespace {

using math::kIdentityQ15;
using math::Mat4Q15;
using math::QuaternionQ15;
using math::Vec3Q15;
using scene::ViewTransform;

constexpr int32_t kOne = math::kQ15One;

class ViewTransformTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene::createEngine3D()); }
    void TearDown() override { scene::destroyEngine3D(); }

    static void placeCamera(ViewTransform& view, float x, float y, float z) {
        view.cameraX.value = x;
        view.cameraY.value = y;
        view.cameraZ.value = z;
    }
    static Vec3Q15 viewOf(const ViewTransform& view, const Vec3Q15& world) {
        Vec3Q15 v;
        math::transformPointQ15(view.viewMatrix, v, world);
        return v;
    }
};

TEST_F(ViewTransformTest, ConstructedWithIdentityAndAnEmptyOrientation) {
    const ViewTransform view;
    EXPECT_EQ(view.viewMatrix, kIdentityQ15);
    // Four zeros are not the identity rotation, whose last component is kOne, so an orientation
    // has to be set before an update.
    EXPECT_EQ(view.orientation, (QuaternionQ15{0, 0, 0, 0}));
    EXPECT_EQ(view.cameraX.value, 0.0f);
}

TEST_F(ViewTransformTest, UpdateMovesByMinusTheCameraThenRotates) {
    ViewTransform view;
    view.orientation = {0, 0, 0, kOne};
    placeCamera(view, 1.0f, 2.0f, 3.0f);
    scene::updateViewMatrix(view);
    Mat4Q15 expected = kIdentityQ15;
    // Elements 3, 7 and 11 hold the translation: -1.0 * 32768 = -32768, and likewise for -2 and
    // -3.
    expected[3] = -32768;
    expected[7] = -65536;
    expected[11] = -98304;
    EXPECT_EQ(view.viewMatrix, expected);

    // A quarter turn about z, camera at (1, 0, 0): the point one unit
    // further along y comes out one unit along -x.
    view.orientation = {0, 0, 23170, 23170};
    placeCamera(view, 1.0f, 0.0f, 0.0f);
    scene::updateViewMatrix(view);
    const Vec3Q15 v = viewOf(view, {kOne, kOne, 0});
    // 23170 is 0.7071 * 32768 rounded, hence the tolerance of a few units.
    EXPECT_NEAR(v[0], -kOne, 4);
    EXPECT_NEAR(v[1], 0, 4);
    EXPECT_EQ(v[2], 0);
}

TEST_F(ViewTransformTest, LookingAtTheOriginPutsItAheadWithZUp) {
    ViewTransform view;
    placeCamera(view, 0.0f, -10.0f, 0.0f);
    scene::lookAtOrigin(view);
    EXPECT_EQ(view.viewMatrix, kIdentityQ15);  // the caller updates it
    // A quarter turn backwards about x, which carries world z to view y and world y to view -z.
    EXPECT_EQ(view.orientation, (QuaternionQ15{-23170, 0, 0, 23170}));
    scene::updateViewMatrix(view);
    const Vec3Q15 origin = viewOf(view, {0, 0, 0});
    // The orientation passes through a quaternion: close, not exact.
    EXPECT_NEAR(origin[0], 0, 10 * kOne / 1000);
    EXPECT_NEAR(origin[1], 0, 10 * kOne / 1000);
    EXPECT_NEAR(origin[2], -10 * kOne, 10 * kOne / 1000);
    const Vec3Q15 above = viewOf(view, {0, 0, kOne});
    EXPECT_NEAR(above[1] - origin[1], kOne, kOne / 1000);
}

TEST_F(ViewTransformTest, LookingAtATargetNormalisesTheCallersUpVector) {
    ViewTransform view;
    placeCamera(view, 5.0f, 0.0f, 0.0f);
    Vec3Q15 up = {0, 0, 2 * kOne};
    scene::lookAtTarget(view, {-5 * kOne, 0, 0}, up);
    // The vector is passed by reference and comes back shortened from length 2 to 1.
    EXPECT_EQ(up, (Vec3Q15{0, 0, kOne}));
    scene::updateViewMatrix(view);
    const Vec3Q15 target = viewOf(view, {-5 * kOne, 0, 0});
    EXPECT_NEAR(target[0], 0, 10 * kOne / 1000);
    EXPECT_NEAR(target[1], 0, 10 * kOne / 1000);
    // From x = 5 to x = -5 is 10 units, and ahead is negative z.
    EXPECT_NEAR(target[2], -10 * kOne, 10 * kOne / 1000);
}

TEST_F(ViewTransformTest, TheCameraPositionInQ15Saturates) {
    ViewTransform view;
    placeCamera(view, 1.5f, -2.0f, 1.0e6f);
    Vec3Q15 p;
    // 1.5 * 32768 = 49152 fits, but 1.0e6 * 32768 exceeds 32 bits and is held at the maximum
    // instead of wrapping.
    EXPECT_EQ(scene::cameraPositionQ15(view, p), (Vec3Q15{49152, -65536, INT32_MAX}));
}

}  // namespace
