#include "sim/track_queries.h"

#include "math/fixed_q15.h"

namespace sim {
namespace {

constexpr int32_t kEdgeMargin = 75;

// The cross product of the point against a segment's cross line, run from
// point 7 to point 1: negative behind the line, positive past it.
int64_t crossOfLine(const SimVec3& p, const TrackSegment& s) {
    return lineCross(p.x, p.z, s.points[1].x, s.points[1].z, s.points[7].x, s.points[7].z);
}

struct Indices {
    int32_t previous, current, next;
};

Indices indicesOf(const MovingObject& o) {
    return {o.previousSegment, o.currentSegment, o.nextSegment};
}

void setIndices(MovingObject& o, const Indices& i) {
    o.previousSegment = i.previous;
    o.currentSegment = i.current;
    o.nextSegment = i.next;
}

// Steps the three indices until the point lies between the previous and
// the current segment's cross lines, testing the sign of the cross product
// (a side code is never below 0, so a walk on codes would never stop).
// bounded: false once it has taken more steps than the route has segments.
bool walk(MovingObject& o, const SimVec3& p) {
    const TrackRoute& route = *o.route;
    for (int32_t steps = 0; steps <= route.segmentCount; ++steps) {
        if (crossOfLine(p, route.segments[o.previousSegment]) < 0) {
            o.nextSegment = o.currentSegment;
            o.currentSegment = o.previousSegment;
            o.previousSegment = segmentBehind(route, o.previousSegment, 1);
        } else if (crossOfLine(p, route.segments[o.currentSegment]) >= 0) {
            o.previousSegment = o.currentSegment;
            o.currentSegment = o.nextSegment;
            o.nextSegment = segmentAhead(route, o.nextSegment, 1);
        } else {
            return true;
        }
    }
    return false;
}

// The branch whose first (or last) segment is `end`, or -1.
int32_t branchAt(const TrackRoute& route, int32_t end, bool last) {
    for (int32_t b = 0; b < route.branchCount; ++b) {
        const int32_t first = route.branchStarts[b];
        if ((last ? first + route.branchLengths[b] - 1 : first) == end) {
            return b;
        }
    }
    return -1;
}

// Whether a car at i keeps its route: it does when the point lies on the
// line, or on its own route's side (the branch lies on side `branchSide`).
// A gate whose branch lies on its line cannot tell the routes apart: it
// moves nobody (it would send every car on the branch to the main route).
bool staysOnRoute(const TrackRoute& route, int32_t i, int32_t side, int32_t branchSide) {
    if (branchSide == 2) {
        return true;
    }
    const bool onMain = i < route.mainCount;
    return side == 2 || (side != branchSide && onMain) || (side == branchSide && !onMain);
}

int32_t linkOf(const TrackRoute& route, int32_t i) {
    return route.segments[i].link;
}

// The first link on segment i and the two after it (ahead), or on the two
// before it (behind), with how many steps from i it was found.
struct LinkNear {
    int32_t link = -1;
    int32_t steps = 0;
};

LinkNear linkNear(const TrackRoute& route, int32_t i, bool ahead) {
    for (int32_t steps = ahead ? 0 : 1; steps <= 2; ++steps) {
        const int32_t s = steps == 0 ? i : (ahead ? segmentAhead(route, i, steps) : segmentBehind(route, i, steps));
        if (const int32_t link = linkOf(route, s); link >= 0) {
            return {link, steps};
        }
    }
    return {};
}

int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Moves p along the inward normal of the edge line from q to s until it is
// kEdgeMargin inside, when it is less; the normal is (t.z, -t.x) / L for
// t = s - q, or (-t.z, t.x) / L when flipped. True when it moved. bounded:
// an edge without length on the ground moves nothing.
bool holdInsideEdge(SimVec3& p, const SimVec3& q, const SimVec3& s, bool flipped) {
    const int64_t tx = static_cast<int64_t>(s.x) - q.x, tz = static_cast<int64_t>(s.z) - q.z;
    const int64_t length = math::tableSqrt(static_cast<uint32_t>(static_cast<uint64_t>(tx * tx + tz * tz)));
    if (length == 0) {
        return false;
    }
    const int64_t nx = flipped ? -tz : tz, nz = flipped ? tx : -tx;
    const int64_t d = ((static_cast<int64_t>(q.x) - p.x) * nx + (static_cast<int64_t>(q.z) - p.z) * nz) / length;
    const int64_t k = d + kEdgeMargin;
    if (k <= 0) {
        return false;
    }
    p.x = wrap32(p.x + k * nx / length);
    p.z = wrap32(p.z + k * nz / length);
    return true;
}

}  // namespace

int32_t trackSegmentOfCar(MovingObject& object, const TrackRoute& route, const SimVec3& point, int32_t& out,
                          bool switchRoutes) {
    if (object.route == nullptr || object.route->segmentCount <= 0) {
        return kNoSegment;
    }
    const Indices before = indicesOf(object);
    if (!walk(object, point)) {
        setIndices(object, before);
        return kNoSegment;
    }
    if (!switchRoutes) {
        out = object.currentSegment;
        setIndices(object, before);
        return out;
    }
    const int32_t s = switchRouteAtJunction(route, point, object.currentSegment);
    if (s != object.currentSegment) {
        out = s;
        setIndices(object, {segmentBehind(route, s, 1), s, segmentAhead(route, s, 1)});
    }
    return s;
}

int32_t switchRouteAtJunction(const TrackRoute& route, const SimVec3& point, int32_t i) {
    // A join at or up to two segments ahead, else a fork one or two behind.
    LinkNear near = linkNear(route, i, true);
    const bool join = near.link >= 0;
    if (!join) {
        near = linkNear(route, i, false);
    }
    if (near.link < 0) {
        return i;
    }
    // The branch's end at this junction, and the gate line across it.
    const int32_t end = near.link >= route.mainCount ? near.link : linkOf(route, near.link);
    const TrackSegment* s = end >= 0 ? &route.segments[end] : nullptr;
    const int32_t b = s != nullptr && (join ? s->branchLast : s->branchFirst) == end ? branchAt(route, end, join) : -1;
    if (b < 0) {
        return i;
    }
    const JunctionGate& gate = route.gates[b];
    const int32_t side = sideOfGateLine(point, join ? gate.exitLine : gate.entryLine);
    if (staysOnRoute(route, i, side, join ? gate.exitSide : gate.entrySide)) {
        return i;
    }
    return join ? segmentBehind(route, near.link, near.steps) : segmentAhead(route, near.link, near.steps);
}

int32_t findSegmentAt(const TrackPath& path, const SimVec3& point, int32_t hint) {
    const TrackRoute& route = path.route;
    const int32_t n = route.segmentCount;
    if (n <= 0) {
        return kNoSegment;
    }
    if (hint < 0 || hint >= n) {
        for (int32_t k = 0; k < n; ++k) {
            if (isPointInSegment(route, point, k)) {
                return k;
            }
        }
        return 0;
    }
    // The hint, the one before it, the one after it, then onward round.
    const auto at = [&](int32_t offset) { return (hint + offset + n) % n; };
    if (isPointInSegment(route, point, hint)) {
        return hint;
    }
    if (n > 1 && isPointInSegment(route, point, at(-1))) {
        return at(-1);
    }
    for (int32_t offset = 1; offset < n - 1; ++offset) {
        if (isPointInSegment(route, point, at(offset))) {
            return at(offset);
        }
    }
    return hint;
}

int32_t carSegmentIndexAhead(const MovingObject& object, int32_t n) {
    if (n < 1) {
        return object.currentSegment;
    }
    return n == 1 ? object.nextSegment : segmentAhead(*object.route, object.nextSegment, n - 1);
}

int32_t carSegmentIndexBehind(const MovingObject& object, int32_t n) {
    if (n < 1) {
        return object.currentSegment;
    }
    return n == 1 ? object.previousSegment : segmentBehind(*object.route, object.previousSegment, n - 1);
}

const TrackSegment* carSegmentAhead(const MovingObject& object, int32_t n) {
    return &object.route->segments[carSegmentIndexAhead(object, n)];
}

const TrackSegment* segmentAheadPtr(const TrackRoute& route, int32_t i, int32_t n) {
    return &route.segments[segmentAhead(route, i, n)];
}

const TrackSegment* segmentBehindPtr(const TrackRoute& route, int32_t i, int32_t n) {
    return &route.segments[segmentBehind(route, i, n)];
}

int32_t segmentDistance(const TrackRoute& route, int32_t a, int32_t b) {
    const auto position = [&route](int32_t x) {
        if (x < route.mainCount) {
            return x;
        }
        const int32_t first = route.segments[x].branchFirst;
        return linkOf(route, first) + (x - first) + 1;
    };
    return position(a) - position(b);
}

int32_t trackZoneOfPoint(int32_t px, int32_t pz, const TrackSegment& a, const TrackSegment& b) {
    const auto side = [&](size_t k) {
        return sideOfLine(px, pz, b.points[k].x, b.points[k].z, a.points[k].x, a.points[k].z);
    };
    if (side(2) == 1) {
        return 1;
    }
    if (side(6) == 0) {
        return 6;
    }
    if (side(3) == 1) {
        return 2;
    }
    if (side(5) == 0) {
        return 5;
    }
    return side(4) == 0 ? 4 : 3;
}

int32_t edgeDistanceNearCar(MovingObject& object, SimVec3& point, const TrackRoute& route) {
    int32_t s = object.currentSegment;
    // bounded: a point off the track is left where it is.
    if (trackSegmentOfCar(object, route, point, s, false) < 0) {
        return 0;
    }
    const TrackSegment& here = route.segments[s];
    const TrackSegment& before = route.segments[segmentBehind(route, s, 1)];
    const bool right = holdInsideEdge(point, before.points[1], here.points[1], false);
    const bool left = holdInsideEdge(point, before.points[7], here.points[7], true);
    return right || left ? 1 : 0;
}

}  // namespace sim
