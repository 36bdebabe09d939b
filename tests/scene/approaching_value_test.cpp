/*
 * Steps records toward their targets by hand with approachValue and checks value, previousValue
 * and the result, which turns 0 on arrival. Each test starts from moving(), then changes flags
 * where it needs a record that must not move. Quarter steps are exact in binary, so EXPECT_EQ can
 * compare the floats.
 */
#include "scene/approaching_value.h"

#include <gtest/gtest.h>

namespace {

using scene::ApproachingValue;

ApproachingValue moving(float value, float target, float step) {
    ApproachingValue r;
    r.value = value;
    r.target = target;
    r.step = step;
    r.approachFlags = scene::kApproachMoves;
    r.moving = 1;
    return r;
}

TEST(ApproachValueTest, ReachesTheTargetInFourQuarterSteps) {
    ApproachingValue r = moving(0.0f, 1.0f, 0.25f);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t stillMoving = scene::approachValue(r);
        EXPECT_EQ(r.value, expected[i]);
        EXPECT_EQ(r.previousValue, i == 0 ? 0.0f : expected[i - 1]);
        EXPECT_EQ(stillMoving, i < 3 ? 1 : 0) << "step " << i;
    }
    EXPECT_EQ(scene::approachValue(r), 0);
    EXPECT_EQ(r.value, 1.0f);
}

TEST(ApproachValueTest, SnapsOntoATargetNearerThanOneStep) {
    // The first call goes from 10 to 9.25. Only 0.25 is then left, less than the 0.75 step, so the
    // second lands on 9.0 and not on 8.5.
    ApproachingValue r = moving(10.0f, 9.0f, -0.75f);
    EXPECT_EQ(scene::approachValue(r), 1);
    EXPECT_EQ(r.value, 9.25f);
    EXPECT_EQ(scene::approachValue(r), 0);
    EXPECT_EQ(r.value, 9.0f);
}

TEST(ApproachValueTest, FrozenAndNotMovingRecordsKeepTheirValue) {
    ApproachingValue frozen = moving(0.0f, 1.0f, 0.25f);
    frozen.approachFlags |= scene::kApproachFrozen;
    // Differs from value, so a stray copy of value into previousValue would show.
    frozen.previousValue = -1.0f;
    EXPECT_EQ(scene::approachValue(frozen), 0);
    EXPECT_EQ(frozen.value, 0.0f);
    EXPECT_EQ(frozen.previousValue, -1.0f);  // not even the previous value moves

    ApproachingValue unmoved = moving(2.0f, 1.0f, -0.25f);
    unmoved.approachFlags = 0;
    EXPECT_EQ(scene::approachValue(unmoved), 1);  // still short of the target, but not allowed to move
    EXPECT_EQ(unmoved.value, 2.0f);
    EXPECT_EQ(unmoved.previousValue, 2.0f);
}

}  // namespace
