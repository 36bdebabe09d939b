#pragma once
// The demo tracks' geometry: the one source that "collisions.bar", the race
// scripts, the scenes and the racing lines derive from, so that every file
// of a track describes the same place.
//
// Axes are the track's: x and z on the ground, y up, in world units (about
// 1.5 cm each; a car is some 430 long and 190 wide). The scene and script
// files use other axes: toSceneAxes converts.
//
// A route is a chain of cross-section slices; segment i runs from slice i to
// the next slice. The main route is closed (after the last slice comes
// slice 0); a branch leaves the main route at its fork slice and rejoins it
// at its join slice, its first and last slices standing exactly on those two.
// Slice 0 of the main route is the start line, and startPlace() lies inside
// segment 0, so the game keeps these segment numbers when it loads the track.

#include <array>
#include <cstdint>
#include <vector>

namespace packbuild {

constexpr int kFirstDemoTrack = 1;
constexpr int kLastDemoTrack = 8;

// A point in track axes, world units.
struct TrackPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// A point in the axes of "sceneslib.bar" and "scripts.bar": x = -track x,
// y = track z, z = height (track y).
struct ScenePoint {
    float x = 0;
    float y = 0;
    float z = 0;
};
ScenePoint toSceneAxes(const TrackPoint& p);

// The cross-section points 0 to 8 stand at these lateral offsets from the
// centre line, positive toward the driver's right: 4 the centre, 3 and 5
// the edges of the tarmac, 2 and 6 the kerbs, 1 and 7 the walls, 0 and 8
// the ground beyond them.
constexpr int kSlicePoints = 9;
constexpr std::array<int32_t, kSlicePoints> kSliceOffsets = {1400, 1200, 1000, 800, 0, -800, -1000, -1200, -1400};
constexpr int32_t kRoadHalfWidth = 800;
constexpr int32_t kWallHalfWidth = 1200;

// One cross-section, where a segment begins.
struct TrackSlice {
    int32_t segment = 0;                            // the segment's index in the track's "collisions.bar" entry
    std::array<TrackPoint, kSlicePoints> points{};  // multiples of 8, as the game holds them; all at one height
    double directionX = 0;                          // unit direction of travel on the ground
    double directionZ = 1;
    int32_t heading = 0;  // that direction in 2048 units a turn: 0 along +z, 512 along +x (a car facing it
                          // has yaw heading + 1024)
    double distance = 0;  // along the route from its first slice's centre, on the ground
    int8_t surface = 0;   // first surface byte: 1, 3 and 4 are the slippery kinds
    uint8_t aiFlags = 0;  // lane hints for the opponents: bits 0, 1 and 2

    const TrackPoint& centre() const { return points[4]; }
};

// A box beside or over the road: four corners as "collisions.bar" stores
// them, c0 = C + A + B, c1 = C + A - B, c2 = C - A + B, c3 = C - A - B.
struct TrackBox {
    std::array<TrackPoint, 4> corners{};
    uint8_t kind = 0;  // bit 7: cars pass through it
};

constexpr uint8_t kBoxPassThrough = 0x80;
constexpr uint8_t kBoxBarrier = 1;  // a block that cars hit
constexpr uint8_t kBoxGate = 2;     // a junction gate's marker line (always with kBoxPassThrough)
constexpr uint8_t kBoxGantry = 3;   // the banner over the start line (with kBoxPassThrough)

struct TrackBranch {
    std::vector<TrackSlice> slices;  // the first on the fork slice, the last on the join slice
    int32_t forkSlice = 0;           // main-route slices it leaves and rejoins
    int32_t joinSlice = 0;
    int32_t entryGate = 0;  // object numbers counted from 1: the gate lines by the fork and by the join
    int32_t exitGate = 0;
    double length = 0;  // along the branch from its first slice's centre to its last
};

struct DemoTrack {
    int number = 0;                // 1 to 8
    std::vector<TrackSlice> main;  // closed
    double mainLength = 0;         // once round, on the ground
    std::vector<TrackBranch> branches;
    std::vector<TrackBox> objects;  // object k + 1 of the entry
};

// Track 1 to 8; the same on every call.
const DemoTrack& demoTrack(int number);

// A place on a route.
struct TrackPlace {
    TrackPoint point;       // at the road's height there
    int32_t segment = 0;    // the segment it lies in
    double directionX = 0;  // direction of travel there, on the ground
    double directionZ = 1;
    int32_t heading = 0;  // as TrackSlice::heading
};

// The place `distance` along the main route from slice 0's centre (any
// value: it wraps both ways, so -600 lies in the last segment) and `lateral`
// from the centre line toward the driver's right (negative: left). While
// |lateral| < kWallHalfWidth the point lies strictly inside `segment` as the
// game tests it, never on a cross line.
TrackPlace placeOnTrack(const DemoTrack& track, double distance, double lateral);
// The same along branch b (0 upward) from its first slice; distance is
// kept within the branch.
TrackPlace placeOnBranch(const DemoTrack& track, int branch, double distance, double lateral);
// Where a race's start record goes: the middle of segment 0 on the centre line.
TrackPlace startPlace(const DemoTrack& track);
// The point lies inside a segment of one of the track's branches, as the
// game tests it: near a fork or a join, where a branch still overlaps the
// main road, a point can lie in both routes.
bool liesOnBranch(const DemoTrack& track, const TrackPoint& point);

}  // namespace packbuild
