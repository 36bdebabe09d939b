#pragma once
// The racing line: a closed chain of cubic Bezier curves along the ideal
// path round the track, read at the end of the track's scene entry. Each
// curve is sampled once at load and tied to the track segment its first
// sample lies in; curve i then covers the road from that segment's cross
// line to the cross line of curve i + 1's segment (the curve after the last
// is curve 0). During the race the guide asks which curve a point is on.
//
// Points are scene points in Q15 (race/scene_axes.h).

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/vector_q15.h"

namespace content {
class EntryReader;
}
namespace sim {
class TrackPath;
struct TrackRoute;
}  // namespace sim

namespace race {

using BezierControlPoints = std::array<math::Vec3Q15, 4>;

struct RacingLineSegment {
    BezierControlPoints controlPoints{};     // P0 to P3
    std::array<math::Vec3Q15, 8> samples{};  // at t = 0, 1/8 .. 7/8, raised 15.0 in height
    int16_t sector = 0;                      // the track segment holding samples[0]; -1 on a track without any
};

enum RacingLineResult : int32_t {
    kLineOk = 0,
    kLineDamaged = -1,   // the curves run past the end of the entry
    kLineNoMemory = -2,  // no memory for the curves
};

class RacingLine : public base::HookAllocated {
public:
    RacingLine() = default;
    RacingLine(const RacingLine&) = delete;
    RacingLine& operator=(const RacingLine&) = delete;
    ~RacingLine() { clear(); }

    // No curves.
    void clear();

    RacingLineSegment* segments = nullptr;  // count records, owned; null while count is 0
    int32_t count = 0;                      // never below 0
    int32_t sceneTrack = 0;                 // the track it was loaded for: on track 6 the search holds to the full test
};

// Reads the line of track `track` from the scene entry into `line` (which it
// clears first) and ties each curve to a segment of `path`. On track 3 every
// control point lies 10.0 lower than stored, on track 7 5.0 lower. A count
// of 0 or less is a track without a line: nothing more is read.
int32_t loadRacingLine(RacingLine& line, content::EntryReader& in, const sim::TrackPath& path, int32_t track);

// The point of the curve at t (0 <= t < 1), raised by 15.0 in height: the
// Horner form of the Bernstein sum, each product a Q15 vector times a float
// factor, in this order (the truncations make the order part of the result).
void bezierPoint(const BezierControlPoints& p, float t, math::Vec3Q15& out);

// Curve i's stretch of road holds the point: between the two cross lines,
// and with `full` also between the chords that join their ends. A point on
// a line is outside. route is the race's, which the line was loaded against.
bool isInRacingLineSegment(const RacingLine& line, const sim::TrackRoute& route, const math::Vec3Q15& point, int32_t i,
                           bool full);

// The curve whose stretch holds the point, or -1. hint is the curve found
// last time (-1 when none is known): it is tried first, then the next
// curve, then the one before, then every curve from three before it on.
int32_t findRacingLineSegment(const RacingLine& line, const sim::TrackRoute& route, const math::Vec3Q15& point,
                              int32_t hint);

}  // namespace race
