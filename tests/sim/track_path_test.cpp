// The track path of "collisions.bar": header forms, routes, the start
// rotation, stepping along and across branches, objects, gates and the
// derived values, and damaged entries.

#include "sim/track_path.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/track_fixture.h"

namespace {

using packbuild::Bytes;
using packbuild::CollisionEntry;
using packbuild::CollisionHeader;
using sim::SimVec3;
using sim_testing::kBranchFirst;
using sim_testing::kBranchLast;
using sim_testing::kFork;
using sim_testing::kJoin;
using sim_testing::kMainSegments;

class TrackPathTest : public sim_testing::TrackFixture {
protected:
    void expectEmpty() const {
        EXPECT_EQ(path.route.segments, nullptr);
        EXPECT_EQ(path.route.segmentCount, 0);
        EXPECT_EQ(path.route.mainCount, 0);
        EXPECT_EQ(path.objects, nullptr);
        EXPECT_EQ(path.objectCount, 0);
    }
};

void putU16At(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void putU32At(Bytes& b, size_t at, uint32_t v) {
    putU16At(b, at, static_cast<uint16_t>(v));
    putU16At(b, at + 2, static_cast<uint16_t>(v >> 16));
}

TEST_F(TrackPathTest, HeaderFormsTellPointCountsFromVersions) {
    // 51 in the first word is the point count of an unversioned entry:
    // five segments, no objects.
    CollisionEntry five = sim_testing::handRing(5);
    five.header = CollisionHeader::kUnversioned;
    five.main.extraPoints = 6;
    five.objects = {sim_testing::handTrack().objects[2]};
    ASSERT_EQ(load(five), sim::kTrackOk);
    EXPECT_EQ(route().mainCount, 5);
    EXPECT_EQ(path.objectCount, 0) << "version 0 has no objects";
    // 50 is a version: with 198 points after it, objects follow.
    CollisionEntry fifty = sim_testing::handLoop();
    fifty.header = CollisionHeader::kVersioned;
    fifty.version = 50;
    fifty.objects = five.objects;
    Bytes bytes = packbuild::writeCollisionEntry(fifty);
    ASSERT_EQ(bytes[0], 50);
    ASSERT_EQ(load(fifty), sim::kTrackOk);
    EXPECT_EQ(route().mainCount, kMainSegments);
    EXPECT_EQ(route().branchCount, 0);
    EXPECT_EQ(path.objectCount, 1);
    // A versioned entry whose second word is above 50 has no branches.
    CollisionEntry versioned = sim_testing::handLoop();
    versioned.header = CollisionHeader::kVersioned;
    versioned.version = 3;
    bytes = packbuild::writeCollisionEntry(versioned);
    ASSERT_EQ(bytes[2] | bytes[3] << 8, kMainSegments * 9);
    ASSERT_EQ(loadBytes(bytes), sim::kTrackOk);
    EXPECT_EQ(route().branchCount, 0);
    EXPECT_EQ(route().segmentCount, kMainSegments);
}

TEST_F(TrackPathTest, PointsPastWholeSegmentsAreDropped) {
    CollisionEntry ring = sim_testing::handRing(11);
    ring.main.extraPoints = 1;  // 100 points
    ASSERT_EQ(load(ring), sim::kTrackOk);
    EXPECT_EQ(route().mainCount, 11);
    CollisionEntry loop = sim_testing::handLoop();
    loop.main.extraPoints = 8;
    ASSERT_EQ(load(loop), sim::kTrackOk);
    EXPECT_EQ(route().mainCount, kMainSegments);
}

TEST_F(TrackPathTest, TheStartSegmentBecomesSegmentZero) {
    const SimVec3 inThird = {0, 0, 3500};
    ASSERT_EQ(load(sim_testing::handTrack(), &inThird), sim::kTrackOk);
    EXPECT_EQ(segment(0).centre(), sim_testing::handCentre(3));
    EXPECT_EQ(segment(kMainSegments - 1).centre(), sim_testing::handCentre(2));
    // The branch keeps its indices and links to the moved fork and join.
    EXPECT_EQ(segment(kBranchFirst + 1).centre(), sim_testing::handCentre(kBranchFirst + 1));
    EXPECT_EQ(segment(kBranchFirst).link, kMainSegments - 1);
    EXPECT_EQ(segment(kBranchLast).link, kJoin - 3);
    EXPECT_EQ(segment(kMainSegments - 1).link, kBranchFirst);

    // A start in no segment, or only in the branch, keeps the file's order.
    for (const SimVec3& start : {SimVec3{50000, 0, 0}, SimVec3{-1000, 0, 3500}}) {
        ASSERT_EQ(load(sim_testing::handTrack(), &start), sim::kTrackOk);
        EXPECT_EQ(segment(0).centre(), sim_testing::handCentre(0));
        EXPECT_EQ(segment(kFork).link, kBranchFirst);
    }
}

TEST_F(TrackPathTest, SteppingCrossesBranchEndsAndTheLapLine) {
    ASSERT_EQ(load(sim_testing::handTrack()), sim::kTrackOk);
    const sim::TrackRoute& r = route();
    struct Case {
        bool ahead;
        int32_t from, n, to;
    };
    const Case cases[] = {
        {true, kMainSegments - 1, 1, 0},             // the main route closes
        {true, 5, 3, 8},                             //
        {true, kBranchFirst, 3, kBranchFirst + 3},   // inside the branch
        {true, kBranchLast - 1, 1, kJoin},           // off the branch's end onto the join
        {true, kBranchLast - 1, 3, kJoin + 2},       //
        {true, kBranchLast, 0, kJoin},               // the last segment stands on the join
        {false, kBranchFirst, 1, kFork - 1},         // back off the branch's start
        {false, kBranchFirst + 1, 1, kBranchFirst},  // the first segment is still the branch
        {false, kBranchFirst + 1, 3, kFork - 2},     //
        {false, 0, 1, kMainSegments - 1},            //
        {true, 0, kMainSegments, 0},                 // bounded: a whole lap wraps
        {true, 3, -1, 2},                            // bounded: a negative step goes back
        {false, 3, -2, 5},                           //
    };
    for (const Case& c : cases) {
        const int32_t got = c.ahead ? sim::segmentAhead(r, c.from, c.n) : sim::segmentBehind(r, c.from, c.n);
        EXPECT_EQ(got, c.to) << (c.ahead ? "ahead of " : "behind ") << c.from << " by " << c.n;
    }
}

TEST_F(TrackPathTest, PointsOnACrossLineAreInNeitherSegment) {
    ASSERT_EQ(load(sim_testing::handTrack()), sim::kTrackOk);
    const sim::TrackRoute& r = route();
    // Segment 3 runs from z = 3000 to z = 4000 on the left side.
    EXPECT_TRUE(sim::isPointInSegment(r, {0, 0, 3500}, 3));
    EXPECT_TRUE(sim::isPointInSegment(r, {-300, 0, 3001}, 3));
    EXPECT_FALSE(sim::isPointInSegment(r, {0, 0, 3000}, 3));
    EXPECT_FALSE(sim::isPointInSegment(r, {0, 0, 3000}, 2));
    EXPECT_FALSE(sim::isPointInSegment(r, {-320, 0, 3500}, 3)) << "on the wall line";
    EXPECT_FALSE(sim::isPointInSegment(r, {-330, 0, 3500}, 3));
    EXPECT_EQ(sim::nearestSegment(r, 10, 3990, 0, kMainSegments - 1), 4);
    EXPECT_EQ(sim::nearestSegment(r, -100, 2000, 0, r.segmentCount - 1), kFork)
        << "the fork and the branch's first segment tie: the lower index";
    EXPECT_EQ(sim::nearestSegment(r, 0, 3500, 0, -1), -1);
}

TEST_F(TrackPathTest, GatesTakeTheNearerObjectFirstAndTheLongerAxis) {
    ASSERT_EQ(load(sim_testing::handTrack()), sim::kTrackOk);
    const sim::JunctionGate& gate = route().gates[0];
    EXPECT_EQ(gate.firstObject, sim_testing::kEntryGate);
    EXPECT_EQ(gate.secondObject, sim_testing::kExitGate);
    // The entry line runs along the marker from the fork toward (-500, 5000);
    // the branch's third segment lies on one side of it, the main route's on
    // the other.
    EXPECT_NE(gate.entrySide, 2);
    EXPECT_NE(sim::sideOfGateLine(segment(kFork + 2).centre(), gate.entryLine), gate.entrySide);
    EXPECT_NE(gate.exitSide, 2);
    EXPECT_NE(sim::sideOfGateLine(segment(kJoin - 2).centre(), gate.exitLine), gate.exitSide);

    // Square boxes tie: the line runs along axis B. Swapped numbers still
    // give the nearer object first; at equal distances the first read wins.
    CollisionEntry squares = sim_testing::handTrack();
    squares.objects.push_back(squares.objects[2]);
    squares.objects[4].corners = {
        packbuild::TrackPoint{1100, 0, 2100}, {1100, 0, 1900}, {900, 0, 2100}, {900, 0, 1900}};
    squares.objects.push_back(squares.objects[4]);
    for (auto& c : squares.objects[5].corners) {
        c.x -= 2000;
    }
    squares.gates = {{4, 3}};
    ASSERT_EQ(load(squares), sim::kTrackOk);
    const sim::JunctionGate& tie = route().gates[0];
    EXPECT_EQ(tie.firstObject, 3);
    const sim::TrackObject& box = path.objects[2];
    ASSERT_EQ(box.halfA, box.halfB);
    EXPECT_EQ(tie.entryLine[0], (SimVec3{1500, 0, 4000 + 92}));
    EXPECT_EQ(tie.entryLine[1], (SimVec3{1500, 0, 4000 - 92}));
    for (const std::array<int32_t, 2>& numbers : {std::array<int32_t, 2>{5, 6}, {6, 5}}) {
        squares.gates = {numbers};
        ASSERT_EQ(load(squares), sim::kTrackOk);
        EXPECT_EQ(route().gates[0].firstObject, numbers[0]) << "both 1000 from the fork";
    }
}

TEST_F(TrackPathTest, GateNumbersOutsideTheObjectsGiveNoGate) {
    for (const std::array<int32_t, 2>& numbers :
         {std::array<int32_t, 2>{0, 2}, {1, -1}, {1, 5}, {9, 9}, {INT32_MIN, 1}}) {
        CollisionEntry entry = sim_testing::handTrack();
        entry.gates = {numbers};
        ASSERT_EQ(load(entry), sim::kTrackOk) << numbers[0] << ", " << numbers[1];
        const sim::JunctionGate& gate = route().gates[0];
        EXPECT_EQ(gate.firstObject, 0);
        EXPECT_EQ(gate.entryLine[0], SimVec3{});
    }
}

TEST_F(TrackPathTest, KindBitSevenStopsCollisionsFromVersionSix) {
    CollisionEntry entry = sim_testing::handTrack();
    ASSERT_EQ(load(entry), sim::kTrackOk);
    ASSERT_EQ(path.objectCount, 4);
    EXPECT_EQ(path.objectKinds[2], 5);
    EXPECT_EQ(path.objects[2].radius, 0);
    EXPECT_EQ(path.objectKinds[3], 4);
    EXPECT_EQ(path.objects[3].radius, math::tableSqrt(42 * 42 * 2)) << "half sizes 50 - 8";
    entry.version = 5;
    ASSERT_EQ(load(entry), sim::kTrackOk);
    EXPECT_EQ(path.objectKinds[2], 5);
    EXPECT_EQ(path.objects[2].radius, math::tableSqrt(92 * 92 * 2));
}

TEST_F(TrackPathTest, DerivedValuesOfTheHandLoop) {
    ASSERT_EQ(load(sim_testing::handLoop()), sim::kTrackOk);
    EXPECT_EQ(path.lapCount, 5);
    EXPECT_EQ(path.gameMode, 0);
    EXPECT_EQ(path.carCount, 8);
    EXPECT_EQ(route().surfaceDragValues, (std::array<uint8_t, 3>{64, 24, 4}));
    // 1000 apart reads 999 through the table; a diagonal 1413.
    EXPECT_EQ(segment(0).length, 999);
    EXPECT_EQ(segment(8).length, 1413);
    // Straight on: u = (0, 4100), 4100 x 4100 >> 12 held at 4096. Into the
    // diagonal: (0, 4100) . (2898, 2898) >> 12 = 2900, turning toward -x.
    EXPECT_EQ(segment(3).turnCosine, 4096);
    EXPECT_EQ(segment(7).turnCosine, -2900);
    EXPECT_EQ(segment(8).turnCosine, -2900);
    // Headings of the arrival: +z, (+x, +z), (+x, -z), -z.
    EXPECT_EQ(segment(1).heading, 0);
    EXPECT_EQ(segment(9).heading, 255);
    EXPECT_EQ(segment(11).heading, 769);
    EXPECT_EQ(segment(12).heading, 1024);
    // Up 200 over 1413, then down 200 over 999.
    EXPECT_EQ(segment(5).pitch, 0);
    EXPECT_EQ(segment(20).pitch, 45);
    EXPECT_EQ(segment(21).pitch, 1984);
    EXPECT_EQ(segment(5).orientation, math::kIdentityQ15);
    // Strip 1 of segment 2: across (4096, 0, 0) and back (0, 0, -4100)
    // give (0, 4100, 0); the other triangle (327, 0, 4091) by (4096, 0, 0).
    const sim::TrackSegment& s = segment(2);
    EXPECT_EQ((std::array<int32_t, 4>{s.planeA.nx[1], s.planeA.ny[1], s.planeA.nz[1], s.planeA.d[1]}),
              (std::array<int32_t, 4>{0, 4100, 0, 0}));
    EXPECT_EQ((std::array<int32_t, 4>{s.planeB.nx[1], s.planeB.ny[1], s.planeB.nz[1], s.planeB.d[1]}),
              (std::array<int32_t, 4>{0, 4091, 0, 0}));
    EXPECT_EQ(s.planeA.ny[0], 0);
    EXPECT_EQ(s.planeA.ny[7], 0);
    for (int32_t i = 0; i < route().segmentCount; ++i) {
        EXPECT_EQ(segment(i).branchFirst, -1);
        EXPECT_EQ(segment(i).link, -1);
    }
}

// Each entry is the hand track with one thing wrong; `at` counts from the
// start of the written entry.
TEST_F(TrackPathTest, DamagedEntriesAreRefusedAndLeaveThePathEmpty) {
    const Bytes good = packbuild::writeCollisionEntry(sim_testing::handTrack());
    constexpr size_t kTotalPoints = 4, kMainPoints = 8, kFirstPoint = 10;
    const size_t objectsAt = good.size() - 8 - 4 * (4 * 12 + 1) - 2;
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t result;
    };
    std::vector<Case> cases;
    const auto damaged = [&](const char* what, int32_t result, auto change) {
        Bytes b = good;
        change(b);
        cases.push_back({what, b, result});
    };
    damaged("cut short in the routes", sim::kTrackDamaged, [](Bytes& b) { b.resize(b.size() / 2); });
    damaged("cut short in the gates", sim::kTrackDamaged, [](Bytes& b) { b.resize(b.size() - 3); });
    constexpr uint32_t kAllSegments = kBranchLast + 1;
    damaged("routes past the header total", sim::kTrackDamaged,
            [&](Bytes& b) { putU32At(b, kTotalPoints, (kAllSegments - 1) * 9); });
    damaged("a total with room no route fills", sim::kTrackDamaged,
            [&](Bytes& b) { putU32At(b, kTotalPoints, (kAllSegments + 2) * 9); });
    damaged("a main route of 50 points", sim::kTrackDamaged, [&](Bytes& b) { putU16At(b, kMainPoints, 50); });
    damaged("no segments", sim::kTrackDamaged, [&](Bytes& b) {
        putU32At(b, kTotalPoints, 0);
        putU16At(b, kMainPoints, 0);
    });
    damaged("more objects than the entry holds", sim::kTrackDamaged, [&](Bytes& b) { putU16At(b, objectsAt, 5); });
    damaged("a centre on its successor's", sim::kTrackDegenerate,
            [&](Bytes& b) { std::memcpy(&b[kFirstPoint + 54 * 5], &b[kFirstPoint + 54 * 4], 54); });
    damaged("two strip points on one another", sim::kTrackDegenerate,
            [&](Bytes& b) { std::memcpy(&b[kFirstPoint + 54 * 4 + 12], &b[kFirstPoint + 54 * 4 + 6], 6); });
    damaged("a strip standing upright", sim::kTrackDegenerate, [&](Bytes& b) {
        // Point 2 of segment 4 moved straight above point 1.
        std::memcpy(&b[kFirstPoint + 54 * 4 + 12], &b[kFirstPoint + 54 * 4 + 6], 6);
        putU16At(b, kFirstPoint + 54 * 4 + 14, 50);
    });
    damaged("a centre 46341 from its neighbours", sim::kTrackDegenerate, [&](Bytes& b) {
        for (size_t k = 0; k < 9; ++k) {
            putU16At(b, kFirstPoint + 54 * 4 + 6 * k, static_cast<uint16_t>(46400 / 8 + 40 * k));
        }
    });
    for (const Case& c : cases) {
        EXPECT_EQ(loadBytes(c.bytes), c.result) << c.what;
        expectEmpty();
    }
    // A branch of two segments has no third segment for its gate sides.
    CollisionEntry shortBranch = sim_testing::handTrack();
    shortBranch.branches[0].segments.resize(2);
    EXPECT_EQ(load(shortBranch), sim::kTrackDegenerate);
    expectEmpty();
}

TEST_F(TrackPathTest, MissingFilesAndEntriesAreReported) {
    EXPECT_EQ(sim::loadTrackPath(path, 1, 8, 0, nullptr), sim::kTrackMissing);
    expectEmpty();
    writeTracks({packbuild::writeCollisionEntry(sim_testing::handTrack())});
    EXPECT_EQ(sim::loadTrackPath(path, 2, 8, 0, nullptr), sim::kTrackNoEntry);
    EXPECT_EQ(sim::loadTrackPath(path, -1, 8, 0, nullptr), sim::kTrackNoEntry);
    EXPECT_EQ(sim::loadTrackPath(path, 0, 8, 0, nullptr), sim::kTrackDamaged) << "the empty entry 0";
    ASSERT_EQ(sim::loadTrackPath(path, 1, 8, 0, nullptr), sim::kTrackOk);
    // A later failure empties a loaded path.
    EXPECT_EQ(sim::loadTrackPath(path, 3, 8, 0, nullptr), sim::kTrackNoEntry);
    expectEmpty();
}

// The entry laid out by hand in the order the file holds it, against the
// writer's bytes, and the fields the loader takes from it.
TEST_F(TrackPathTest, TheWriterLaysOutAnEntryAsTheFileDoes) {
    CollisionEntry entry = sim_testing::handTrack();
    entry.main.surfaces[5] = {0xFD, 0x77, 0x05};
    entry.main.surfaces[6] = {0x04, 0x00, 0xFE};
    Bytes hand = {6, 0, 1, 0};  // version 6, one branch
    const auto u16 = [&hand](uint32_t v) {
        hand.push_back(static_cast<uint8_t>(v));
        hand.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const auto putRoute = [&](const packbuild::CollisionRoute& r) {
        for (const packbuild::CollisionSegment& s : r.segments) {
            for (int16_t v : s) {
                u16(static_cast<uint16_t>(v));
            }
        }
        for (const std::array<uint8_t, 3>& surface : r.surfaces) {
            hand.insert(hand.end(), surface.begin(), surface.end());
        }
    };
    u32((kBranchLast + 1) * 9);  // points of all routes
    u16(kMainSegments * 9);      // points of the main route
    putRoute(entry.main);
    u16((kBranchLast - kBranchFirst + 1) * 9);
    putRoute(entry.branches[0]);
    u16(4);
    for (const packbuild::TrackBox& box : entry.objects) {
        for (const packbuild::TrackPoint& c : box.corners) {
            u32(static_cast<uint32_t>(c.x));
            u32(static_cast<uint32_t>(c.y));
            u32(static_cast<uint32_t>(c.z));
        }
        hand.push_back(box.kind);
    }
    u32(1);
    u32(2);
    EXPECT_EQ(packbuild::writeCollisionEntry(entry), hand);
    ASSERT_EQ(loadBytes(hand), sim::kTrackOk);
    EXPECT_EQ(segment(5).surface, -3);
    EXPECT_EQ(segment(5).aiFlags, 5);
    EXPECT_EQ(segment(6).surface, 4);
    EXPECT_EQ(segment(6).aiFlags, -2) << "sign-extended";
    EXPECT_EQ(segment(kBranchFirst + 1).centre(), sim_testing::handCentre(kBranchFirst + 1));
    EXPECT_EQ(path.objectKinds[0], 2);
    EXPECT_EQ(route().gates[0].secondObject, 2);
    // Before version 5 each segment has one surface byte, which is not read.
    entry.version = 4;
    ASSERT_EQ(load(entry), sim::kTrackOk);
    EXPECT_EQ(segment(5).surface, 0);
    EXPECT_EQ(segment(6).aiFlags, 0);
}

}  // namespace
