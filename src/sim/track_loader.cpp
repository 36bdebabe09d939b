// loadTrackPath: one entry of "collisions.bar" read, checked and turned
// into the race's TrackPath with every per-segment value derived.

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "math/fixed_q15.h"
#include "math/tables.h"
#include "sim/internal/pack_entry.h"
#include "sim/track_path.h"

namespace sim {
namespace {

constexpr const char* kCollisionsFile = "collisions.bar";

constexpr uint32_t kLargestVersionField = 50;  // a first (or second) u16 above this is a point count
constexpr int32_t kLargestBranchCount = 50;
constexpr int32_t kPointsPerSegment = 9;
constexpr int32_t kSegmentBytes = 27 * 2;
// Fifty-one is the first count readHeader can take as points rather than a version. Divided by
// nine it gives five segments, so a main route that passes readRoutes has at least five.
constexpr int32_t kSmallestMainPoints = 51;
constexpr int32_t kSmallestBranch = 3;  // the gate sides read a branch's third segment from either end
// bounded: segment indices are kept in 16 bits.
constexpr uint32_t kLargestSegmentCount = INT16_MAX;
// Squared distances that the table square root and the products after it
// can hold.
constexpr int64_t kSquareLimit = int64_t{1} << 31;

// What each version of the entry adds.
constexpr uint32_t kObjectsVersion = 1;
constexpr uint32_t kObjectHeightVersion = 2;
constexpr uint32_t kKindVersion = 3;
constexpr uint32_t kGateVersion = 4;
constexpr uint32_t kSurfaceVersion = 5;
constexpr uint32_t kPassThroughVersion = 6;
constexpr uint8_t kPassThroughBit = 0x80;

constexpr std::array<uint8_t, 3> kSurfaceDragValues = {64, 24, 4};
constexpr int32_t kLapsAfterLoading = 5;
// 2 pi / 2048 as the single float that the segment tilt is built with.
constexpr float kRadiansPerAngleUnit = 0.0030679617f;

// Both counts are in points, not segments. The division by nine in readRoutes drops a remainder,
// so 905 points give 100 segments. The header forms without a branch count leave branches at 0 and
// both point counts equal.
struct Header {
    uint32_t version = 0;
    uint32_t branches = 0;
    uint32_t totalPoints = 0;
    uint32_t mainPoints = 0;
};

// The three header forms: a point count alone (above 50); a version and a
// point count; a version, a branch count, the points of all routes and the
// points of the main route.
bool readHeader(ByteCursor& c, Header& h) {
    // A first value of 900 is read as 900 points of version 0. The values 5 and 900 mean version 5
    // without branches, while 5 and 2 mean version 5 with two branches, whose point counts then
    // follow as 32 and 16 bits.
    const uint32_t first = c.u16();
    if (first > kLargestVersionField) {
        h = {0, 0, first, first};
        return c.ok();
    }
    h.version = first;
    const uint32_t second = c.u16();
    if (second > kLargestVersionField) {
        h.totalPoints = h.mainPoints = second;
        return c.ok();
    }
    h.branches = second;
    h.totalPoints = c.u32();
    h.mainPoints = c.u16();
    return c.ok();
}

int64_t squaredGround(const SimVec3& a, const SimVec3& b) {
    const int64_t dx = static_cast<int64_t>(b.x) - a.x, dz = static_cast<int64_t>(b.z) - a.z;
    return dx * dx + dz * dz;
}

// b - a with a squared length the simulation's square root can take, made
// 4096 long; false for coinciding points or points too far apart.
bool unitBetween(const SimVec3& a, const SimVec3& b, SimVec3& out) {
    const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y,
                  dz = static_cast<int64_t>(b.z) - a.z;
    const int64_t squared = dx * dx + dy * dy + dz * dz;
    if (squared == 0 || squared >= kSquareLimit) {
        return false;
    }
    out = {static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dz)};
    math::normalize3(out);
    return true;
}

// Takes vectors 4096 long, whose component products reach about 2^24 and so fit 32 bits. The shift
// by 12 brings the result back to the 4096 scale. The result is 4096 long only for perpendicular
// inputs, because its length also carries the sine of the angle between them.
SimVec3 crossShifted(const SimVec3& e, const SimVec3& f) {
    return {(e.y * f.z - e.z * f.y) >> 12, (e.z * f.x - e.x * f.z) >> 12, (e.x * f.y - e.y * f.x) >> 12};
}

// Gives the d for which n.p + d is 0 at p. Loaded coordinates reach 8 * 32768 = 2^18 and normals
// 2^12, so a product can reach 2^30 and the sum of three can pass 32 bits. Wrapping keeps the
// value usable, as the same wrapping sum at a nearby point comes back to the small true result.
int32_t negatedDot(const SimVec3& p, const SimVec3& n) {
    return math::wrapNeg(
        math::wrapAdd(math::wrapAdd(math::wrapMul(p.x, n.x), math::wrapMul(p.y, n.y)), math::wrapMul(p.z, n.z)));
}

void storePlane(StripPlanes& planes, int32_t slot, const SimVec3& n, int32_t d) {
    const auto k = static_cast<size_t>(slot);
    planes.nx[k] = n.x;
    planes.ny[k] = n.y;
    planes.nz[k] = n.z;
    planes.d[k] = d;
}

// The two ground triangles of strip (a, b) between segment s and its
// predecessor p: (Sa, Sb, Pa) and (Pa, Sb, Pb). False when a triangle has
// no area the table can measure or stands upright (ny 0: no ground height).
bool computeStripPlanes(TrackSegment& s, const TrackSegment& p, int32_t a, int32_t b, int32_t slot) {
    const SimVec3& sa = s.points[static_cast<size_t>(a)];
    const SimVec3& sb = s.points[static_cast<size_t>(b)];
    const SimVec3& pa = p.points[static_cast<size_t>(a)];
    const SimVec3& pb = p.points[static_cast<size_t>(b)];
    SimVec3 e, f, g, h;
    if (!unitBetween(sa, sb, e) || !unitBetween(sa, pa, f) || !unitBetween(pa, sb, g) || !unitBetween(pa, pb, h)) {
        return false;
    }
    // The edge pairs are taken in matching order, so on a flat rectangular strip both normals
    // point the same way vertically. They are not made unit length again: on a flat square nA.y is
    // 4096, but nB.y is about 2896, since g is the diagonal and meets h at 45 degrees. A height
    // taken from a plane must therefore divide by its own ny.
    const SimVec3 nA = crossShifted(e, f), nB = crossShifted(g, h);
    if (nA.y == 0 || nB.y == 0) {
        return false;
    }
    storePlane(s.planeA, slot, nA, negatedDot(sa, nA));
    storePlane(s.planeB, slot, nB, negatedDot(pb, nB));
    return true;
}

// Fills an empty TrackPath from the cursor in the order the entry is stored: routes, objects,
// gates, and then the derived values. Each step returns a kTrack code, and the first one that is
// not kTrackOk ends the load. The path may then be partly filled, so the caller has to discard it.
// The loader only borrows the path and the cursor, and both must outlive it.
class TrackLoader {
public:
    TrackLoader(TrackPath& path, ByteCursor& cursor) : path_(path), route_(path.route), c_(cursor) {}

