// Where a point lies on the track: the car's walk, the junction switch,
// the hinted search, distances, zones and the edge push.

#include "sim/track_queries.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/car.h"
#include "sim/track_fixture.h"

namespace {

using sim::SimVec3;
using sim_testing::kBranchFirst;
using sim_testing::kBranchLast;
using sim_testing::kFork;
using sim_testing::kJoin;
using sim_testing::kMainSegments;

class TrackQueriesTest : public sim_testing::TrackFixture {
protected:
    void SetUp() override {
        TrackFixture::SetUp();
        ASSERT_EQ(load(sim_testing::handTrack()), sim::kTrackOk);
    }

    // A car of this race with its three segments round `current`.
    sim::Car& carAt(int32_t current) {
        car = std::make_unique<sim::Car>(sim::RaceView{&path, nullptr, 0});
        car->previousSegment = sim::segmentBehind(route(), current, 1);
        car->currentSegment = current;
        car->nextSegment = sim::segmentAhead(route(), current, 1);
        return *car;
    }

    std::array<int32_t, 3> indices() const { return {car->previousSegment, car->currentSegment, car->nextSegment}; }

    std::unique_ptr<sim::Car> car;
};

TEST_F(TrackQueriesTest, TheWalkFollowsAPointThreeSegmentsOn) {
    sim::Car& c = carAt(3);
    int32_t out = -7;
    // From between the lines of 2 and 3 to between those of 5 and 6.
    EXPECT_EQ(sim::trackSegmentOfCar(c, route(), {0, 0, 5500}, out, true), 6);
    EXPECT_EQ(indices(), (std::array<int32_t, 3>{5, 6, 7}));
    EXPECT_EQ(out, -7) << "out is written only for a switch";
    // And back again, across the lap line.
    EXPECT_EQ(sim::trackSegmentOfCar(c, route(), {500, 0, -500}, out, true), 0);
    EXPECT_EQ(indices(), (std::array<int32_t, 3>{kMainSegments - 1, 0, 1}));
}

TEST_F(TrackQueriesTest, WithoutSwitchingTheIndicesStayAsTheyWere) {
    sim::Car& c = carAt(3);
    int32_t out = -7;
    EXPECT_EQ(sim::trackSegmentOfCar(c, route(), {0, 0, 5500}, out, false), 6);
    EXPECT_EQ(out, 6);
    EXPECT_EQ(indices(), (std::array<int32_t, 3>{2, 3, 4}));
}

TEST_F(TrackQueriesTest, AWalkLongerThanTheRouteIsAPointOffTheTrack) {
    // Six segments whose cross lines all lie on z = 0: a point past it is
    // past every line, and the walk would go round for ever.
    std::vector<sim::TrackSegment> segments(6);
    for (sim::TrackSegment& s : segments) {
        s.points[1] = {-320, 0, 0};
        s.points[7] = {320, 0, 0};
    }
    sim::TrackRoute flat;
    flat.segments = segments.data();
    flat.mainCount = flat.segmentCount = 6;
    sim::Car& c = carAt(3);
    c.route = &flat;
    int32_t out = -7;
    EXPECT_EQ(sim::trackSegmentOfCar(c, flat, {0, 0, 100}, out, true), sim::kNoSegment);
    EXPECT_EQ(sim::trackSegmentOfCar(c, flat, {0, 0, 100}, out, false), sim::kNoSegment);
    EXPECT_EQ(out, -7);
    EXPECT_EQ(indices(), (std::array<int32_t, 3>{2, 3, 4}));
}

TEST_F(TrackQueriesTest, TheJunctionSwitchMovesCarsAcrossGateLines) {
    struct Case {
        const char* what;
        int32_t segment;
        SimVec3 point;
        int32_t result;
    };
    const Case cases[] = {
        {"two past the fork, on the branch side", kFork + 2, {-600, 0, 4200}, kBranchFirst + 2},
        {"one past the fork, on the branch side", kFork + 1, {-300, 0, 3500}, kBranchFirst + 1},
        {"two past the fork, on the main side", kFork + 2, {100, 0, 4200}, kFork + 2},
        {"on the branch, back on the main side", kBranchFirst + 1, {100, 0, 3200}, kFork + 1},
        {"on the branch, on its own side", kBranchFirst + 1, {-800, 0, 3200}, kBranchFirst + 1},
        {"before the join, on the branch side", kJoin - 1, {-700, 0, 7200}, kBranchLast - 1},
        {"on the branch near its end, on the main side", kBranchLast - 1, {0, 0, 7200}, kBranchLast - 1},
        {"far from any junction", 14, {3000, 0, 2500}, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::switchRouteAtJunction(route(), c.point, c.segment), c.result) << c.what;
    }
    // Through the walk, the switched segment takes its neighbours along.
    sim::Car& c = carAt(kFork + 1);
    int32_t out = -7;
    EXPECT_EQ(sim::trackSegmentOfCar(c, route(), {-600, 0, 3800}, out, true), kBranchFirst + 2);
    EXPECT_EQ(out, kBranchFirst + 2);
    EXPECT_EQ(indices(), (std::array<int32_t, 3>{kBranchFirst + 1, kBranchFirst + 2, kBranchFirst + 3}));
}

TEST_F(TrackQueriesTest, PointsOnAGateLineAndGatesOnTheirLineNeverSwitch) {
    const sim::JunctionGate& gate = route().gates[0];
    for (const SimVec3& onLine : {gate.entryLine[0], gate.entryLine[1]}) {
        EXPECT_EQ(sim::switchRouteAtJunction(route(), onLine, kFork + 2), kFork + 2);
        EXPECT_EQ(sim::switchRouteAtJunction(route(), onLine, kBranchFirst + 2), kBranchFirst + 2);
    }
    // A gate whose branch segment lies on its own line: side code 2.
    path.route.gates[0].entrySide = 2;
    path.route.gates[0].exitSide = 2;
    for (const int32_t i : {kFork + 1, kFork + 2, kBranchFirst + 1, kBranchFirst + 2, kJoin - 1, kBranchLast - 1}) {
        for (const SimVec3& p : {SimVec3{-600, 0, 4200}, SimVec3{100, 0, 3200}, SimVec3{-700, 0, 7200}}) {
            EXPECT_EQ(sim::switchRouteAtJunction(route(), p, i), i) << "segment " << i;
        }
    }
}

TEST_F(TrackQueriesTest, FindSegmentAtSearchesFromTheHint) {
    // Just past the fork the point lies in both the main segment and the
    // branch's first; segment 8 and the branch's last are the same place.
    const SimVec3 atFork = {-100, 0, 2100};
    ASSERT_TRUE(sim::isPointInSegment(route(), atFork, kFork));
    ASSERT_TRUE(sim::isPointInSegment(route(), atFork, kBranchFirst));
    EXPECT_EQ(sim::findSegmentAt(path, atFork, -1), kFork) << "in order from 0";
    EXPECT_EQ(sim::findSegmentAt(path, atFork, kBranchFirst), kBranchFirst) << "the hint first";
    EXPECT_EQ(sim::findSegmentAt(path, atFork, kBranchFirst + 1), kBranchFirst) << "then the one before it";
    const SimVec3 atJoin = {0, 0, 8200};
    ASSERT_TRUE(sim::isPointInSegment(route(), atJoin, kJoin));
    ASSERT_TRUE(sim::isPointInSegment(route(), atJoin, kBranchLast));
    EXPECT_EQ(sim::findSegmentAt(path, atJoin, 0), kBranchLast) << "hint 0 tests the last segment second";
    EXPECT_EQ(sim::findSegmentAt(path, atJoin, 7), kJoin) << "then the one after it";
    EXPECT_EQ(sim::findSegmentAt(path, {3000, 0, 500}, 3), 18) << "then onward round";
    // Nowhere: the hint, or 0 without one; a hint outside the route
    // searches everything.
    EXPECT_EQ(sim::findSegmentAt(path, {50000, 0, 0}, 5), 5);
    EXPECT_EQ(sim::findSegmentAt(path, {50000, 0, 0}, -1), 0);
    EXPECT_EQ(sim::findSegmentAt(path, {50000, 0, 0}, 999), 0);
    EXPECT_EQ(sim::findSegmentAt(path, {0, 0, 5500}, 999), 5);
    sim::TrackPath empty;
    EXPECT_EQ(sim::findSegmentAt(empty, {0, 0, 5500}, 3), sim::kNoSegment);
}

TEST_F(TrackQueriesTest, SegmentsAheadOfAndBehindTheCar) {
    sim::Car& c = carAt(kBranchFirst + 2);
    EXPECT_EQ(sim::carSegmentIndexAhead(c, 1), kBranchFirst + 3);
    EXPECT_EQ(sim::carSegmentIndexAhead(c, 5), kJoin + 1);
    EXPECT_EQ(sim::carSegmentIndexBehind(c, 1), kBranchFirst + 1);
    EXPECT_EQ(sim::carSegmentIndexBehind(c, 3), kFork - 1);
    for (const int32_t n : {0, -1, -50}) {
        EXPECT_EQ(sim::carSegmentIndexAhead(c, n), kBranchFirst + 2) << n;
        EXPECT_EQ(sim::carSegmentIndexBehind(c, n), kBranchFirst + 2) << n;
        EXPECT_EQ(sim::carSegmentAhead(c, n), &segment(kBranchFirst + 2)) << n;
    }
    EXPECT_EQ(sim::carSegmentAhead(c, 2), &segment(kBranchFirst + 4));
    EXPECT_EQ(sim::segmentAheadPtr(route(), kMainSegments - 1, 2), &segment(1));
    EXPECT_EQ(sim::segmentBehindPtr(route(), kBranchFirst, 1), &segment(kFork - 1));
}

TEST_F(TrackQueriesTest, DistancesCountABranchFromItsFork) {
    // Branch segment F + k stands at main position fork + k + 1.
    EXPECT_EQ(sim::segmentDistance(route(), kBranchFirst + 2, 1), kFork + 3 - 1);
    EXPECT_EQ(sim::segmentDistance(route(), 7, kBranchFirst + 1), 7 - (kFork + 2));
    EXPECT_EQ(sim::segmentDistance(route(), 1, 20), -19) << "not wrapped";
}

TEST_F(TrackQueriesTest, ZonesAcrossTheRoad) {
    // Between segment 4 and the one before it the lines run along z: point
    // 2 at x = -240, 3 at -160, 4 at 0, 5 at 160, 6 at 240. A point on a
    // line belongs to the zone nearer the centre, on line 4 to zone 3.
    struct Case {
        int32_t x, zone;
    };
    const Case cases[] = {{-390, 1}, {-241, 1}, {-240, 2}, {-200, 2}, {-160, 3}, {-10, 3}, {0, 3},
                          {10, 4},   {160, 4},  {200, 5},  {240, 5},  {241, 6},  {5000, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(sim::trackZoneOfPoint(c.x, 3500, segment(4), segment(3)), c.zone) << "x = " << c.x;
    }
}

TEST_F(TrackQueriesTest, PointsNearAnEdgeArePushedTo75Inside) {
    // Segment 4 runs up +z with its walls at x = -320 (point 1) and 320.
    struct Case {
        int32_t x, movedTo, result;
    };
    const Case cases[] = {
        {-245, -245, 0},  // exactly 75 inside: k = 0
        {-246, -245, 1},  //
        {-330, -245, 1},  // 10 outside
        {0, 0, 0},        //
        {250, 245, 1},    // the other edge
        {245, 245, 0},    //
    };
    for (const Case& c : cases) {
        sim::Car& car = carAt(4);
        SimVec3 p = {c.x, 77, 4500};
        EXPECT_EQ(sim::edgeDistanceNearCar(car, p, route()), c.result) << "x = " << c.x;
        EXPECT_EQ(p, (SimVec3{c.movedTo, 77, 4500})) << "x = " << c.x;
        EXPECT_EQ(indices(), (std::array<int32_t, 3>{3, 4, 5}));
    }
}

}  // namespace
