/*
 * Lays small test tracks from lists of road centres. Each centre becomes a slice of nine points
 * square to the road, the slices form a closed route, and handTrack adds a branch, gates and boxes
 * to the main loop. The fixture writes such an entry to a collisions pack in a temporary folder
 * and loads it back through the track loader. Coordinates are stored divided by 8, so centres are
 * kept to multiples of 8.
 */
#include "sim/track_fixture.h"

#include <cmath>

#include "support/app_fixture.h"

namespace sim_testing {
namespace {

using packbuild::CollisionRoute;
using packbuild::CollisionSegment;
using packbuild::TrackBox;
using packbuild::TrackPoint;

// Distances from the road's centre for points 0 to 8. The 0 at index 4 puts the centre itself in
// every slice.
constexpr int32_t kOffsets[9] = {400, 320, 240, 160, 0, -160, -240, -320, -400};

struct Centre {
    int32_t x, y, z;
};

// Nine centres up, two across, nine down and two back: 22 in all. On the first straight the index
// is z / 1000, and centre 20 is the only one with height.
std::vector<Centre> mainCentres() {
    std::vector<Centre> c;
    for (int32_t z = 0; z <= 8000; z += 1000) {
        c.push_back({0, 0, z});
    }
    c.push_back({1000, 0, 9000});
    c.push_back({2000, 0, 9000});
    for (int32_t z = 8000; z >= 0; z -= 1000) {
        c.push_back({3000, 0, z});
    }
    c.push_back({2000, 200, -1000});
    c.push_back({1000, 0, -1000});
    return c;
}

// The ends lie on main centres 2 and 8, so the branch leaves the first straight and rejoins it
// 6000 further on.
const std::vector<Centre> kBranch = {{0, 0, 2000},     {-1000, 0, 3000}, {-1000, 0, 4000}, {-1000, 0, 5000},
                                     {-1000, 0, 6000}, {-1000, 0, 7000}, {0, 0, 8000}};

int32_t snap8(double v) {
    return static_cast<int32_t>(std::lround(v / 8.0)) * 8;
}

// A slice across the road at c, square to the mean of the directions
// from `before` and toward `after`.
CollisionSegment sliceAt(const Centre& before, const Centre& c, const Centre& after) {
    const double ax = c.x - before.x, az = c.z - before.z, bx = after.x - c.x, bz = after.z - c.z;
    // Both directions are scaled to length one first, so a long stretch does not outweigh a short
    // one. Neighbouring centres must differ, and the road must not turn straight back, or a length
    // of zero would be divided by.
    double dx = ax / std::hypot(ax, az) + bx / std::hypot(bx, bz);
    double dz = az / std::hypot(ax, az) + bz / std::hypot(bx, bz);
    const double d = std::hypot(dx, dz);
    dx /= d;
    dz /= d;
    CollisionSegment s{};
    for (size_t k = 0; k < 9; ++k) {
        // (-dz, dx) is the direction across the road. For a road along +z at (0, 0, 5000), point 0
        // lies at x -400 and is stored as -50 with z 625. The stored value must fit in 16 bits.
        s[3 * k] = static_cast<int16_t>(snap8(c.x - kOffsets[k] * dz) / 8);
        s[3 * k + 1] = static_cast<int16_t>(c.y / 8);
        s[3 * k + 2] = static_cast<int16_t>(snap8(c.z + kOffsets[k] * dx) / 8);
    }
    return s;
}

CollisionRoute routeOf(const std::vector<CollisionSegment>& segments) {
    CollisionRoute r;
    r.segments = segments;
    r.surfaces.assign(segments.size(), {0, 0, 0});
    return r;
}

// A thin box from p to q whose longer axis is the line between them.
TrackBox gateBox(const Centre& p, const Centre& q) {
    const double dx = q.x - p.x, dz = q.z - p.z, len = std::hypot(dx, dz);
    // A vector of length 16 square to the line, used on both sides, so the box is 32 thick.
    const double bx = -dz / len * 16, bz = dx / len * 16;
    const double cx = (p.x + q.x) / 2.0, cz = (p.z + q.z) / 2.0;
    TrackBox box;
    const double sa[4] = {1, 1, -1, -1}, sb[4] = {1, -1, 1, -1};
    for (size_t k = 0; k < 4; ++k) {
        box.corners[k] = {static_cast<int32_t>(std::lround(cx + sa[k] * dx / 2 + sb[k] * bx)), 0,
                          static_cast<int32_t>(std::lround(cz + sa[k] * dz / 2 + sb[k] * bz))};
    }
    box.kind = 0x82;
    return box;
}

TrackBox square(int32_t x, int32_t z, int32_t half, uint8_t kind) {
    TrackBox box;
    // The corners come in the same sign order as in gateBox: ++, +-, -+, --.
    box.corners = {TrackPoint{x + half, 0, z + half}, TrackPoint{x + half, 0, z - half},
                   TrackPoint{x - half, 0, z + half}, TrackPoint{x - half, 0, z - half}};
    box.kind = kind;
    return box;
}

packbuild::CollisionEntry loopThrough(const std::vector<Centre>& c) {
    const size_t n = c.size();
    std::vector<CollisionSegment> segments;
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0; the
        // neighbours of the first and last centre are each other.
        segments.push_back(sliceAt(c[(i + n - 1) % n], c[i], c[(i + 1) % n]));
    }
    packbuild::CollisionEntry entry;
    entry.main = routeOf(segments);
    return entry;
}

}  // namespace