    int32_t load(const SimVec3* startPoint) {
        Header h;
        if (!readHeader(c_, h)) {
            return kTrackDamaged;
        }
        version_ = h.version;
        if (int32_t r = readRoutes(h); r != kTrackOk) {
            return r;
        }
        // Must come before the linking, because links hold main route indices that a later
        // rotation would leave pointing at other segments.
        if (startPoint != nullptr) {
            rotateToStart(*startPoint);
        }
        // From here on next and previous also work inside branches. They read branchFirst,
        // branchLast and link, which are still -1 up to this point.
        linkBranches();
        if (int32_t r = readObjects(); r != kTrackOk) {
            return r;
        }
        // Gates name objects by number, so the objects have to be loaded first.
        if (int32_t r = readGates(); r != kTrackOk) {
            return r;
        }
        return derive();
    }

private:
    TrackSegment& segment(int32_t i) { return route_.segments[i]; }
    int32_t next(int32_t i) const { return segmentAhead(route_, i, 1); }
    int32_t previous(int32_t i) const { return segmentBehind(route_, i, 1); }

    // Size of the record that follows the points for each segment: surface, a skipped byte and the
    // AI flags from version 5 on, and a single skipped byte before that.
    int32_t surfaceBytes() const { return version_ >= kSurfaceVersion ? 3 : 1; }

