// The demo set's tracks and cars as the game loads them, and the track
// generator's places checked against the game's own queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "packbuild/cars_writer.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/demo_cars.h"
#include "packbuild/track_generator.h"
#include "sim/car_data.h"
#include "sim/track_queries.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

using packbuild::DemoTrack;
using sim::SimVec3;

// Loads the generated tracks and cars through the game's own loaders and compares the result with
// what the generator says it made. The fixture writes both archives into a temporary program
// folder; loadTrack then fills the shared path, which segment reads, so both show the track loaded
// last. Each track is loaded with its start in segment 0, which keeps main-route numbers equal to
// the generator's. The checks on links, gates and places compare those numbers directly and depend
// on it.
constexpr int32_t kMinimapReach = 50000;
constexpr int32_t kBrakingTurn = 3192;  // the opponents brake for turns sharper than this

// Axes and units are the same on both sides, so the fields carry over as they are, unlike script
// positions.
SimVec3 toSim(const packbuild::TrackPoint& p) {
    return {p.x, p.y, p.z};
}

class DemoTracksTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetProgramState();
        folder.useAsProgramFolder();
        testing_support::writeBytes(folder.file("collisions.bar"), packbuild::demoCollisions());
        testing_support::writeBytes(folder.file("Cars.bar"), packbuild::demoCars());
    }

    // Loads track t with its start as a race script would give it.
    void loadTrack(int t) {
        // The start has to be given because it decides which segment becomes number 0.
        const SimVec3 start = toSim(packbuild::startPlace(packbuild::demoTrack(t)).point);
        ASSERT_EQ(sim::loadTrackPath(path, t, 8, 0, &start), sim::kTrackOk) << "track " << t;
    }

    // The reference points into path, so it is good only until the next loadTrack.
    const sim::TrackSegment& segment(int32_t i) const { return path.route.segments[i]; }

    testing_support::TempFolder folder;
    sim::TrackPath path;
};

TEST_F(DemoTracksTest, EveryTrackLoadsClosedAndWithinTheMinimap) {
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        loadTrack(t);
        const DemoTrack& track = packbuild::demoTrack(t);
        const sim::TrackRoute& r = path.route;
        ASSERT_EQ(r.mainCount, static_cast<int32_t>(track.main.size()));
        // The start lies in the file's segment 0, so nothing moved.
        EXPECT_EQ(segment(0).centre(), toSim(track.main[0].centre())) << "track " << t;
        int32_t shortest = INT32_MAX, longest = 0;
        for (int32_t i = 0; i < r.segmentCount; ++i) {
            const sim::TrackSegment& s = segment(i);
            shortest = std::min(shortest, s.length);
            longest = std::max(longest, s.length);
            // A cosine shrinks as the turn sharpens, so staying at or above the limit means no
            // turn here makes opponents brake for it.
            EXPECT_GE(std::abs(s.turnCosine), kBrakingTurn) << "track " << t << " segment " << i;
            for (const SimVec3& p : s.points) {
                // The larger of the two distances is compared, so the limit is a square around the
                // origin and not a circle.
                ASSERT_LE(std::max(std::abs(p.x), std::abs(p.z)), kMinimapReach) << "track " << t;
            }
            for (int k = 1; k <= 6; ++k) {
                ASSERT_GT(s.planeA.ny[static_cast<size_t>(k)], 0) << "the road faces up: track " << t;
                ASSERT_GT(s.planeB.ny[static_cast<size_t>(k)], 0) << "the road faces up: track " << t;
            }
        }
        // The lap closes: the last segment leads back to the first as any
        // other leads on.
        EXPECT_GE(shortest, 400) << "track " << t;
        // A lap that failed to close would show up here, as its last segment would have to bridge
        // the gap and grow far beyond the others.
        EXPECT_LE(longest, 900) << "track " << t;
        for (int32_t i = 0; i < path.objectCount; ++i) {
            const SimVec3& c = path.objects[i].centre;
            EXPECT_LE(std::max(std::abs(c.x), std::abs(c.z)), kMinimapReach);
        }
        EXPECT_EQ(path.objects[0].radius, 0) << "the banner over the start line lets cars through";
    }
}

