// Skid-mark trails: the pools that hand them out, points shifted in and
// moved, ageing, the strip drawn; and the racing-line guide.

#include "race/skid_mark_trails.h"

#include <gtest/gtest.h>

#include "core/game_app.h"
#include "race/race_session.h"
#include "race/racing_line_guide.h"
#include "race/session_fixture.h"
#include "scene/skid_marks.h"
#include "sim/car.h"

namespace {

constexpr math::Vec3Q15 kUp = {0, 0, 32768};

math::Vec3Q15 at(int32_t x) {
    return {x * 32768, 0, 0};
}

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene::createSkidMarkPool(pool, 4, 60, -1, 3, 20.0f)); }
    void TearDown() override { scene::destroySkidMarkPool(pool); }
    scene::SkidMarkPool pool;
};

TEST_F(TrailTest, APointAtTheLastPositionMovesTheNewestOnlyOnceTwoLive) {
    scene::SkidMarkTrail& t = *scene::takeSkidMarkTrail(pool);
    EXPECT_EQ(scene::addSkidMarkPoint(t, at(0), kUp), 1);
    EXPECT_EQ(scene::addSkidMarkPoint(t, at(0), kUp), 1) << "one live point: shifted";
    EXPECT_EQ(t.liveCount, 2);
    EXPECT_EQ(scene::addSkidMarkPoint(t, at(0), kUp), 0) << "two live points: moved";
    EXPECT_EQ(scene::addSkidMarkPoint(t, at(50), kUp), 1);
    // The newest point follows its source until it is more than the
    // spacing (15 in Q15 lengths) from the last point shifted in, which
    // stays where it was.
    EXPECT_EQ(scene::addSkidMarkPoint(t, {50 * 32768 + 10, 0, 0}, kUp), 0);
    EXPECT_EQ(t.points[0].position[0], 50 * 32768 + 10);
    EXPECT_EQ(t.lastPosition[0], 50 * 32768);
    EXPECT_EQ(scene::addSkidMarkPoint(t, at(51), kUp), 1);
}

TEST_F(TrailTest, EdgesLieHalfTheWidthEitherSideAndTheTextureRunsAlong) {
    scene::SkidMarkTrail& t = *scene::takeSkidMarkTrail(pool);
    scene::addSkidMarkPoint(t, at(0), kUp);
    scene::addSkidMarkPoint(t, at(100), kUp);
    // Travel along +x with z up: the sides lie along y, 10 either way.
    for (const int i : {0, 1}) {
        EXPECT_NEAR(t.vertices[2 * i].position[1], 10 * 32768, 32) << i;
        EXPECT_NEAR(t.vertices[2 * i + 1].position[1], -10 * 32768, 32) << i;
        EXPECT_EQ(t.vertices[2 * i + 1].v, 32768);
    }
    EXPECT_EQ(t.vertices[2].u, 0);
    EXPECT_NEAR(t.vertices[0].u, 32768, 2) << "one texture length per 100 world units";
    EXPECT_EQ(t.vertices[0].colour, scene::kTrailCreationColour);
}

TEST_F(TrailTest, SixtyPointsAtMostAndAgeingKeepsTheLeadingLiveRun) {
    scene::SkidMarkTrail& t = *scene::takeSkidMarkTrail(pool);
    for (int k = 0; k < 61; ++k) {
        scene::addSkidMarkPoint(t, at(100 * k), kUp);
    }
    EXPECT_EQ(t.liveCount, 60);
    EXPECT_EQ(t.points[59].position[0], at(100)[0]) << "the 61st point pushed the first out";
    t.points[5].life = 1;
    race::ageSkidMarks(pool);
    EXPECT_EQ(t.liveCount, 5) << "the run stops at the first point that died";
    EXPECT_EQ(t.points[6].life, 3) << "points behind a dead one are not aged";
}

