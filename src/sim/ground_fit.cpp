// Where the car's corners and ground samples lie on the road.

#include <cstdlib>

#include "sim/car_step.h"
#include "sim/internal/car_maths.h"
#include "sim/track_queries.h"

namespace sim {
namespace {

struct RoadSpot {
    int32_t segment = 0;
    int32_t zone = 0;  // strip across the road, 1..6
    int32_t side = 0;  // 0: the strip's triangle of planeA, 1: of planeB
};

// The segment of a point near the car (found from the car's own segments,
// on its own route), its strip, and which triangle of the strip holds it.
RoadSpot locate(Car& car, const TrackRoute& route, const SimVec3& p) {
    RoadSpot spot;
    spot.segment = car.currentSegment;
    trackSegmentOfCar(car, route, p, spot.segment, false);
    const TrackSegment& s = route.segments[spot.segment];
    const TrackSegment& before = *segmentBehindPtr(route, spot.segment, 1);
    spot.zone = trackZoneOfPoint(p.x, p.z, s, before);
    const SimVec3& a = s.points[static_cast<size_t>(spot.zone + 1)];
    const SimVec3& b = before.points[static_cast<size_t>(spot.zone)];
    spot.side = lineCross(p.x, p.z, b.x, b.z, a.x, a.z) < 0 ? 1 : 0;
    return spot;
}

}  // namespace

int32_t roadHeight(const TrackSegment& segment, int32_t zone, int32_t side, int32_t x, int32_t z, int32_t fallback) {
    if (zone < 0 || zone > 7) {
        return fallback;
    }
    const StripPlanes& plane = side != 0 ? segment.planeB : segment.planeA;
    const auto k = static_cast<size_t>(zone);
    if (plane.ny[k] == 0) {
        return fallback;
    }
    const int64_t sum = static_cast<int64_t>(plane.nx[k]) * x + static_cast<int64_t>(plane.nz[k]) * z + plane.d[k];
    return detail::low32(-(sum / plane.ny[k]));
}

void fitCarToGround(Car& car, const TrackRoute& route) {
    if (route.segmentCount <= 0) {
        return;
    }
    SimVec3 f, s;
    car.getAxes(f, s);
    math::normalize3(f);
    math::normalize3(s);
    const int32_t front = car.hull != nullptr ? car.hull->frontLength : 0;
    const int32_t rear = car.hull != nullptr ? car.hull->rearLength : 0;
    const int32_t width = car.hull != nullptr ? std::abs(car.hull->halfWidth) : 0;
    const SimVec3 ahead = detail::along(f, front), behind = detail::along(f, rear), aside = detail::along(s, width);
    using detail::minus;
    using detail::plus;
    car.corners = {minus(plus(car.position, ahead), aside), plus(plus(car.position, ahead), aside),
                   minus(minus(car.position, behind), aside), plus(minus(car.position, behind), aside)};
    for (size_t i = 0; i < car.corners.size(); ++i) {
        const RoadSpot spot = locate(car, route, car.corners[i]);
        car.cornerSegments[i] = spot.segment;
        car.cornerZones[i] = static_cast<uint8_t>(spot.zone);
        car.cornerSides[i] = static_cast<uint8_t>(spot.side);
    }
    // Four samples along each side, at (7k - 10.5) front lengths; the first
    // row on the left, the second on the right.
    const SimVec3& d = ahead;
    for (size_t i = 0; i < car.groundPoints.size(); ++i) {
        const int32_t k = static_cast<int32_t>(i % 4);
        const auto offset = [k](int32_t c) { return c * 7 / 2 - 14 * c + k * 7 * c; };
        SimVec3 p = plus(car.position, {offset(d.x), offset(d.y), offset(d.z)});
        p = i < 4 ? minus(p, aside) : plus(p, aside);
        const RoadSpot spot = locate(car, route, p);
        car.groundPointSegments[i] = spot.segment;
        car.groundPointZones[i] = spot.zone;
        car.groundPointSides[i] = spot.side;
        p.y = roadHeight(route.segments[spot.segment], spot.zone, spot.side, p.x, p.z, car.groundPoints[i].y);
        car.groundPoints[i] = p;
    }
}

}  // namespace sim