    int32_t readRoutes(const Header& h) {
        const uint32_t segments = h.totalPoints / kPointsPerSegment;
        const uint32_t mainSegments = h.mainPoints / kPointsPerSegment;
        if (h.mainPoints < kSmallestMainPoints || h.branches > kLargestBranchCount || segments > kLargestSegmentCount ||
            mainSegments > segments) {
            return kTrackDamaged;
        }
        // Tested before anything is allocated, so a large count in a short entry costs no memory.
        // A segment takes 54 + 3 = 57 bytes from version 5 on and 55 before. The 16-bit length in
        // front of each branch is not part of this sum; the ok() tests below cover it.
        if (!c_.holds(uint64_t{segments} * (kSegmentBytes + surfaceBytes()))) {
            return kTrackDamaged;
        }
        route_.segmentCount = static_cast<int32_t>(segments);
        route_.mainCount = static_cast<int32_t>(mainSegments);
        route_.branchCount = static_cast<int32_t>(h.branches);
        route_.segments = base::allocArray<TrackSegment>(route_.segmentCount);
        // A failed allocation is reported with the same code as a missing pack file.
        if (route_.segments == nullptr) {
            return kTrackMissing;
        }
        if (route_.branchCount > 0) {
            route_.branchLengths = base::allocArray<int32_t>(route_.branchCount);
            route_.branchStarts = base::allocArray<int32_t>(route_.branchCount);
            route_.gates = base::allocArray<JunctionGate>(route_.branchCount);
            if (route_.branchLengths == nullptr || route_.branchStarts == nullptr || route_.gates == nullptr) {
                return kTrackMissing;
            }
        }
        readRoute(0, route_.mainCount);
        // First free segment index. Branches lie behind the main route in one array: with 100 main
        // segments and branches of 12 and 8, the starts are 100 and 112 and end finishes at 120,
        // which must equal segmentCount.
        int32_t end = route_.mainCount;
        for (int32_t b = 0; b < route_.branchCount; ++b) {
            const auto length = static_cast<int32_t>(c_.u16() / kPointsPerSegment);
            // bounded: a branch is never written past the header's total.
            if (!c_.ok() || length > route_.segmentCount - end) {
                return kTrackDamaged;
            }
            if (length < kSmallestBranch) {
                return kTrackDegenerate;
            }
            route_.branchStarts[b] = end;
            route_.branchLengths[b] = length;
            readRoute(end, length);
            end += length;
        }
        // Segments that no route fills would be read as empty road.
        return c_.ok() && end == route_.segmentCount ? kTrackOk : kTrackDamaged;
    }

    // Segments come cleared from the hooks; each is on no branch and
    // linked to nothing until the branches are linked.
    void readRoute(int32_t first, int32_t count) {
        // The entry stores all points of a route first and its surface records after them, hence
        // two passes over the same segments.
        for (int32_t i = first; i < first + count; ++i) {
            TrackSegment& s = segment(i);
            s.branchFirst = s.branchLast = s.link = -1;
            for (SimVec3& p : s.points) {
                // Stored in units of 8, so a loaded coordinate is a multiple of 8 within -262144
                // to 262136.
                p.x = c_.i16() * 8;
                p.y = c_.i16() * 8;
                p.z = c_.i16() * 8;
            }
        }
        for (int32_t i = first; i < first + count; ++i) {
            TrackSegment& s = segment(i);
            if (version_ >= kSurfaceVersion) {
                s.surface = static_cast<int8_t>(c_.i8());
                c_.skip(1);
                s.aiFlags = static_cast<int16_t>(c_.i8());
            } else {
                c_.skip(1);
            }
        }
    }

    // The first main segment that holds the start becomes segment 0; a
    // start found in none, or only in a branch, leaves the order unchanged.
    void rotateToStart(const SimVec3& start) {
        for (int32_t k = 0; k < route_.mainCount; ++k) {
            if (isPointInSegment(route_, start, k)) {
                // Moves the main segments only, keeping their cyclic order: with five segments and
                // the start in segment 3, the order becomes 3, 4, 0, 1, 2. Branch segments keep
                // their indices, so branchStarts stays valid.
                std::rotate(route_.segments, route_.segments + k, route_.segments + route_.mainCount);
                return;
            }
        }
    }