TEST_F(TrailTest, ATrailGivenBackFadesBeforeItIsHandedOutAgain) {
    scene::SkidMarkTrail* t = scene::takeSkidMarkTrail(pool);
    scene::addSkidMarkPoint(*t, at(0), kUp);
    scene::giveBackSkidMarkTrail(pool, t);
    std::array<scene::SkidMarkTrail*, 4> four{};
    EXPECT_FALSE(scene::takeSkidMarkTrails(pool, four)) << "three free trails: none taken";
    EXPECT_EQ(four, (std::array<scene::SkidMarkTrail*, 4>{}));
    EXPECT_EQ(pool.inUse[1] + pool.inUse[2] + pool.inUse[3], 0);
    EXPECT_NE(scene::takeSkidMarkTrail(pool), t);
    for (int k = 0; k < 3; ++k) {
        race::ageSkidMarks(pool);
    }
    EXPECT_EQ(t->points[0].life, 0);
    scene::giveBackSkidMarkTrail(pool, pool.trails[1]);
    EXPECT_EQ(scene::takeSkidMarkTrail(pool), t) << "faded, it is free again";
}

TEST_F(TrailTest, ClearingEndsTheRibbonAtOnce) {
    scene::SkidMarkTrail& t = *scene::takeSkidMarkTrail(pool);
    scene::addSkidMarkPoint(t, at(0), kUp);
    scene::addSkidMarkPoint(t, at(100), kUp);
    scene::clearSkidMarkTrail(t);
    EXPECT_EQ(t.points[0].life, 0);
    EXPECT_EQ(t.points[1].life, 0);
}

TEST(GuideColourTest, GreenNearTheLineYellowAt200RedFrom500) {
    const struct {
        float distance;
        uint32_t colour;
    } cases[] = {
        {0.0f, race::kGuideGreen},    {79.9f, race::kGuideGreen},
        {200.0f, race::kGuideYellow}, {350.0f, race::lerpColour(race::kGuideYellow, race::kGuideRed, 50)},
        {500.0f, race::kGuideRed},    {9000.0f, race::kGuideRed},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(race::guideColour(k.distance), k.colour) << k.distance;
    }
    EXPECT_EQ(race::lerpColour(0x00000000, 0xFF0000FF, 50), 0x7F00007Fu);
    EXPECT_EQ(race::lerpColour(0x000000FF, 0x00000000, 150), 0x00000000u) << "limited to 0..255";
}

class GuideTest : public race_testing::SessionFixture {};

TEST_F(GuideTest, TheCountdownShowsTwentyFourSamplesAndABranchLeavesThemToAge) {
    ASSERT_EQ(loadRace(), 0);
    ASSERT_GT(race().scene.racingLine.count, 0);
    update(1);
    ASSERT_NE(race().guideTrail, nullptr);
    EXPECT_EQ(race().guideTrail->liveCount, race::kGuideSamples);
    EXPECT_GE(race().guideSegment, 0);
    EXPECT_EQ(race().guideTrail->colour >> 24, 200u);
    // On a branch the guide is not rebuilt: the ribbon ages away. The
    // countdown's two guide steps run alone, as a branch index on a car
    // placed on the main route would send the next race tick astray.
    scene::SkidMarkPool& pool = app().skidMarkPools[scene::kGuideTrailPool];
    const auto guideStep = [&] {
        race::ageSkidMarks(pool);
        race::drawRacingLineGuide(race());
    };
    sim::Car& player = car(race().track->playerIndex);
    const int32_t segment = player.currentSegment;
    player.currentSegment = race().track->route.mainCount;
    guideStep();
    EXPECT_EQ(race().guideTrail->liveCount, 0);
    player.currentSegment = segment;
    guideStep();
    EXPECT_EQ(race().guideTrail->liveCount, race::kGuideSamples);
    // The unload gives the trail back to its pool.
    EXPECT_EQ(pool.inUse[0], 1);
    unloadRace();
    EXPECT_EQ(pool.inUse[0], 0);
}

}  // namespace
