#include "race/racing_line.h"

#include "content/entry_reader.h"
#include "race/scene_axes.h"
#include "sim/track_queries.h"

namespace race {
namespace {

constexpr uint32_t kCurveBytes = 48;       // four control points of three floats
constexpr math::Q15 kLineRaise = 0x78000;  // 15.0: the guide floats above the road
constexpr int32_t kConcaveTrack = 6;       // whose last curve found is held to the full test
constexpr float kSampleStep = 0.125f;

// What the load takes off every stored height: the lines of tracks 3 and
// 7 were laid that much higher.
float heightCorrection(int32_t track) {
    return track == 3 ? 10.0f : (track == 7 ? 5.0f : 0.0f);
}

math::Vec3Q15 add(const math::Vec3Q15& a, const math::Vec3Q15& b) {
    return {math::wrapAdd(a[0], b[0]), math::wrapAdd(a[1], b[1]), math::wrapAdd(a[2], b[2])};
}

// The curve's segment on the route, or null when the line was tied to
// segments that the route does not have.
const sim::TrackSegment* sectorOf(const sim::TrackRoute& route, const RacingLine& line, int32_t i) {
    const int32_t s = line.segments[i].sector;
    return s >= 0 && s < route.segmentCount ? &route.segments[s] : nullptr;
}

}  // namespace

void RacingLine::clear() {
    base::freeArray(segments);
    count = 0;
}

void bezierPoint(const BezierControlPoints& p, float t, math::Vec3Q15& out) {
    if (t == 0.0f) {
        out = p[0];
        out[2] = math::wrapAdd(out[2], kLineRaise);
        return;
    }
    const float u = 1.0f - t;
    float x = t;
    math::Vec3Q15 sum;
    math::vectorTimesFactorQ15(sum, p[0], u);
    for (size_t k = 1; k <= 2; ++k) {
        math::Vec3Q15 carried;
        math::Vec3Q15 term;
        math::vectorTimesFactorQ15(carried, sum, u);
        math::vectorTimesFactorQ15(term, p[k], x * u * 3.0f);
        sum = add(carried, term);
        x = x * t;
    }
    math::Vec3Q15 last;
    math::vectorTimesFactorQ15(last, p[3], x);  // x is t cubed by now
    out = add(sum, last);
    out[2] = math::wrapAdd(out[2], kLineRaise);
}

int32_t loadRacingLine(RacingLine& line, content::EntryReader& in, const sim::TrackPath& path, int32_t track) {
    line.clear();
    line.sceneTrack = track;
    const int32_t n = in.s16();
    if (!in.ok()) {
        return kLineDamaged;
    }
    // bounded: a negative count is a track without a line too, rather than
    // a count that no buffer holds.
    if (n <= 0) {
        return kLineOk;
    }
    if (!in.holds(static_cast<uint64_t>(n) * kCurveBytes)) {
        return kLineDamaged;
    }
    if ((line.segments = base::allocArray<RacingLineSegment>(n)) == nullptr) {
        return kLineNoMemory;
    }
    line.count = n;
    const float lower = heightCorrection(track);
    int32_t hint = 0;
    for (int32_t i = 0; i < n; ++i) {
        RacingLineSegment& curve = line.segments[i];
        for (math::Vec3Q15& point : curve.controlPoints) {
            const float x = in.f32();
            const float y = in.f32();
            const float z = in.f32() - lower;
            point = {math::floatToQ15(x), math::floatToQ15(y), math::floatToQ15(z)};
        }
        // The hint runs on from sample to sample and curve to curve; only
        // the first sample's segment is kept.
        for (int32_t k = 0; k < 8; ++k) {
            bezierPoint(curve.controlPoints, static_cast<float>(k) * kSampleStep, curve.samples[k]);
            hint = sim::findSegmentAt(path, trackPointOf(curve.samples[k]), hint);
            if (k == 0) {
                curve.sector = static_cast<int16_t>(hint);
            }
        }
    }
    if (!in.ok()) {
        line.clear();
        return kLineDamaged;
    }
    return kLineOk;
}

bool isInRacingLineSegment(const RacingLine& line, const sim::TrackRoute& route, const math::Vec3Q15& point, int32_t i,
                           bool full) {
    if (i < 0 || i >= line.count) {
        return false;
    }
    const sim::TrackSegment* s = sectorOf(route, line, i);
    const sim::TrackSegment* e = sectorOf(route, line, i + 1 == line.count ? 0 : i + 1);
    if (s == nullptr || e == nullptr) {
        return false;
    }
    const math::SimVec3 p = trackPointOf(point);
    // Which side of the line a -> b the point lies on, in 32 bits as the
    // game always took it; wrapping, never overflowing.
    const auto cross = [&p](const math::SimVec3& a, const math::SimVec3& b) {
        using math::wrapMul;
        using math::wrapSub;
        return wrapSub(wrapMul(wrapSub(p.x, a.x), wrapSub(b.z, a.z)), wrapMul(wrapSub(p.z, a.z), wrapSub(b.x, a.x)));
    };
    if (cross(s->points[1], s->points[7]) >= 0 || cross(e->points[1], e->points[7]) <= 0) {
        return false;
    }
    if (!full) {
        return true;
    }
    return cross(e->points[7], s->points[7]) > 0 && cross(e->points[1], s->points[1]) < 0;
}

int32_t findRacingLineSegment(const RacingLine& line, const sim::TrackRoute& route, const math::Vec3Q15& point,
                              int32_t hint) {
    const int32_t n = line.count;
    if (n <= 0) {
        return -1;
    }
    // bounded: a hint that names no curve of this line searches as -1 does.
    if (hint < 0 || hint >= n) {
        for (int32_t i = 0; i < n; ++i) {
            if (isInRacingLineSegment(line, route, point, i, true)) {
                return i;
            }
        }
        return -1;
    }
    if (isInRacingLineSegment(line, route, point, hint, line.sceneTrack == kConcaveTrack)) {
        return hint;
    }
    // Cars mostly move forward: the next curve before the previous one.
    const int32_t next = hint + 1 == n ? 0 : hint + 1;
    if (isInRacingLineSegment(line, route, point, next, false)) {
        return next;
    }
    const int32_t previous = hint == 0 ? n - 1 : hint - 1;
    if (isInRacingLineSegment(line, route, point, previous, false)) {
        return previous;
    }
    // Three curves back, so that a car that fell back a little is found
    // early. bounded: the start wraps into the line however few curves it has.
    int32_t i = ((hint - 3) % n + n) % n;
    for (int32_t k = 0; k < n; ++k) {
        if (isInRacingLineSegment(line, route, point, i, true)) {
            return i;
        }
        i = i + 1 == n ? 0 : i + 1;
    }
    return -1;
}

}  // namespace race