    void linkBranches() {
        const int32_t lastMain = route_.mainCount - 1;
        for (int32_t b = 0; b < route_.branchCount; ++b) {
            const int32_t first = route_.branchStarts[b], last = first + route_.branchLengths[b] - 1;
            const SimVec3& f = segment(first).centre();
            const SimVec3& e = segment(last).centre();
            // The limit lastMain keeps the search on the main route; without it a branch segment
            // would find itself at distance 0. The main route is never empty here, so the result
            // is an index and not -1.
            const int32_t fork = nearestSegment(route_, f.x, f.z, f.y, lastMain);
            const int32_t join = nearestSegment(route_, e.x, e.z, e.y, lastMain);
            segment(first).link = static_cast<int16_t>(fork);
            segment(last).link = static_cast<int16_t>(join);
            // The link goes both ways: the main segment at the fork names the branch's first
            // segment, and the one at the join names its last. A main segment holds a single link,
            // so when two ends meet at the same one, the later write stays.
            segment(fork).link = static_cast<int16_t>(first);
            segment(join).link = static_cast<int16_t>(last);
            for (int32_t i = first; i <= last; ++i) {
                segment(i).branchFirst = static_cast<int16_t>(first);
                segment(i).branchLast = static_cast<int16_t>(last);
            }
        }
    }

    int32_t readObjects() {
        if (version_ < kObjectsVersion) {
            return kTrackOk;
        }
        const uint32_t count = c_.u16();
        const uint32_t corner = version_ >= kObjectHeightVersion ? 12 : 8;
        const uint32_t kindByte = version_ >= kKindVersion ? 1 : 0;
        // An object takes 4 * 8 = 32 bytes in version 1, 4 * 12 = 48 in version 2 and 49 from
        // version 3 on. The product is formed in 64 bits and tested before allocating.
        if (!c_.ok() || !c_.holds(uint64_t{count} * (4 * corner + kindByte))) {
            return kTrackDamaged;
        }
        // Without objects the arrays stay unallocated and objectCount stays 0, which makes
        // readGates pass over every gate number.
        if (count == 0) {
            return kTrackOk;
        }
        path_.objects = base::allocArray<TrackObject>(count);
        path_.objectKinds = base::allocArray<uint8_t>(count);
        if (path_.objects == nullptr || path_.objectKinds == nullptr) {
            return kTrackMissing;
        }
        path_.objectCount = static_cast<int32_t>(count);
        for (uint32_t k = 0; k < count; ++k) {
            std::array<SimVec3, 4> corners;
            for (SimVec3& p : corners) {
                p.x = c_.i32();
                p.y = version_ >= kObjectHeightVersion ? c_.i32() : 0;
                p.z = c_.i32();
            }
            TrackObject& object = path_.objects[k];
            initTrackObjectBox(object, corners[0], corners[1], corners[2], corners[3]);
            const uint32_t kind = kindByte != 0 ? c_.u8() : 0;
            // The low seven bits are the kind and the top bit is a flag, so 0x85 is stored as kind
            // 5. The top bit is masked off in all versions but acted on only from version 6.
            path_.objectKinds[k] = static_cast<uint8_t>(kind & 0x7F);
            if (version_ >= kPassThroughVersion && (kind & kPassThroughBit) != 0) {
                // Has to follow initTrackObjectBox, which computes the radius and would overwrite
                // this 0.
                object.radius = 0;
            }
        }
        return kTrackOk;
    }

    // Where a gate object's line runs: through its centre along its longer
    // axis (axis B on a tie).
    static std::array<SimVec3, 2> gateLine(const TrackObject& o) {
        const bool alongA = o.halfA > o.halfB;
        const SimVec3& a = alongA ? o.axisA : o.axisB;
        const int32_t h = alongA ? o.halfA : o.halfB;
        // The axis is 4096 long, so the shift by 12 gives a reach of h units: an axis of (4096, 0,
        // 0) with a half size of 300 puts the ends 300 to either side of the centre.
        const SimVec3 reach = {math::wrapMul(a.x, h) >> 12, math::wrapMul(a.y, h) >> 12, math::wrapMul(a.z, h) >> 12};
        // The order of the two ends decides the sign in sideOfGateLine. Swapping them would
        // exchange sides 0 and 1 for every point tested against the line.
        return {SimVec3{math::wrapAdd(o.centre.x, reach.x), math::wrapAdd(o.centre.y, reach.y),
                        math::wrapAdd(o.centre.z, reach.z)},
                SimVec3{math::wrapSub(o.centre.x, reach.x), math::wrapSub(o.centre.y, reach.y),
                        math::wrapSub(o.centre.z, reach.z)}};
    }

