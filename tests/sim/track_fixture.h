#pragma once
// A small track laid out by hand, whose values can be worked out on paper,
// written with the content builder's writer into a fresh program folder.
//
// The main route runs round a 3000 by 10000 loop: 22 segments, the left
// side up +z (centres (0, 0) to (0, 8000), one every 1000), a diagonal to
// (1000, 9000), across to (2000, 9000), a diagonal to (3000, 8000), down
// the right side to (3000, 0), a diagonal to (2000, -1000), across to
// (1000, -1000) and a diagonal back. All flat but segment 20, 200 high.
// A branch of seven segments leaves at segment 2 and rejoins at segment 8,
// 1000 to the right of the left side: (0, 2000), (-1000, 3000) to
// (-1000, 7000), (0, 8000). Its gate lines run from the fork (and the
// join) to halfway between the two roads three segments on, both to
// (-500, 5000).
// Cross-sections are 800 wide, point 1 at 320 to the right of the centre.

#include <gtest/gtest.h>

#include <vector>

#include "packbuild/collisions_writer.h"
#include "sim/track_path.h"
#include "support/temp_folder.h"

namespace sim_testing {

constexpr int32_t kMainSegments = 22;
constexpr int32_t kFork = 2;
constexpr int32_t kJoin = 8;
constexpr int32_t kBranchFirst = 22;
constexpr int32_t kBranchLast = 28;
constexpr int32_t kEntryGate = 1;  // object numbers
constexpr int32_t kExitGate = 2;
constexpr int32_t kHillSegment = 20;

// The entry at the newest version, with the two gate objects, a box that
// cars pass through (kind 0x85) and a plain box (kind 4).
packbuild::CollisionEntry handTrack();
// The same main route without the branch.
packbuild::CollisionEntry handLoop();
// A flat ring of n segments round a circle of radius 4000, centres on
// multiples of 8.
packbuild::CollisionEntry handRing(int32_t segments);
// A flat 2000 by 30000 loop, centres 1000 apart: up +z from (0, 0) to
// (0, 30000) (segments 0 to 30), a quarter turn onto +x at segment 31, and
// back down. Segment k of the long side lies (31 - k) x 1000 of look-ahead
// from the turn.
packbuild::CollisionEntry handLongLoop();
constexpr int32_t kLongLoopTurn = 31;
// The centre of main segment i (or branch segment kBranchFirst + j).
sim::SimVec3 handCentre(int32_t segment);

class TrackFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Writes "collisions.bar" with an empty entry 0 and these after it.
    void writeTracks(const std::vector<packbuild::Bytes>& entries);
    // Writes the entry as track 1 and loads it.
    int32_t load(const packbuild::CollisionEntry& entry, const sim::SimVec3* start = nullptr);
    int32_t loadBytes(const packbuild::Bytes& entry, const sim::SimVec3* start = nullptr);

    const sim::TrackRoute& route() const { return path.route; }
    const sim::TrackSegment& segment(int32_t i) const { return path.route.segments[i]; }

    testing_support::TempFolder folder;
    sim::TrackPath path;
};

}  // namespace sim_testing
