#include "sim/track_contact.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "sim/car_step.h"
#include "sim/internal/car_maths.h"
#include "sim/track_queries.h"

namespace sim {
namespace {

constexpr int32_t kMaxWallDepth = 16;

int64_t squareXZ(int64_t x, int64_t z) {
    return x * x + z * z;
}

int32_t lengthOf(int64_t x, int64_t z) {
    return math::tableSqrt(static_cast<uint32_t>(std::min<int64_t>(squareXZ(x, z), UINT32_MAX)));
}

// The wall of point k (1 or 7) pushes the car back into the road: position
// and previous position together, so that the velocity stays and only the
// wall push records the hit. inward is +1 for the wall of point 1, -1 for
// the wall of point 7.
void pushOffWall(Car& car, const SimVec3& from, const SimVec3& to, int32_t depth, int32_t inward) {
    const int64_t tx = static_cast<int64_t>(to.x) - from.x, tz = static_cast<int64_t>(to.z) - from.z;
    const int32_t length = lengthOf(tx, tz);
    if (length == 0) {
        return;
    }
    const int64_t nx = inward * tz, nz = -inward * tx;  // the inward normal, |t| long
    const int64_t k = depth + 2;
    const SimVec3 move = {detail::low32(k * nx / length), 0, detail::low32(k * nz / length)};
    car.position = detail::plus(car.position, move);
    car.previousPosition = detail::plus(car.previousPosition, move);
    car.wallDirection = {detail::low32(nx), detail::low32(nz)};
    const SimVec3 n = {detail::low32(nx * 4096 / length), 0, detail::low32(nz * 4096 / length)};
    addWallPush(car, {-car.velocity.x, -car.velocity.y, -car.velocity.z}, n);
}

// Whether `a` stands on the same route as `b`: both on the main route, or
// both on one branch.
bool sameRoute(const TrackRoute& route, int32_t a, int32_t b) {
    const bool mainA = a < route.mainCount, mainB = b < route.mainCount;
    if (mainA || mainB) {
        return mainA == mainB;
    }
    return route.segments[a].branchFirst == route.segments[b].branchFirst;
}

// The car's progress from the previous segment's cross line, 0..4095,
// measured from `reference` along the road's edge line.
void measureFraction(Car& car, const TrackRoute& route, const SimVec3& reference) {
    int32_t t = car.cornerSegments[2];
    // A car whose rear corner still lies on the other route at a fork or a
    // join measures along its own segment.
    if (t < 0 || t >= route.segmentCount || !sameRoute(route, t, car.currentSegment)) {
        t = car.currentSegment;
    }
    const TrackSegment& here = route.segments[t];
    const TrackSegment& before = *segmentBehindPtr(route, t, 1);
    const size_t k = car.wallSide == 0 ? 5 : 4;
    const int64_t ex = static_cast<int64_t>(here.points[k].x) - before.points[k].x;
    const int64_t ez = static_cast<int64_t>(here.points[k].z) - before.points[k].z;
    const int64_t rx = static_cast<int64_t>(car.position.x) - reference.x;
    const int64_t rz = static_cast<int64_t>(car.position.z) - reference.z;
    const int64_t n = (rx * ex + rz * ez) / 256;
    const int64_t m = squareXZ(ex, ez) / 256;
    // mended: an edge too short to measure gives no progress.
    const int64_t f = m != 0 ? n * 4096 / m : -1;
    car.segmentFraction = f >= 0 && f <= 4095 ? static_cast<int32_t>(f) : 0;
}

// The corners from the ground samples: each a blend of a side's samples.
void cornersFromGround(Car& car) {
    const auto& g = car.groundPoints;
    const auto half = [](const SimVec3& a, const SimVec3& b) {
        return SimVec3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    };
    const auto mix = [](const SimVec3& far, const SimVec3& mid, const SimVec3& near) {
        const auto c = [](int32_t f, int32_t m, int32_t n) {
            return detail::low32(
                (302 * static_cast<int64_t>(f) + 496 * static_cast<int64_t>(m) + 202 * static_cast<int64_t>(n)) / 1000);
        };
        return SimVec3{c(far.x, mid.x, near.x), c(far.y, mid.y, near.y), c(far.z, mid.z, near.z)};
    };
    const SimVec3 m01 = half(g[0], g[1]), m23 = half(g[2], g[3]), m45 = half(g[4], g[5]), m67 = half(g[6], g[7]);
    const SimVec3 left = half(m01, m23), right = half(m45, m67);
    car.corners = {mix(m23, left, m01), mix(m67, right, m45), mix(m01, left, m23), mix(m45, right, m67)};
}

}  // namespace

bool edgePenetration(const Car& car, const SimVec3& a, const SimVec3& b, int32_t& out, int32_t side) {
    int64_t dx = static_cast<int64_t>(a.x) - b.x, dz = static_cast<int64_t>(a.z) - b.z;
    if (side == 1) {
        dz = -dz;
    } else if (side == 0) {
        dx = -dx;
    }
    out = 0;
    const int32_t length = lengthOf(dx, dz);
    if (length == 0) {
        return false;
    }
    const SimVec3 f = car.getForwardAxis(), s = car.getSideAxis();
    const int32_t front = car.hull != nullptr ? car.hull->frontLength : 0;
    const int32_t rear = car.hull != nullptr ? car.hull->rearLength : 0;
    const int32_t width = car.hull != nullptr ? car.hull->halfWidth : 0;
    const auto wide = [](int32_t k) { return k + k / 10; };
    const bool reversing = (car.flags & kCarReversing) != 0;
    // kept: driving forward, the rear corners stand twice the rear length
    // back and twice the half width out.
    const int32_t back = reversing ? wide(rear) : 2 * rear;
    const int32_t rearWidth = reversing ? wide(width) : 2 * width;
    using detail::along;
    using detail::minus;
    using detail::plus;
    const SimVec3 ahead = plus(car.position, along(f, wide(front)));
    const SimVec3 behind = minus(car.position, along(f, back));
    const std::array<SimVec3, 4> corners = {plus(ahead, along(s, wide(width))), minus(ahead, along(s, wide(width))),
                                            plus(behind, along(s, rearWidth)), minus(behind, along(s, rearWidth))};
    int64_t deepest = 0;
    for (const SimVec3& c : corners) {
        const int64_t depth =
            ((static_cast<int64_t>(a.z) - c.z) * dx + (static_cast<int64_t>(a.x) - c.x) * dz) / length;
        deepest = std::max(deepest, depth);
    }
    out = static_cast<int32_t>(std::min<int64_t>(deepest, INT32_MAX));
    return out >= 1;
}

void collideWithWalls(Car& car, const TrackSegment& s, const TrackSegment& p) {
    car.wallSide = 0;
    car.wallDepth = 0;
    uint32_t kind = kGroundMiddle;
    int32_t depth = 0;
    const auto over = [&](size_t k, int32_t side) {
        return edgePenetration(car, p.points[k], s.points[k], depth, side);
    };
    if (over(3, 1)) {
        kind = kGroundEdge;
        car.wallSide = 1;
        car.wallDepth = std::min(depth / 16, kMaxWallDepth);
    }
    if (over(5, 0)) {
        kind = kGroundEdge;
        car.wallSide = -1;
        car.wallDepth = std::min(depth / 16, kMaxWallDepth);
    }
    if (over(2, 1)) {
        car.wallSide = 1;
        kind = kGroundVerge;
    }
    if (over(6, 0)) {
        car.wallSide = -1;
        kind = kGroundVerge;
    }
    if (over(1, 1)) {
        kind = kGroundWall;
        car.wallSide = 1;
        pushOffWall(car, p.points[1], s.points[1], depth, 1);
    }
    if (over(7, 0)) {
        kind = kGroundWall;
        car.wallSide = -1;
        pushOffWall(car, p.points[7], s.points[7], depth, -1);
    }
    car.contactFlags |= kind;
}

void collideCarWithTrack(Car& car, const TrackRoute& route) {
    if (route.segmentCount <= 0) {
        return;
    }
    int32_t found = car.currentSegment;
    trackSegmentOfCar(car, route, car.position, found, true);
    const TrackSegment& previous = route.segments[car.previousSegment];
    collideWithWalls(car, route.segments[car.currentSegment], previous);
    // The nearer edge of the previous segment, and the point the progress
    // is measured from.
    const auto distance = [&car](const SimVec3& q) {
        return squareXZ(static_cast<int64_t>(car.position.x) - q.x, static_cast<int64_t>(car.position.z) - q.z);
    };
    const int64_t d1 = distance(previous.points[1]), d7 = distance(previous.points[7]);
    const int64_t d4 = distance(previous.points[4]);
    SimVec3 reference;
    if (d7 < d1) {
        car.edgeSide = -1;
        reference = d7 < d4 ? previous.points[7] : previous.points[4];
    } else {
        car.edgeSide = 1;
        reference = d1 < d4 ? previous.points[1] : previous.points[4];
    }
    // The highest road under the front corners and the rear left one.
    int32_t ground = INT32_MIN;
    for (size_t k = 0; k < 3; ++k) {
        const int32_t segment = car.cornerSegments[k];
        const int32_t height = segment >= 0 && segment < route.segmentCount
                                   ? roadHeight(route.segments[segment], car.cornerZones[k], car.cornerSides[k],
                                                car.corners[k].x, car.corners[k].z, car.groundHeight)
                                   : car.groundHeight;
        ground = std::max(ground, height);
    }
    car.groundHeight = ground;
    cornersFromGround(car);
    measureFraction(car, route, reference);
}

}  // namespace sim
