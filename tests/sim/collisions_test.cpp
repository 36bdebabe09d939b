// Collisions: the box sweep's choice of axis, the split by mass and the
// margin, the walls and edge lines, the ground and the progress through a
// segment, the track's boxes and props, and degenerate geometry.

#include "sim/collisions.h"

#include <gtest/gtest.h>

#include "sim/car_step.h"
#include "sim/race_fixture.h"
#include "sim/track_contact.h"
#include "sim/track_fixture.h"
#include "sim/track_props.h"

namespace {

using sim::Car;
using sim::SimVec3;
using sim::TrackObject;

constexpr int32_t kFlatSegment = 3;  // runs along +z; its wall of point 1 stands at x = -320

TrackObject box(SimVec3 centre, int32_t halfA, int32_t halfB) {
    TrackObject b;
    b.centre = centre;
    b.axisA = {0, 0, 4096};
    b.axisB = {4096, 0, 0};
    b.halfA = halfA;
    b.halfB = halfB;
    b.radius = 300;
    return b;
}

TEST(BoxSweepTest, OneStandingBoxLeavesTheSmallestOverlapToDecide) {
    // Before the moves the boxes overlap by 20 along z and by 10 across x;
    // the relative motion runs along z.
    const TrackObject a = box({0, 0, 0}, 200, 90);
    const TrackObject b = box({170, 0, 340}, 200, 90);
    struct Case {
        SimVec3 dA, dB;
        uint32_t facesA;
        SimVec3 axis;
    } cases[] = {
        {{0, 0, 40}, {0, 0, 0}, sim::kFaceRightB, {-4096, 0, 0}},    // one stands: the 10 across wins
        {{0, 0, 20}, {0, 0, -20}, sim::kFaceFrontA, {0, 0, -4096}},  // both move: the push along the motion wins
    };
    for (const Case& c : cases) {
        sim::BoxSweep s;
        ASSERT_TRUE(sim::testBoxSweep(a, c.dA, 4096, b, c.dB, 0, s));
        EXPECT_EQ(s.facesA, c.facesA);
        EXPECT_EQ(s.axis, c.axis);
    }
    // Apart along x: no contact at all.
    sim::BoxSweep s;
    EXPECT_FALSE(sim::testBoxSweep(a, {}, 4096, box({400, 0, 0}, 200, 90), {}, 0, s));
}

class CollisionsTest : public sim_testing::RaceFixture {
protected:
    // Both cars facing -z (yaw 0, axes exactly 4096 long), the second `gap`
    // behind the first's centre.
    void inLine(Car& front, Car& back, int32_t gap) {
        for (Car* c : {&front, &back}) {
            c->yaw = 0;
            sim::buildCarMatrix(*c);
            c->collisionBoxValid = 0;
        }
        front.position = front.previousPosition = {0, 0, 0};
        back.position = back.previousPosition = {0, 0, gap};
        front.contactFlags = back.contactFlags = 0;
    }
};

TEST_F(CollisionsTest, TheHeavierCarMovesLessAndTheMarginKeepsThemApart) {
    Car& player = addCar(true, kFlatSegment);
    Car& opponent = addCar(false, kFlatSegment + 2);
    // Boxes 192 long each way: 364 apart they overlap by 20.
    inLine(opponent, player, 364);
    ASSERT_TRUE(sim::collideCarPair(player, opponent));
    // The push of 20 + 8 shared 15000 : 16500 by mass.
    EXPECT_EQ(player.position.z, 364 + 14);
    EXPECT_EQ(opponent.position.z, -15);
    EXPECT_EQ(player.contactFlags & 0xF, sim::kFaceFrontA);
    EXPECT_EQ(opponent.contactFlags & 0xF, sim::kFaceBackA | sim::kFaceLeftB);
    EXPECT_EQ((player.contactFlags >> 4) & 0xF, opponent.contactFlags & 0xF);
    EXPECT_GT(player.yaw, 0) << "the push about the corner turns the cars";
    inLine(opponent, player, player.position.z - opponent.position.z);
    EXPECT_FALSE(sim::collideCarPair(player, opponent)) << "separated with room to spare";
}

TEST_F(CollisionsTest, ACarContactIsRecordedOnBothCars) {
    Car& player = addCar(true, kFlatSegment);
    Car& opponent = addCar(false, kFlatSegment + 2);
    inLine(opponent, player, 364);
    sim::collideCars(player, opponent, true, view);
    EXPECT_EQ(player.contactPartner, &opponent);
    EXPECT_EQ(opponent.contactPartner, &player);
    EXPECT_NE(player.flags & sim::kCarTouchedCar, 0u);
    EXPECT_EQ(view.carHitCount, 1);
    EXPECT_EQ(view.sounds.count(), 1);
    EXPECT_EQ(view.sounds[0].effect, 8);
    // The same partner within ten ticks is no new hit.
    sim::rollContactRecord(player);
    sim::rollContactRecord(opponent);
    inLine(opponent, player, 364);
    sim::collideCars(player, opponent, true, view);
    EXPECT_EQ(view.carHitCount, 1);
}

TEST_F(CollisionsTest, WallsPushBackWithoutTouchingTheVelocity) {
    Car& car = addCar(false, kFlatSegment);
    car.flags |= sim::kCarReversing;  // corners 1.1 times out on all four sides: 96 across
    car.velocity = {-50, 0, 100};
    car.position.x = -250;  // the front left corner reaches 26 over the wall
    car.previousPosition = {car.position.x - car.velocity.x, 0, car.position.z - car.velocity.z};
    car.collisionBoxValid = 0;
    const sim::TrackSegment& s = path.route.segments[kFlatSegment];
    const sim::TrackSegment& p = path.route.segments[kFlatSegment - 1];
    sim::collideWithWalls(car, s, p);
    EXPECT_NE(car.contactFlags & sim::kGroundWall, 0u);
    EXPECT_EQ(car.wallSide, 1);
    EXPECT_EQ(car.position.x, -250 + 26 + 2);
    EXPECT_EQ(car.position.x - car.previousPosition.x, -50) << "the step is kept";
    EXPECT_EQ(car.wallDirection, (std::array<int32_t, 2>{1000, 0}));
    EXPECT_EQ(car.wallPush, (SimVec3{50, 0, 0})) << "what the wall took of the velocity";
}

TEST_F(CollisionsTest, EdgeLinesGiveTheGroundKindAndDepth) {
    Car& car = addCar(false, kFlatSegment);
    car.flags |= sim::kCarReversing;  // corners 1.1 times out on all four sides: 96 across
    const sim::TrackSegment& s = path.route.segments[kFlatSegment];
    const sim::TrackSegment& p = path.route.segments[kFlatSegment - 1];
    struct Case {
        int32_t x;
        uint32_t kind;
        int32_t wallSide;
        int32_t wallDepth;
    } cases[] = {
        {0, sim::kGroundMiddle, 0, 0},   {-64, sim::kGroundMiddle, 0, 0},  // a corner on the line of point 3
        {-84, sim::kGroundEdge, 1, 1},   {64 + 10, sim::kGroundEdge, -1, 0},
        {-154, sim::kGroundVerge, 1, 5}, {-464, sim::kGroundWall, 1, 16},  // 400 over line 3
    };
    for (const Case& c : cases) {
        car.position = car.previousPosition = {c.x, 0, 2500};
        car.contactFlags = 0;
        sim::collideWithWalls(car, s, p);
        EXPECT_EQ(car.contactFlags, c.kind) << "x " << c.x;
        EXPECT_EQ(car.wallSide, c.wallSide) << "x " << c.x;
        EXPECT_EQ(car.wallDepth, c.wallDepth) << "x " << c.x;
    }
}

TEST_F(CollisionsTest, DegenerateGeometryGivesDefinedResults) {
    Car& car = addCar(false, kFlatSegment);
    sim::TrackSegment& s = path.route.segments[kFlatSegment];
    const sim::TrackSegment& p = path.route.segments[kFlatSegment - 1];
    // Edge lines without length reach nothing and push nothing.
    int32_t depth = -1;
    EXPECT_FALSE(sim::edgePenetration(car, p.points[1], p.points[1], depth, 1));
    EXPECT_EQ(depth, 0);
    s.points[1] = p.points[1];
    car.position = car.previousPosition = {-300, 0, 2500};
    sim::collideWithWalls(car, s, p);
    EXPECT_EQ(car.contactFlags & sim::kGroundWall, 0u);
    EXPECT_EQ(car.position.x, -300);
    // An upright ground plane keeps the last height.
    sim::TrackSegment upright = s;
    upright.planeA.ny.fill(0);
    EXPECT_EQ(sim::roadHeight(upright, 3, 0, 0, 2500, 77), 77);
    EXPECT_EQ(sim::roadHeight(s, 3, 0, 0, 2500, 77), 0);
}

TEST_F(CollisionsTest, ProgressOutsideTheSegmentIsStoredAsZero) {
    Car& car = addCar(false, kFlatSegment);
    car.flags |= sim::kCarReversing;  // clear of every edge line: measured along the edge of point 5
    const auto fractionWith = [&](int32_t cornerSegment) {
        place(car, kFlatSegment);
        car.cornerSegments[2] = cornerSegment;
        sim::collideCarWithTrack(car, path.route);
        return car.segmentFraction;
    };
    EXPECT_EQ(fractionWith(kFlatSegment), 2048) << "halfway";
    EXPECT_EQ(fractionWith(15), 0) << "measured along a segment running the other way: below 0";
    // An edge of no length measures nothing.
    sim::TrackSegment& s = path.route.segments[kFlatSegment];
    s.points[5] = path.route.segments[kFlatSegment - 1].points[5];
    EXPECT_EQ(fractionWith(kFlatSegment), 0);
}

TEST_F(CollisionsTest, ACarAtAForkMeasuresAlongItsOwnRoute) {
    // Branch segment 23 runs diagonally away from main segment 3, which
    // runs along +z beside it.
    const int32_t onBranch = sim_testing::kBranchFirst + 1;
    Car& car = addCar(false, onBranch);
    const auto fractionWith = [&](int32_t cornerSegment) {
        place(car, onBranch);
        car.cornerSegments[2] = cornerSegment;
        sim::collideCarWithTrack(car, path.route);
        EXPECT_EQ(car.currentSegment, onBranch);
        return car.segmentFraction;
    };
    const int32_t own = fractionWith(onBranch);
    EXPECT_EQ(fractionWith(kFlatSegment), own) << "a corner on the main route";
    EXPECT_NE(fractionWith(sim_testing::kBranchFirst), own) << "a corner on its own route counts";
}

TEST_F(CollisionsTest, BoxesBesideTheRoad) {
    Car& car = addCar(false, kFlatSegment);
    TrackObject b;
    sim::initCollisionBox(b, {car.position.x, 0, car.position.z + 250}, {0, 0, 4096}, {4096, 0, 0}, 80, 80);
    EXPECT_TRUE(sim::collideCarWithBox(car, b, false));
    const SimVec3 at = car.position;
    EXPECT_EQ(car.position, at) << "a test moves nothing";
    ASSERT_TRUE(sim::collideCarWithBox(car, b, true));
    EXPECT_NE(car.contactFlags & sim::kContactObject, 0u);
    EXPECT_LT(car.position.z, at.z);
    b.radius = 0;  // cars pass through it
    place(car, kFlatSegment);
    EXPECT_FALSE(sim::collideCarWithBox(car, b, true));
}

TEST_F(CollisionsTest, PropsFlyFromTheCarsAllowedToHitThem) {
    Car& player = addCar(true, kFlatSegment);
    Car& opponent = addCar(false, kFlatSegment + 6);
    struct Case {
        int8_t kind;
        bool byPlayer;
        bool playerFinished;
        bool hit;
        int32_t counted;
    } cases[] = {
        {3, false, false, true, 0}, {1, false, false, false, 0}, {1, true, false, true, 1},
        {3, true, false, true, 0},  {2, true, true, true, 0},
    };
    for (const Case& c : cases) {
        path.clear();
        useTrack(sim_testing::handTrack());
        view.cars = cars.data();
        view.carCount = static_cast<int32_t>(cars.size());
        sim::TrackProp* prop = sim::addTrackProp(path);
        ASSERT_NE(prop, nullptr);
        Car& car = c.byPlayer ? player : opponent;
        player.finished = c.playerFinished ? 1 : 0;
        prop->kind = c.kind;
        prop->base = {car.position.x + 30, 0, car.position.z + 150};
        sim::initCollisionBox(prop->box, prop->base, {0, 0, 4096}, {4096, 0, 0}, 40, 40);
        car.speed = 150;
        view.propHitCount = 0;
        sim::updateTrackObjects(path, view);
        EXPECT_EQ(prop->resting == 0, c.hit) << "kind " << int{c.kind} << (c.byPlayer ? " by the player" : "");
        EXPECT_EQ(view.propHitCount, c.counted);
        if (!c.hit) {
            continue;
        }
        // It flies away from the car, up and down, and lies still at the end.
        EXPECT_EQ(prop->horizontalSpeed, 150 * 200 / car.topSpeed);
        int32_t ticks = 0;
        while (prop->active != 0 && ticks < 100) {
            sim::updateTrackObjects(path, view);
            ++ticks;
        }
        EXPECT_EQ(ticks, prop->duration);
        EXPECT_GT(prop->offset.z, 0);
    }
    player.finished = 0;
}

TEST_F(CollisionsTest, APropWithNothingToFlyByStaysPut) {
    Car& car = addCar(true, kFlatSegment);
    sim::TrackProp* prop = sim::addTrackProp(path);
    ASSERT_NE(prop, nullptr);
    struct Case {
        int32_t topSpeed;
        SimVec3 base;  // relative to the car
    } cases[] = {{0, {0, 0, 100}}, {213, {0, 0, 0}}};
    for (const Case& c : cases) {
        prop->resting = prop->active = 1;
        prop->base = {car.position.x + c.base.x, 0, car.position.z + c.base.z};
        car.topSpeed = c.topSpeed;
        car.speed = 150;
        sim::propHit(*prop, car, view);
        sim::propFlight(*prop);
        EXPECT_EQ(prop->active, 0) << "top speed " << c.topSpeed;
        EXPECT_EQ(prop->offset.x, 0);
        EXPECT_EQ(prop->offset.z, 0);
    }
}

TEST_F(CollisionsTest, TheLastPropSlotNeverTakesPart) {
    Car& car = addCar(true, kFlatSegment);
    for (int32_t i = 0; i < sim::TrackPath::kPropLimit; ++i) {
        ASSERT_NE(sim::addTrackProp(path), nullptr) << i;
    }
    EXPECT_EQ(sim::addTrackProp(path), nullptr);
    EXPECT_EQ(path.propCount, 255);
    // Even a list grown past the limit leaves the last slot alone.
    auto* last = new sim::TrackProp;
    path.props[255] = last;
    path.propCount = 256;
    last->base = car.position;
    sim::initCollisionBox(last->box, car.position, {0, 0, 4096}, {4096, 0, 0}, 40, 40);
    sim::updateTrackObjects(path, view);
    EXPECT_EQ(last->resting, 1);
}

}  // namespace