// Road edges never fold back, and parts of the lap that are far apart
// along it are far apart on the ground: no track crosses itself.
TEST_F(DemoTracksTest, NoTrackFoldsOrCrossesItself) {
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        loadTrack(t);
        const sim::TrackRoute& r = path.route;
        for (int32_t i = 0; i < r.segmentCount; ++i) {
            const sim::TrackSegment& s = segment(i);
            const sim::TrackSegment& n = segment(sim::segmentAhead(r, i, 1));
            for (const size_t k : {size_t{0}, size_t{8}}) {
                // Tests that the outermost points of the next slice, 0 and 8, lie ahead of the
                // line across this one through points 1 and 7. On the inside of too tight a bend
                // an edge point would drop behind that line and the sign would turn.
                EXPECT_GT(sim::lineCross(n.points[k].x, n.points[k].z, s.points[1].x, s.points[1].z, s.points[7].x,
                                         s.points[7].z),
                          0)
                    << "track " << t << " segment " << i << " edge " << k;
            }
        }
        const int32_t m = r.mainCount;
        for (int32_t i = 0; i < m; ++i) {
            for (int32_t j = i + 10; j < m; ++j) {
                // The distance along the lap also runs the other way round. With 100 segments, 2
                // and 95 are 93 apart forwards but only 7 backwards, so they are neighbours and
                // may be close.
                if (m - (j - i) < 10) {
                    continue;
                }
                const SimVec3& a = segment(i).centre();
                const SimVec3& b = segment(j).centre();
                // Height is left out, so a road passing over another would count as crossing it.
                ASSERT_GE(std::hypot(a.x - b.x, a.z - b.z), 2 * 1400.0) << "track " << t << ": " << i << ", " << j;
            }
        }
    }
}

TEST_F(DemoTracksTest, BranchesAreLinkedAndGated) {
    int branches = 0;
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        loadTrack(t);
        const DemoTrack& track = packbuild::demoTrack(t);
        const sim::TrackRoute& r = path.route;
        ASSERT_EQ(r.branchCount, static_cast<int32_t>(track.branches.size()));
        for (int32_t b = 0; b < r.branchCount; ++b) {
            ++branches;
            const packbuild::TrackBranch& made = track.branches[static_cast<size_t>(b)];
            // Branch segments share one array with the main route, and a branch takes consecutive
            // places in it: a start of 120 and a length of 5 end at 124.
            const int32_t first = r.branchStarts[b], last = first + r.branchLengths[b] - 1;
            EXPECT_GE(r.branchLengths[b], 3);
            EXPECT_EQ(segment(first).link, made.forkSlice);
            EXPECT_EQ(segment(last).link, made.joinSlice);
            const sim::JunctionGate& gate = r.gates[b];
            EXPECT_EQ(gate.firstObject, made.entryGate);
            EXPECT_EQ(gate.secondObject, made.exitGate);
            // The gate lines part the two roads where a car may switch.
            EXPECT_NE(gate.entrySide, 2);
            EXPECT_NE(gate.exitSide, 2);
            // The two main segments after the fork and the two before the join must lie on the
            // other side of the gate line from the branch. The indices are not wrapped round the
            // lap, so a fork needs two main slices after it and a join two before it.
            for (int32_t k = 1; k <= 2; ++k) {
                EXPECT_NE(sim::sideOfGateLine(segment(made.forkSlice + k).centre(), gate.entryLine), gate.entrySide)
                    << "track " << t << ": the main road by the fork";
                EXPECT_NE(sim::sideOfGateLine(segment(made.joinSlice - k).centre(), gate.exitLine), gate.exitSide)
                    << "track " << t << ": the main road by the join";
            }
            EXPECT_EQ(sim::sideOfGateLine(segment(first + 3).centre(), gate.entryLine), gate.entrySide);
            // Gates number objects from 1, so entry gate 1 is objects[0].
            EXPECT_EQ(path.objects[made.entryGate - 1].radius, 0) << "gate markers let cars through";
        }
    }
    // Without a single branch in the set, the loop above would pass with nothing checked.
    EXPECT_GE(branches, 1);
}

