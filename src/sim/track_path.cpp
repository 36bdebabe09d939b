/*
 * Frees a loaded track and answers geometric questions about its road and objects. Stepping along
 * the road treats the main route as a ring and crosses between it and the branches through the
 * links stored in the segments, so branch steps work only once those are set. Point tests work in
 * the ground plane from the sign of a cross product, and the search for the nearest segment
 * compares centres in all three dimensions. Collision boxes are built from four corners, with axes
 * 4096 long.
 */
#include "sim/track_path.h"

#include <algorithm>

#include "math/fixed_q15.h"
#include "sim/track_props.h"

namespace sim {
namespace {

// j brought into 0 .. m - 1.
int32_t wrapMain(int64_t j, int32_t m) {
    // The remainder takes the sign of j, so one step back from segment 0 of 5 gives -1, which
    // becomes 4. The ring size m must not be 0.
    const int64_t r = j % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

int32_t halfOf(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

// v scaled to 4096 over its length, when it has one.
void scaleToUnit(SimVec3& v, int32_t length) {
    if (length == 0) {
        return;
    }
    // The product with 4096 wraps once a component reaches 524288, so the scaling holds only for
    // shorter vectors.
    v.x = math::wrapMul(v.x, 4096) / length;
    v.y = math::wrapMul(v.y, 4096) / length;
    v.z = math::wrapMul(v.z, 4096) / length;
}

}  // namespace

TrackPath::~TrackPath() {
    clear();
}

void TrackPath::clear() {
    for (int32_t i = 0; i < propCount; ++i) {
        // The props are owned here and must come from new. Clearing the pointer and the count lets
        // clear run again without deleting a prop twice, as happens when loadTrackPath goes on to
        // parseTrackPath.
        delete props[static_cast<size_t>(i)];
        props[static_cast<size_t>(i)] = nullptr;
    }
    propCount = 0;
    base::freeArray(objects);
    base::freeArray(objectKinds);
    objectCount = 0;
    base::freeArray(route.segments);
    base::freeArray(route.branchLengths);
    base::freeArray(route.branchStarts);
    base::freeArray(route.gates);
    route.segmentCount = 0;
    route.mainCount = 0;
    route.branchCount = 0;
}

int32_t segmentAhead(const TrackRoute& route, int32_t i, int32_t n) {
    if (n < 0) {
        // Negating INT32_MIN would overflow, so the largest positive step stands in for it.
        return segmentBehind(route, i, n == INT32_MIN ? INT32_MAX : -n);
    }
    const int32_t m = route.mainCount;
    if (i < m) {
        return wrapMain(static_cast<int64_t>(i) + n, m);
    }
    const int32_t last = route.segments[i].branchLast;
    // Steps past the branch's last segment. With last = 111 linked to main segment 40, two ahead
    // from 108 gives d = -1 and stays in the branch at 110, while two ahead from 110 gives d = 1
    // and main segment 41.
    const int64_t d = static_cast<int64_t>(i) - last + n;
    if (d < 0) {
        return static_cast<int32_t>(i + n);
    }
    return wrapMain(route.segments[last].link + d, m);
}

int32_t segmentBehind(const TrackRoute& route, int32_t i, int32_t n) {
    if (n < 0) {
        return segmentAhead(route, i, n == INT32_MIN ? INT32_MAX : -n);
    }
    const int32_t m = route.mainCount;
    if (i < m) {
        return wrapMain(static_cast<int64_t>(i) - n, m);
    }
    const int32_t first = route.segments[i].branchFirst;
    // Steps beyond the branch's first segment. With first = 100 linked to main segment 20, one
    // behind 101 gives d = 0 and segment 100, while two behind gives d = 1 and main segment 19.
    const int64_t d = static_cast<int64_t>(first) - i + n;
    if (d <= 0) {
        return static_cast<int32_t>(i - n);
    }
    return wrapMain(route.segments[first].link - d, m);
}

int64_t lineCross(int32_t px, int32_t pz, int32_t bx, int32_t bz, int32_t ax, int32_t az) {
    return (static_cast<int64_t>(px) - ax) * (static_cast<int64_t>(bz) - az) -
           (static_cast<int64_t>(pz) - az) * (static_cast<int64_t>(bx) - ax);
}

int32_t sideOfLine(int32_t px, int32_t pz, int32_t bx, int32_t bz, int32_t ax, int32_t az) {
    const int64_t c = lineCross(px, pz, bx, bz, ax, az);
    // The value 2 is kept for a point exactly on the line, so a comparison with 0 or 1 fails
    // there.
    return c == 0 ? 2 : (c > 0 ? 1 : 0);
}

int32_t sideOfGateLine(const SimVec3& p, const std::array<SimVec3, 2>& line) {
    const SimVec3& b = line[0];
    const SimVec3& a = line[1];
    // Dropping three bits keeps both products well inside 64 bits for all 32-bit coordinates. The
    // cost is precision: a point within a few units of the line can come out as 2.
    const auto shifted = [](int32_t u, int32_t v) { return (static_cast<int64_t>(u) - v) >> 3; };
    const int64_t c = shifted(p.x, a.x) * shifted(b.z, a.z) - shifted(p.z, a.z) * shifted(b.x, a.x);
    return c == 0 ? 2 : (c > 0 ? 1 : 0);
}

bool isPointInSegment(const TrackRoute& route, const SimVec3& p, int32_t i) {
    const TrackSegment& s = route.segments[i];
    const TrackSegment& n = route.segments[segmentAhead(route, i, 1)];
    const auto side = [&p](const SimVec3& a, const SimVec3& b) { return sideOfLine(p.x, p.z, b.x, b.z, a.x, a.z); };
    // The point must lie strictly inside the quad formed by points 1 and 7 of this segment and of
    // the next; on a border it is in neither segment. With this segment's points at (0, 0) and
    // (10, 0) and the next one's at (0, 20) and (10, 20), the point (5, 5) gives 0, 1, 1, 0.
    return side(s.points[1], s.points[7]) == 0 && side(n.points[1], n.points[7]) == 1 &&
           side(n.points[7], s.points[7]) == 1 && side(n.points[1], s.points[1]) == 0;
}

int32_t nearestSegment(const TrackRoute& route, int32_t x, int32_t z, int32_t y, int32_t last) {
    last = std::min(last, route.segmentCount - 1);
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t k = 0; k <= last; ++k) {
        const SimVec3& c = route.segments[k].centre();
        const int64_t dx = (static_cast<int64_t>(c.x) - x) >> 3, dy = (static_cast<int64_t>(c.y) - y) >> 3,
                      dz = (static_cast<int64_t>(c.z) - z) >> 3;
        const int64_t distance = dx * dx + dy * dy + dz * dz;
        // Zero here means each difference is 0 to 7 units, and the first such segment ends the
        // search. Otherwise the lowest index wins a tie, and -1 comes back when there is no
        // segment to look at.
        if (distance == 0) {
            return k;
        }
        if (best < 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

void initCollisionBox(TrackObject& box, const SimVec3& centre, const SimVec3& axisA, const SimVec3& axisB,
                      int32_t sizeA, int32_t sizeB) {
    box.centre = centre;
    box.axisA = axisA;
    box.axisB = axisB;
    // Sizes are measured from the centre. Each is cut by 8 but kept at 1 or more, and the radius
    // reaches the box's corner: sizes 308 and 408 give halves 300 and 400 and a radius of about
    // 500.
    box.halfA = std::max(math::wrapSub(sizeA, 8), 1);
    box.halfB = std::max(math::wrapSub(sizeB, 8), 1);
    box.radius = math::tableSqrt(
        static_cast<uint32_t>(math::wrapAdd(math::wrapMul(box.halfA, box.halfA), math::wrapMul(box.halfB, box.halfB))));
}

void initTrackObjectBox(TrackObject& box, const SimVec3& c0, const SimVec3& c1, const SimVec3& c2, const SimVec3& c3) {
    const auto quarter = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        return static_cast<int32_t>((static_cast<int64_t>(a) + b + c + d) / 4);
    };
    const SimVec3 centre = {quarter(c0.x, c1.x, c2.x, c3.x), quarter(c0.y, c1.y, c2.y, c3.y),
                            quarter(c0.z, c1.z, c2.z, c3.z)};
    // c1 and c2 must be the neighbours of c0, with c3 opposite. Each axis then runs from the
    // centre to the middle of a side: for x, z corners (0, 0), (200, 0), (0, 600), (200, 600), u
    // is (0, -300) and w is (-100, 0).
    SimVec3 u = math::subtract({halfOf(c0.x, c1.x), halfOf(c0.y, c1.y), halfOf(c0.z, c1.z)}, centre);
    SimVec3 w = math::subtract({halfOf(c0.x, c2.x), halfOf(c0.y, c2.y), halfOf(c0.z, c2.z)}, centre);
    // Measured before scaling, which overwrites u and w with their unit forms.
    const int32_t lengthU = math::tableSqrt(math::squaredLength(u));
    const int32_t lengthW = math::tableSqrt(math::squaredLength(w));
    scaleToUnit(u, lengthU);
    scaleToUnit(w, lengthW);
    initCollisionBox(box, centre, u, w, lengthU, lengthW);
}

}  // namespace sim
