// Animations of jointed models: time and phase at 30 frames a second of
// tick time, loops, the 500 ms cross-fade with its pose capture, the
// quaternion blend, and the tracks' conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "scene/jointed_fixture.h"

namespace {

using packbuild::JointedModelData;
using packbuild::JointPose;
using scene_testing::oneMeshModel;
using scene_testing::restAnimation;

// 1000 in Q15, exactly.
constexpr float k1000 = 1000.0f / 32768.0f;

class ModelAnimationTest : public scene_testing::JointedFixture {
protected:
    // Two animations of 30 frames: the root at rest, and the root moved
    // 1000 along x and turned by `turn`.
    scene::JointedModelInstance* twoPoseInstance(std::array<float, 4> turn = {0, 0, 0, 1}) {
        JointedModelData m = oneMeshModel(3, {0, 1, 2});
        m.animations = {restAnimation({{}}), restAnimation({{{k1000, 0, 0}, turn}})};
        scene::JointedModel* model = loadJointed(m);
        return model != nullptr ? instanceOf(model) : nullptr;
    }
    // The root's matrix as a draw poses it.
    math::Mat4Q15 rootPose(scene::JointedModelInstance& instance) {
        instance.resetPoseCache();
        instance.updatePose();
        return instance.model->joints[0].matrix;
    }
    void advance(uint32_t ms) { platform::advanceManualClock(ms); }
};

TEST_F(ModelAnimationTest, TimeRunsAtThirtyFramesASecondAndLoops) {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    m.animations = {restAnimation({{}}, 40)};
    scene::JointedModelInstance& instance = *instanceOf(loadJointed(m));
    EXPECT_EQ(instance.getAnimation(), 0);
    advance(1000);
    instance.updateAnimation();
    EXPECT_NEAR(instance.getAnimationTime(), 30.0f, 1e-4f);
    EXPECT_EQ(instance.currentPhase(), 24576);
    // 1500 ms: 45 frames, looped to 5 of 40; phase 5 / 40.
    advance(500);
    instance.updateAnimation();
    EXPECT_NEAR(instance.getAnimationTime(), 5.0f, 1e-4f);
    EXPECT_EQ(instance.currentPhase(), 4096);
    // A time set by hand lasts only until the next update.
    instance.setAnimationTime(12.0f);
    EXPECT_EQ(instance.getAnimationTime(), 12.0f);
    instance.updateAnimation();
    EXPECT_NEAR(instance.getAnimationTime(), 5.0f, 1e-4f);
}

TEST_F(ModelAnimationTest, ANewNodeShowsAnimationZeroAtOnceWithoutAFade) {
    scene::JointedModelInstance& instance = *twoPoseInstance();
    EXPECT_EQ(instance.blendWeight, math::kQ15One);
    instance.updateAnimation();
    EXPECT_EQ(instance.model->animations[0].evaluateVector, scene::evaluateTrack);
    EXPECT_EQ(rootPose(instance)[3], 0);
    instance.setAnimation(7);
    EXPECT_EQ(instance.getAnimation(), 0) << "an animation the model lacks is not started";
}

TEST_F(ModelAnimationTest, ANewAnimationFadesInOverHalfASecond) {
    scene::JointedModelInstance& instance = *twoPoseInstance();
    instance.setAnimation(1);
    EXPECT_EQ(instance.blendWeight, 0);
    instance.updateAnimation();
    EXPECT_EQ(rootPose(instance)[3], 0) << "the captured pose first";
    advance(250);
    instance.updateAnimation();
    EXPECT_EQ(instance.blendWeight, 16384);
    EXPECT_EQ(rootPose(instance)[3], 500);
    advance(250);
    instance.updateAnimation();
    EXPECT_GE(instance.blendWeight, math::kQ15One);
    EXPECT_EQ(instance.model->animations[1].evaluateVector, scene::evaluateTrack) << "the plain reading is back";
    EXPECT_EQ(rootPose(instance)[3], 1000);
}

// Starting another animation during a fade captures the pose on screen.
TEST_F(ModelAnimationTest, AFadeInterruptedStartsAgainFromTheBlendedPose) {
    scene::JointedModelInstance& instance = *twoPoseInstance();
    instance.setAnimation(1);
    advance(100);
    instance.setAnimation(0);
    EXPECT_EQ(instance.blendWeight, 0);
    // 100 ms weigh 0.2, which is 6553 in Q15: 1000 x 6553 >> 15.
    EXPECT_EQ(instance.storedPose[0], 199);
    advance(250);
    instance.updateAnimation();
    EXPECT_EQ(rootPose(instance)[3], 99) << "half way back, rounded down";
    advance(249);
    instance.updateAnimation();
    EXPECT_LT(instance.blendWeight, math::kQ15One);
    advance(1);
    instance.updateAnimation();
    EXPECT_GE(instance.blendWeight, math::kQ15One);
    EXPECT_EQ(rootPose(instance)[3], 0);
}

// A quaternion on the far side of the stored one is turned round before
// the blend, so that the fade takes the short way.
TEST_F(ModelAnimationTest, RotationsFadeTheShortWay) {
    // 45 degrees about z, written with the opposite sign.
    scene::JointedModelInstance& instance = *twoPoseInstance({0, 0, -0.38268343f, -0.9238795f});
    instance.setAnimation(1);
    advance(250);
    instance.updateAnimation();
    const math::Mat4Q15 m = rootPose(instance);
    // Half way: 22.5 degrees about z, renormalised.
    EXPECT_NEAR(m[0], 30274, 200);
    EXPECT_NEAR(m[4], 12540, 200);
    EXPECT_NEAR(m[10], 32768, 200);
}

// The shared animation record takes the stored pose of the instance being
// drawn, whatever instance of the model was updated last.
TEST_F(ModelAnimationTest, EachDrawUsesItsOwnInstancesFade) {
    scene::JointedModelInstance& fading = *twoPoseInstance();
    scene::JointedModelInstance& settled = *instanceOf(fading.model);
    settled.setAnimation(1);
    advance(500);
    fading.setAnimation(1);
    advance(250);
    fading.updateAnimation();
    settled.updateAnimation();  // its fade is over: the record reads plainly now
    EXPECT_EQ(rootPose(fading)[3], 500);
    EXPECT_EQ(rootPose(settled)[3], 1000);
}

// An instance that goes mid-fade leaves no pointer to its stored pose in
// the model's animation record.
TEST_F(ModelAnimationTest, AnInstanceGoneLeavesNoPoseBehind) {
    scene::JointedModelInstance& fading = *twoPoseInstance();
    scene::JointedModel* model = fading.model;
    fading.setAnimation(1);
    fading.updateAnimation();
    EXPECT_EQ(model->animations[1].blendPose, fading.storedPose);
    instances.clear();
    EXPECT_EQ(model->animations[1].blendPose, nullptr);
    scene::JointedModelInstance& next = *instanceOf(model);
    next.setAnimation(1);
    math::Mat4Q15 local = {};
    EXPECT_TRUE(next.getJointLocalMatrix(0, local));
    EXPECT_EQ(local[3], 0) << "its own fade, from its own captured pose";
}

TEST_F(ModelAnimationTest, TheBoundingSphereFollowsItsTracks) {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    m.animations = {packbuild::poseAnimation(30, {{}}, {0, 0, 2}, 40.0f)};
    scene::JointedModelInstance& instance = *instanceOf(loadJointed(m));
    instance.updateAnimation();
    EXPECT_EQ(instance.boundingCentre, (math::Vec3Q15{0, 0, 65536}));
    EXPECT_EQ(instance.boundingRadius, 40.0f);
    math::Mat4Q15 view = math::kIdentityQ15;
    view[11] = math::floatToQ15(-100.0f);
    EXPECT_TRUE(instance.isVisible(view, 0));
    view[11] = math::floatToQ15(100.0f);
    EXPECT_FALSE(instance.isVisible(view, 0)) << "behind the eye";
}

TEST_F(ModelAnimationTest, PartTexturesAreTheFirstOfTheFirstSubMesh) {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    m.meshes.push_back(m.meshes[0]);
    m.meshes[1].subMeshes[0].textures = {1234, 99};
    scene::JointedModelInstance& instance = *instanceOf(loadJointed(m));
    EXPECT_EQ(instance.getPartTextureId(0), -1);
    EXPECT_EQ(instance.getPartTextureId(1), 1234);
    EXPECT_EQ(instance.getPartTextureId(2), -1) << "a part the model lacks";
}

TEST(TrackValueTest, FloatsBecomeSaturatedQ15Words) {
    const float in[] = {0.5f, -1.0f, 70000.0f, -65536.0f, 2.99999f};
    int32_t words[5];
    std::memcpy(words, in, sizeof(in));
    scene::floatsToQ15(words, 5);
    EXPECT_EQ(words[0], 16384);
    EXPECT_EQ(words[1], -32768);
    EXPECT_EQ(words[2], INT32_MAX);
    EXPECT_EQ(words[3], INT32_MIN);
    EXPECT_EQ(words[4], 98303);
}

TEST(TrackValueTest, QuaternionsAreRenormalisedByTheApproximateInverseLength) {
    EXPECT_EQ(scene::inverseLengthQ15(32768), 32755);
    EXPECT_EQ(scene::inverseLengthQ15(31427), 33470) << "the expansion point itself";
    math::Q15 unit[4] = {16384, 16384, 16384, 16384};
    scene::normalizeQuaternionQ15(unit);
    EXPECT_EQ(unit[0], 16377);
    // At half length (n = 8192) the correction is applied three times over:
    // s = 45842, cubed 89719.
    math::Q15 half[4] = {0, 0, 0, 16384};
    scene::normalizeQuaternionQ15(half);
    EXPECT_EQ(half[3], 44859);
}

}  // namespace