TEST_F(DemoTracksTest, SurfacesAndLaneHintsAppear) {
    // Indexed by surface number, with place 0 unused. The results build up over all tracks, so no
    // single track has to show each surface; 2 is recorded but not required.
    std::array<bool, 5> surfaces{};
    bool hints = false;
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        loadTrack(t);
        for (int32_t i = 0; i < path.route.segmentCount; ++i) {
            const sim::TrackSegment& s = segment(i);
            if (s.surface > 0 && s.surface < 5) {
                surfaces[static_cast<size_t>(s.surface)] = true;
            }
            hints = hints || (s.aiFlags & 7) != 0;
        }
    }
    EXPECT_TRUE(surfaces[1] && surfaces[3] && surfaces[4]);
    EXPECT_TRUE(hints);
}

// Every place the generator gives lies in the segment it names, as the
// game's own test finds it: the race scripts rely on that.
TEST_F(DemoTracksTest, GeneratorPlacesLieInTheSegmentsTheyName) {
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        loadTrack(t);
        const DemoTrack& track = packbuild::demoTrack(t);
        const packbuild::TrackPlace start = packbuild::startPlace(track);
        EXPECT_EQ(start.segment, 0);
        EXPECT_TRUE(sim::isPointInSegment(path.route, toSim(start.point), 0));
        // Starting at -3000 puts the first two samples, -3000 and -1223, before the start line, so
        // placeOnTrack has to handle negative distances as well.
        for (double d = -3000; d < track.mainLength; d += 1777) {
            for (const double lateral : {-1150.0, -400.0, 0.0, 700.0, 1150.0}) {
                const packbuild::TrackPlace p = packbuild::placeOnTrack(track, d, lateral);
                ASSERT_TRUE(sim::isPointInSegment(path.route, toSim(p.point), p.segment))
                    << "track " << t << " at " << d << ", " << lateral;
                // Given the right segment as its third argument, the search must stay there and
                // not move to a neighbour.
                EXPECT_EQ(sim::findSegmentAt(path, toSim(p.point), p.segment), p.segment);
            }
        }
        for (size_t b = 0; b < track.branches.size(); ++b) {
            for (double d = 0; d < track.branches[b].length; d += 900) {
                const packbuild::TrackPlace p = packbuild::placeOnBranch(track, static_cast<int>(b), d, 300);
                ASSERT_TRUE(sim::isPointInSegment(path.route, toSim(p.point), p.segment)) << "track " << t;
            }
        }
    }
}

TEST_F(DemoTracksTest, EveryCarIsAcceptedWithItsFigures) {
    loadTrack(2);
    // The spawn info holds only pointers to the start and the angles, so both are declared outside
    // the loop and outlive each use.
    const SimVec3 start = toSim(packbuild::startPlace(packbuild::demoTrack(2)).point);
    const SimVec3 angles = {0, 1024, 0};
    for (int32_t k = 0; k < sim::kCarModelCount; ++k) {
        const packbuild::CarRecord record = packbuild::demoCarRecord(k);
        sim::CarSpawnInfo spawn;
        spawn.modelId = sim::carModelTable()[static_cast<size_t>(k)].modelNumber - 1;
        spawn.startPosition = &start;
        spawn.startAngles = &angles;
        spawn.isPlayer = 1;
        auto car = std::make_unique<sim::Car>(sim::RaceView{&path, nullptr, 0});
        // Stops the test on failure, because the checks below follow car->hull.
        ASSERT_EQ(sim::initCarFromModel(*car, spawn, sim::RaceView{&path, nullptr, 0}), sim::kCarOk) << "car " << k;
        EXPECT_GE(car->topGear + 1, 4);
        EXPECT_LE(car->topGear + 1, 8);
        // Turns km/h into the game's speed and drops the fraction: 200 * 160 / 135 gives 237.
        // Converting back gives 199, so the comparison is made in game units.
        EXPECT_EQ(car->topSpeed, record.gears.back().topSpeedKmh * 160 / 135);
        EXPECT_NE(record.gears[1].topSpeedKmh, 120);
        // Bodies are numbered from 1 but records from 0, hence k + 1 here and k above.
        const packbuild::DemoCarBody body = packbuild::demoCarBody(k + 1);
        // Front and rear must each be half the body's length, which puts the car's origin in the
        // middle. The tolerance of 1 takes up rounding.
        EXPECT_NEAR(car->hull->frontLength, body.length / 2, 1) << "car " << k;
        EXPECT_NEAR(car->hull->rearLength, body.length / 2, 1) << "car " << k;
        EXPECT_NEAR(car->hull->halfWidth, body.width / 2, 1) << "car " << k;
    }
}

}  // namespace