// Numbers from kMainSegments on count into the branch, so kMainSegments + 2 is kBranch[2], at
// (-1000, 0, 4000). The index is not checked.
sim::SimVec3 handCentre(int32_t segment) {
    const Centre c = segment < kMainSegments ? mainCentres()[static_cast<size_t>(segment)]
                                             : kBranch[static_cast<size_t>(segment - kMainSegments)];
    return {c.x, c.y, c.z};
}

packbuild::CollisionEntry handLoop() {
    return loopThrough(mainCentres());
}

// Equal angles on a circle of radius 4000, starting at (0, 0, 4000) and going toward +x. With six
// segments the next centre is (3464, 0, 2000).
packbuild::CollisionEntry handRing(int32_t segments) {
    std::vector<Centre> c;
    for (int32_t i = 0; i < segments; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / segments;
        c.push_back({snap8(4000 * std::sin(a)), 0, snap8(4000 * std::cos(a))});
    }
    return loopThrough(c);
}

// 31 centres up, one across, 31 down and one back make 64 segments.
packbuild::CollisionEntry handLongLoop() {
    std::vector<Centre> c;
    for (int32_t z = 0; z <= 30000; z += 1000) {
        c.push_back({0, 0, z});
    }
    c.push_back({1000, 0, 30000});
    for (int32_t z = 30000; z >= 0; z -= 1000) {
        c.push_back({2000, 0, z});
    }
    c.push_back({1000, 0, 0});
    return loopThrough(c);
}

packbuild::CollisionEntry handTrack() {
    packbuild::CollisionEntry entry = handLoop();
    const std::vector<Centre> c = mainCentres();
    std::vector<CollisionSegment> branch;
    // The branch's first and last slices are copied from the main route, not computed from
    // kBranch, so both routes share exactly the same points where they meet.
    branch.push_back(entry.main.segments[kFork]);
    for (size_t j = 1; j + 1 < kBranch.size(); ++j) {
        branch.push_back(sliceAt(kBranch[j - 1], kBranch[j], kBranch[j + 1]));
    }
    branch.push_back(entry.main.segments[kJoin]);
    entry.branches = {routeOf(branch)};
    // Both gate boxes end at (-500, 0, 5000), midway between the main road at x 0 and the branch
    // at x -1000.
    entry.objects = {gateBox(c[kFork], {-500, 0, 5000}), gateBox(c[kJoin], {-500, 0, 5000}),
                     square(1500, 4000, 100, 0x85), square(1500, 6000, 50, 4)};
    entry.gates = {{kEntryGate, kExitGate}};
    return entry;
}

void TrackFixture::SetUp() {
    testing_support::resetProgramState();
    folder.useAsProgramFolder();
}

void TrackFixture::writeTracks(const std::vector<packbuild::Bytes>& entries) {
    // Position 0 is an empty entry, so the first track given is number 1, the one loadBytes asks
    // for.
    std::vector<packbuild::Bytes> all = {packbuild::Bytes{}};
    all.insert(all.end(), entries.begin(), entries.end());
    testing_support::writeBytes(folder.file("collisions.bar"), packbuild::writeCollisions(all));
}

int32_t TrackFixture::load(const packbuild::CollisionEntry& entry, const sim::SimVec3* start) {
    return loadBytes(packbuild::writeCollisionEntry(entry), start);
}

int32_t TrackFixture::loadBytes(const packbuild::Bytes& entry, const sim::SimVec3* start) {
    writeTracks({entry});
    return sim::loadTrackPath(path, 1, 8, 0, start);
}

}  // namespace sim_testing