    static int64_t squared3(const SimVec3& a, const SimVec3& b) {
        const int64_t dx = static_cast<int64_t>(a.x) - b.x, dy = static_cast<int64_t>(a.y) - b.y,
                      dz = static_cast<int64_t>(a.z) - b.z;
        return dx * dx + dy * dy + dz * dz;
    }

    int32_t readGates() {
        if (version_ < kGateVersion) {
            return kTrackOk;
        }
        // Each branch has two 32-bit object numbers, counted from 1. Both are read before the
        // range test, so a branch without a gate still leaves the cursor at the next pair.
        for (int32_t b = 0; b < route_.branchCount; ++b) {
            const int32_t firstNumber = c_.i32(), secondNumber = c_.i32();
            // bounded: a number past the objects gives no gate, as one below 1 does.
            if (firstNumber < 1 || secondNumber < 1 || firstNumber > path_.objectCount ||
                secondNumber > path_.objectCount) {
                continue;
            }
            const int32_t first = route_.branchStarts[b], last = first + route_.branchLengths[b] - 1;
            const SimVec3& start = segment(first).centre();
            // The entry may name the two objects in either order. The one nearer to the branch's
            // first centre becomes the entry gate, and on a tie the stored order is kept.
            const bool firstNearer = squared3(path_.objects[firstNumber - 1].centre, start) <=
                                     squared3(path_.objects[secondNumber - 1].centre, start);
            JunctionGate& gate = route_.gates[b];
            gate.firstObject = firstNearer ? firstNumber : secondNumber;
            gate.secondObject = firstNearer ? secondNumber : firstNumber;
            gate.entryLine = gateLine(path_.objects[gate.firstObject - 1]);
            gate.exitLine = gateLine(path_.objects[gate.secondObject - 1]);
            // Records on which side of each line the branch's inside lies, using a segment two
            // steps in from that end. With the smallest branch of three, first + 2 is the last
            // segment and last - 2 the first, so neither index leaves the branch.
            gate.entrySide = sideOfGateLine(segment(first + 2).centre(), gate.entryLine);
            gate.exitSide = sideOfGateLine(segment(last - 2).centre(), gate.exitLine);
        }
        return c_.ok() ? kTrackOk : kTrackDamaged;
    }

    // Lengths first: the turn of each segment divides by its successor's.
    int32_t derive() {
        const int32_t count = route_.segmentCount;
        // The tilts are built with the scene's rotations, which read its sine
        // table; the same entries whoever builds it first.
        if (math::sineTable()[math::kSineEntries / 4] == 0) {
            // Entry 0 of a sine table is 0 even when built, which is why the test above reads the
            // entry a quarter of the way in.
            math::buildSineTable();
        }
        for (int32_t i = 0; i < count; ++i) {
            const int64_t ahead = squaredGround(segment(i).centre(), segment(next(i)).centre());
            // Not covered by the test of the neighbour's ahead: the segment before a branch's
            // first one is on the main route, and its own successor is on the main route too.
            // deriveTilt squares this same distance in 32 bits and relies on the limit.
            const int64_t behind = squaredGround(segment(previous(i)).centre(), segment(i).centre());
            if (ahead == 0 || ahead >= kSquareLimit || behind >= kSquareLimit) {
                return kTrackDegenerate;
            }
            // At least one unit apart is assured by the test above, and directionOf divides by
            // this length. The limit also keeps each difference below 46341, so its product with
            // 4096 fits 32 bits.
            segment(i).length = math::tableSqrt(static_cast<uint32_t>(ahead));
        }
        for (int32_t i = 0; i < count; ++i) {
            deriveTurn(i);
            deriveTilt(i);
            TrackSegment& s = segment(i);
            const TrackSegment& p = segment(previous(i));
            // Six strips, from points 1-2 to points 6-7, each stored under the number of its first
            // point. The outer strips 0-1 and 7-8 get no planes here.
            for (int32_t a = 1; a <= 6; ++a) {
                if (!computeStripPlanes(s, p, a, a + 1, a)) {
                    return kTrackDegenerate;
                }
            }
        }
        return kTrackOk;
    }

    // The unit direction from segment i's centre to its successor's.
    void directionOf(int32_t i, int32_t& x, int32_t& z) {
        const TrackSegment& s = segment(i);
        const SimVec3& a = s.centre();
        const SimVec3& b = segment(next(i)).centre();
        x = (b.x - a.x) * 4096 / s.length;
        z = (b.z - a.z) * 4096 / s.length;
    }

