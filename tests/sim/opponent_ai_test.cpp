// The opponent AI: braking for what lies ahead and for the player, target
// speeds, the gap to the player, lanes, the stuck check and its put-back,
// the distance along the track, and walks over degenerate routes.

#include "sim/opponent_ai.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/race_fixture.h"
#include "sim/track_fixture.h"

namespace {

using sim::Car;
using sim::SimVec3;

class OpponentAiTest : public sim_testing::RaceFixture {
protected:
    // Whether the car braked in the step: the brake builds pressure.
    static bool braked(const Car& car) { return car.brakeBuild > 0; }
};

TEST_F(OpponentAiTest, BrakesForABendByItsSpeedAndDistance) {
    useTrack(sim_testing::handLongLoop(), -1);
    struct Case {
        int32_t segment;  // the quarter turn lies (31 - segment) x 1000 ahead
        int32_t modelSpeed;
        bool brakes;
    } cases[] = {
        {20, 238, true},   // 200 km/h: (200 - 120) x 150 = 12000 > 11000
        {18, 238, false},  // 13000 ahead
        {20, 60, false},   // 50 km/h never brakes for it
        {5, 238, false},   // nothing within 15000: the largest bend is 0
        {5, 60, false},
    };
    Car& car = addCar(false, 2);
    for (const Case& c : cases) {
        place(car, c.segment);
        car.modelSpeed = c.modelSpeed;
        car.speed = 100;  // below its target speed: it would keep the throttle
        car.brakeBuild = 0;
        sim::driveOpponent(car, view);
        EXPECT_EQ(braked(car), c.brakes) << "segment " << c.segment << " speed " << c.modelSpeed;
    }
}

TEST_F(OpponentAiTest, AtItsTargetSpeedItWaitsForThePlayer) {
    useTrack(sim_testing::handLongLoop(), 0);
    Car& player = addCar(true, 10);
    Car& car = addCar(false, 2);
    struct Case {
        int32_t segment;
        int32_t place, playerPlace;
        bool brakes;
    } cases[] = {
        {2, 1, 2, true},    // 8000 from the player, even ahead of it
        {12, 1, 2, false},  // 2000 ahead of it
        {8, 2, 1, true},    // near, but behind the player
    };
    for (const Case& c : cases) {
        place(car, c.segment);
        car.speed = 250;  // above its target speed
        car.racePosition = c.place;
        player.racePosition = c.playerPlace;
        car.brakeBuild = 0;
        sim::driveOpponent(car, view);
        EXPECT_EQ(braked(car), c.brakes) << "segment " << c.segment;
    }
}

TEST_F(OpponentAiTest, TargetSpeedsByRuleAndPlace) {
    for (int i = 0; i < 6; ++i) {
        addCar(false, 2 + 2 * i);
    }
    path.playerIndex = -1;
    Car& car = *cars[1];
    ASSERT_EQ(car.topSpeed, 213);
    struct Case {
        int32_t mode, place, bias;
        bool twoPlayer;
        int32_t target;
    } cases[] = {
        {3, 6, 0, false, 213 * 46 / 100},   // the last of six: (6 - 6) x 6 + 46 %
        {3, 1, 0, false, 213 * 76 / 100},   // the leader: (6 - 1) x 6 + 46 %
        {0, 1, 10, false, 213 * 70 / 100},  // 10 + 6 x 25 / 6 + (6 x 35 x 25 / 6 + 75 x 35) / 100
        {0, 1, 40, false, 213 * 95 / 100},  // held to 95 %
        {2, 3, 0, true, 213 * 75 / 100},    // two players: 75 % for every opponent
    };
    for (const Case& c : cases) {
        car.ai.aiMode = c.mode;
        car.racePosition = c.place;
        car.ai.speedBias = c.bias;
        view.sessionActive = c.twoPlayer;
        sim::opponentTargetSpeed(car, view);
        EXPECT_EQ(car.ai.targetSpeed, c.target) << "mode " << c.mode << " place " << c.place;
    }
    path.playerIndex = 1;
    view.sessionActive = false;
    sim::opponentTargetSpeed(car, view);
    EXPECT_EQ(car.ai.targetSpeed, 213 * 80 / 100) << "the local player's car brought home";
}

TEST_F(OpponentAiTest, TheGapToThePlayerByClass) {
    Car& player = addCar(true, 10);
    Car& car = addCar(false, 2);
    // The gap is the summed length of the segments from the lower index up
    // to the higher: 999 each (the square-root table's 1000), and 1413 on
    // the diagonals 8 and 10.
    struct Case {
        int32_t segment;
        int32_t gapClass;
        int32_t gap;
    } cases[] = {
        {14, sim::kGapAheadOfPlayer, 1413 + 3 * 999},
        {12, sim::kGapAheadOfPlayer, 1413 + 999},
        {11, sim::kGapNear, 1413},
        {8, sim::kGapClose, 1413 + 999},
        {7, sim::kGapBehind, 1413 + 2 * 999},
        {2, sim::kGapFar, 1413 + 7 * 999},
    };
    for (const Case& c : cases) {
        place(car, c.segment);
        EXPECT_EQ(sim::gapToPlayer(car, view), c.gapClass) << "segment " << c.segment;
        EXPECT_EQ(car.ai.playerGap, c.gap) << "segment " << c.segment;
    }
    // In the same segment by the distance between them; far apart is
    // neither near nor ahead.
    place(car, 10);
    car.position.x += 1500;
    EXPECT_EQ(sim::gapToPlayer(car, view), sim::kGapNear);
    car.position.x += 1500;
    const int32_t far = sim::gapToPlayer(car, view);
    EXPECT_NE(far, sim::kGapNear);
    EXPECT_NE(far, sim::kGapAheadOfPlayer);
    car.finished = 1;
    EXPECT_EQ(sim::gapToPlayer(car, view), sim::kGapBehind);
    (void)player;
}

TEST_F(OpponentAiTest, TheFirstCarIsNeverSeenInALane) {
    Car& first = addCar(false, 5);
    Car& car = addCar(false, 5);
    Car& third = addCar(false, 5);
    path.playerIndex = -1;
    first.ai.lane = 1;
    first.position = car.position;  // nearest, but never looked at
    third.ai.lane = 1;
    third.position.z += 300;
    EXPECT_EQ(sim::scanAhead(car, view).occupied, 4u);
    third.ai.lane = -1;
    EXPECT_EQ(sim::scanAhead(car, view).occupied, 1u);
    third.currentSegment = 6;
    EXPECT_EQ(sim::scanAhead(car, view).occupied, 0u);
}

TEST_F(OpponentAiTest, AStuckCarIsPutBackUnlessNearThePlayer) {
    useTrack(sim_testing::handLongLoop(), 0);
    Car& player = addCar(true, 10);
    Car& car = addCar(false, 10);
    view.countdownStep = 5;
    struct Case {
        int32_t segment;
        sim::StuckCheck found;
    } cases[] = {{10, sim::StuckCheck::kStuck}, {4, sim::StuckCheck::kPutBack}};
    for (const Case& c : cases) {
        place(car, c.segment);
        car.position.z += 200;  // beside the player when on its segment
        car.raceTime = 192;     // a check every 64 ticks, after 150
        car.ai.stuckCheckPosition = car.position;
        car.ai.lane = 0;
        car.steering = 0;
        car.steerLimit = 200;  // as it had been driving
        car.speed = 0;
        const SimVec3 at = car.position;
        EXPECT_EQ(sim::driveOpponent(car, view), c.found) << "segment " << c.segment;
        if (c.found == sim::StuckCheck::kStuck) {
            // It steers for the road's side (point 6) instead of along it.
            EXPECT_GT(car.steering, 0);
            EXPECT_EQ(car.position, at);
        } else {
            EXPECT_NE(car.position.x, at.x) << "put back across the road";
        }
    }
    // Before the start, after moving, or once finished: no check.
    for (int i = 0; i < 3; ++i) {
        place(car, 4);
        car.raceTime = 192;
        car.ai.stuckCheckPosition = car.position;
        view.countdownStep = i == 0 ? 4 : 5;
        car.ai.stuckCheckPosition.z -= i == 1 ? 100 : 0;
        car.finished = i == 2 ? 1 : 0;
        EXPECT_EQ(sim::driveOpponent(car, view), sim::StuckCheck::kMoving) << i;
    }
    (void)player;
}

TEST_F(OpponentAiTest, DistanceAlongTheTrack) {
    Car& a = addCar(false, 4);
    Car& b = addCar(false, 4);
    b.position.z -= 300;
    EXPECT_EQ(sim::trackDistance(a, b), 300) << "near: along b's segment";
    place(a, 7);
    a.segmentFraction = b.segmentFraction = 0;
    EXPECT_EQ(sim::trackDistance(a, b), 3 * 999) << "far: three segments of the car's length";
    EXPECT_EQ(sim::trackDistance(b, a), -3 * 999);
    place(a, 20);
    EXPECT_LT(sim::trackDistance(a, b), 0) << "the short way round the lap";
}

// A route whose segments have no length and no hints, all at one point.
struct FlatRoute {
    std::vector<sim::TrackSegment> segments = std::vector<sim::TrackSegment>(6);
    sim::TrackRoute route;
    FlatRoute() {
        route.segments = segments.data();
        route.mainCount = route.segmentCount = 6;
    }
};

TEST_F(OpponentAiTest, WalksOverSegmentsWithoutLengthEnd) {
    FlatRoute flat;
    Car& car = addCar(false, 3);
    Car& other = addCar(false, 5);
    path.playerIndex = -1;
    for (Car* c : {&car, &other}) {
        c->route = &flat.route;
        c->previousSegment = 0;
        c->currentSegment = 1;
        c->nextSegment = 2;
        c->position = c->previousPosition = {};
    }
    EXPECT_EQ(sim::scanAhead(car, view).hints, 0u);
    EXPECT_EQ(sim::trackDistance(car, other), 0) << "a segment without direction";
    sim::driveOpponent(car, view);
    EXPECT_EQ(car.ai.targetSpeed, 213 * 90 / 100);
}

}  // namespace
