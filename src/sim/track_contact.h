#pragma once
// A car against the road: which segment it is in, how far it is over the
// road's edge lines, the push back from the walls, the height of the road
// under it and its progress through the segment.

#include <cstdint>

#include "sim/car.h"
#include "sim/track_path.h"

namespace sim {

// Ground kinds and wall contact of contactFlags: exactly one of them each tick.
enum GroundKind : uint32_t {
    kGroundMiddle = 0x200,  // inside the lines through cross-section points 3 and 5
    kGroundEdge = 0x400,    // over the line of point 3 or 5
    kGroundVerge = 0x800,   // over the line of point 2 or 6
    kGroundWall = 0x1000,   // against the wall line of point 1 or 7
};

void collideCarWithTrack(Car& car, const TrackRoute& route);
// The car in the current segment s after the previous segment p.
void collideWithWalls(Car& car, const TrackSegment& s, const TrackSegment& p);
// How far the car's corners reach over the line from a to b (x and z):
// side 1 toward cross-section point 0, side 0 toward point 8. The largest
// depth (0 when none) goes to `out`; true when it is 1 or more. bounded: a
// line without length reaches nothing.
bool edgePenetration(const Car& car, const SimVec3& a, const SimVec3& b, int32_t& out, int32_t side);

}  // namespace sim
