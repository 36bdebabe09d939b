#pragma once
// Where on the track a point lies: the segment a car is in, the route it is
// on at a junction, a segment found from a hint, distances in segments,
// the strip across the road, and a point held inside the road's edges.
// Integer geometry on the cross-section points, x and z only.

#include <cstdint>

#include "sim/moving_object.h"
#include "sim/track_path.h"

namespace sim {

// No segment: a point off the track, or a route without segments.
constexpr int32_t kNoSegment = -1;

// Walks the object's three segment indices until the point lies between
// the cross lines of previousSegment and currentSegment. With switchRoutes
// false the walked currentSegment goes to `out`, the indices are put back
// and it is also the result. With switchRoutes true the walked indices are
// kept, the junction switch applies to currentSegment, and a switched
// segment becomes currentSegment (with its neighbours) and goes to `out`.
// bounded: a walk longer than the route's segment count means a point off
// the track: kNoSegment, with the indices and `out` as they were.
int32_t trackSegmentOfCar(MovingObject& object, const TrackRoute& route, const SimVec3& point, int32_t& out,
                          bool switchRoutes);
// i, or the segment at the same place on the other route when the point
// has crossed a junction gate near i.
int32_t switchRouteAtJunction(const TrackRoute& route, const SimVec3& point, int32_t i);
// A segment holding the point, searched from the hint outward (all of them
// in order for hint -1); the hint (or 0) when none does. bounded: a hint
// outside the route searches all; a route without segments gives kNoSegment.
int32_t findSegmentAt(const TrackPath& path, const SimVec3& point, int32_t hint);

// bounded: n below 1 gives currentSegment.
int32_t carSegmentIndexAhead(const MovingObject& object, int32_t n);
int32_t carSegmentIndexBehind(const MovingObject& object, int32_t n);
const TrackSegment* carSegmentAhead(const MovingObject& object, int32_t n);
const TrackSegment* segmentAheadPtr(const TrackRoute& route, int32_t i, int32_t n);
const TrackSegment* segmentBehindPtr(const TrackRoute& route, int32_t i, int32_t n);

// How many segments a lies ahead of b along the main route, a branch
// segment counting from its fork; not wrapped.
int32_t segmentDistance(const TrackRoute& route, int32_t a, int32_t b);
// The strip 1..6 across the road between segments a and b that holds the
// point; zones 1 and 6 reach beyond lines 2 and 6, and line 4 is in zone 3.
int32_t trackZoneOfPoint(int32_t px, int32_t pz, const TrackSegment& a, const TrackSegment& b);
// Moves the point (x and z) back inside the road's edge lines with a
// margin of 75, along their normals: 1 when it moved.
int32_t edgeDistanceNearCar(MovingObject& object, SimVec3& point, const TrackRoute& route);

}  // namespace sim