    void deriveTurn(int32_t i) {
        int32_t x1, z1, x2, z2;
        directionOf(i, x1, z1);
        directionOf(next(i), x2, z2);
        // The cosine of the turn times 4096. Rounding in the two directions can lift it slightly
        // above 4096 on a straight road, hence the cap.
        const int32_t dot = std::min((x2 * x1 + z2 * z1) >> 12, 4096);
        // The cross product tells which way the road bends. From direction (4096, 0) to (2048,
        // 3547), a bend of 60 degrees, the result is 2048; to (2048, -3547) it is -2048. A
        // straight road counts as positive and gives 4096.
        const int32_t sign = x1 * z2 - z1 * x2 < 0 ? -1 : 1;
        segment(i).turnCosine = static_cast<int16_t>(sign * dot);
    }

    void deriveTilt(int32_t i) {
        TrackSegment& s = segment(i);
        const SimVec3& p = segment(previous(i)).centre();
        // The tilt looks back to the previous centre, while length and turn look ahead to the next
        // one.
        const int32_t dx = s.centre().x - p.x, dz = s.centre().z - p.z, dy = math::wrapSub(s.centre().y, p.y);
        s.heading = static_cast<int16_t>(math::angleOf(dz, dx));
        s.pitch = static_cast<int16_t>(math::angleOf(math::tableSqrt(static_cast<uint32_t>(dx * dx + dz * dz)), dy));
        s.orientation = math::kIdentityQ15;
        const float heading = static_cast<float>(s.heading) * kRadiansPerAngleUnit;
        // The heading is turned in, the pitch applied and the heading turned out again, so the
        // matrix keeps only the slope along the road's direction and not the heading itself. With
        // pitch 0 the two heading turns cancel. A heading of 512 is a quarter turn, 512 *
        // 0.0030679617 = 1.5708.
        math::rotateZ(s.orientation, heading);
        math::rotateX(s.orientation, static_cast<float>(s.pitch) * kRadiansPerAngleUnit);
        math::rotateZ(s.orientation, -heading);
    }

    TrackPath& path_;
    TrackRoute& route_;
    ByteCursor& c_;
    uint32_t version_ = 0;
};

// Moves what `from` loaded into `into`, which holds nothing.
void adopt(TrackPath& into, TrackPath& from) {
    // The arrays are owned through raw pointers, so they are swapped rather than copied. `from` is
    // left with the empty state, and its destructor then frees nothing that `into` now owns.
    std::swap(into.route, from.route);
    std::swap(into.objects, from.objects);
    std::swap(into.objectKinds, from.objectKinds);
    std::swap(into.objectCount, from.objectCount);
}

}  // namespace

int32_t parseTrackPath(TrackPath& path, const uint8_t* entry, size_t size, int32_t carCount, int32_t playerIndex,
                       const SimVec3* startPoint) {
    // Cleared before parsing, so after a failure the path holds no track, neither the old one nor
    // part of the new one.
    path.clear();
    ByteCursor cursor(std::span<const uint8_t>(entry, size));
    // Collects the partly built track. On an error return its destructor frees whatever was
    // allocated up to then.
    TrackPath loaded;
    const int32_t result = TrackLoader(loaded, cursor).load(startPoint);
    if (result != kTrackOk) {
        return result;
    }
    adopt(path, loaded);
    // Set after adopt, which replaces the whole route and would discard values written earlier.
    path.route.surfaceDragValues = kSurfaceDragValues;
    path.carCount = carCount;
    path.playerIndex = playerIndex;
    path.gameMode = 0;
    path.lapCount = kLapsAfterLoading;
    return kTrackOk;
}

int32_t loadTrackPath(TrackPath& path, int32_t trackNumber, int32_t carCount, int32_t playerIndex,
                      const SimVec3* startPoint) {
    // Needed here as well as in parseTrackPath, because a failed read returns before reaching it.
    path.clear();
    std::vector<uint8_t> entry;
    const int32_t read = readPackEntry(kCollisionsFile, trackNumber, entry);
    if (read != kEntryOk) {
        // Only a missing pack file gives kTrackMissing; any other read failure counts as a missing
        // entry.
        return read == kEntryPackMissing ? kTrackMissing : kTrackNoEntry;
    }
    return parseTrackPath(path, entry.data(), entry.size(), carCount, playerIndex, startPoint);
}

}  // namespace sim
