// One entry of "collisions.bar", as track 1 of a pack: loaded without a
// start point and again with one in the middle of a segment. A refused
// entry leaves the path empty; what loads must hold together (indices
// inside the route, lengths and ground planes the queries can divide by),
// and stepping, the walk, the junction switch, the hinted search, the zones
// and the edge push stay on the route from every segment tried.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "packbuild/collisions_writer.h"
#include "sim/car.h"
#include "sim/track_path.h"
#include "sim/track_queries.h"

namespace {

using sim::SimVec3;
using sim::TrackRoute;

// bounded: a long route is queried from this many segments, each query
// walking at most the whole route.
constexpr int32_t kMaxQueried = 48;

bool inRoute(const TrackRoute& r, int32_t i) {
    return i >= 0 && i < r.segmentCount;
}

void checkEmpty(const sim::TrackPath& path) {
    FUZZ_CHECK(path.route.segments == nullptr && path.route.segmentCount == 0 && path.route.mainCount == 0);
    FUZZ_CHECK(path.objects == nullptr && path.objectKinds == nullptr && path.objectCount == 0);
}

void checkLoaded(const sim::TrackPath& path) {
    const TrackRoute& r = path.route;
    FUZZ_CHECK(r.mainCount > 0 && r.mainCount <= r.segmentCount && r.segmentCount <= INT16_MAX);
    FUZZ_CHECK(r.branchCount >= 0 && r.branchCount <= 50);
    int32_t end = r.mainCount;
    for (int32_t b = 0; b < r.branchCount; ++b) {
        FUZZ_CHECK(r.branchStarts[b] == end && r.branchLengths[b] >= 3);
        end += r.branchLengths[b];
        const sim::JunctionGate& g = r.gates[b];
        FUZZ_CHECK(g.firstObject >= 0 && g.firstObject <= path.objectCount);
        FUZZ_CHECK(g.secondObject >= 0 && g.secondObject <= path.objectCount);
    }
    FUZZ_CHECK(end == r.segmentCount);
    FUZZ_CHECK(path.objectCount == 0 || (path.objects != nullptr && path.objectKinds != nullptr));
    for (int32_t i = 0; i < r.segmentCount; ++i) {
        const sim::TrackSegment& s = r.segments[i];
        FUZZ_CHECK(s.length > 0);
        FUZZ_CHECK(s.link == -1 || inRoute(r, s.link));
        FUZZ_CHECK((s.branchFirst == -1) == (i < r.mainCount));
        FUZZ_CHECK(s.branchFirst == -1 || (inRoute(r, s.branchFirst) && inRoute(r, s.branchLast)));
        for (size_t k = 1; k <= 6; ++k) {
            FUZZ_CHECK(s.planeA.ny[k] != 0 && s.planeB.ny[k] != 0);
        }
    }
}

SimVec3 midway(const SimVec3& a, const SimVec3& b) {
    return {static_cast<int32_t>((int64_t{a.x} + b.x) / 2), static_cast<int32_t>((int64_t{a.y} + b.y) / 2),
            static_cast<int32_t>((int64_t{a.z} + b.z) / 2)};
}

void query(sim::TrackPath& path) {
    TrackRoute& r = path.route;
    const int32_t step = std::max(1, r.segmentCount / kMaxQueried);
    sim::Car car(sim::RaceView{&path, nullptr, 0});
    for (int32_t i = 0; i < r.segmentCount; i += step) {
        for (const int32_t n : {0, 1, 2, r.mainCount - 1, r.mainCount, -3, INT32_MIN}) {
            FUZZ_CHECK(inRoute(r, sim::segmentAhead(r, i, n)) && inRoute(r, sim::segmentBehind(r, i, n)));
        }
        const int32_t next = sim::segmentAhead(r, i, 1);
        SimVec3 p = midway(r.segments[i].centre(), r.segments[next].centre());
        car.previousSegment = sim::segmentBehind(r, i, 1);
        car.currentSegment = i;
        car.nextSegment = next;
        int32_t out = i;
        const int32_t found = sim::trackSegmentOfCar(car, r, p, out, true);
        FUZZ_CHECK(found == sim::kNoSegment || inRoute(r, found));
        FUZZ_CHECK(inRoute(r, out) && inRoute(r, car.currentSegment) && inRoute(r, car.previousSegment) &&
                   inRoute(r, car.nextSegment));
        FUZZ_CHECK(inRoute(r, sim::switchRouteAtJunction(r, p, i)));
        FUZZ_CHECK(inRoute(r, sim::findSegmentAt(path, p, i)));
        FUZZ_CHECK(inRoute(r, sim::carSegmentIndexAhead(car, 3)) && inRoute(r, sim::carSegmentIndexBehind(car, 3)));
        const int32_t zone = sim::trackZoneOfPoint(p.x, p.z, r.segments[next], r.segments[i]);
        FUZZ_CHECK(zone >= 1 && zone <= 6);
        sim::edgeDistanceNearCar(car, p, r);
        (void)sim::segmentDistance(r, i, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    const packbuild::Bytes pack = packbuild::writeCollisions({{}, packbuild::Bytes(data, data + size)});
    fuzz::writeProgramFile("collisions.bar", pack.data(), pack.size());
    sim::TrackPath path;
    const int32_t first = sim::loadTrackPath(path, 1, 8, 0, nullptr);
    if (first != sim::kTrackOk) {
        FUZZ_CHECK(first < 0);
        checkEmpty(path);
        return 0;
    }
    checkLoaded(path);
    // The start in the middle of a main segment becomes segment 0.
    const int32_t at = path.route.mainCount / 2;
    const SimVec3 start =
        midway(path.route.segments[at].centre(), path.route.segments[sim::segmentAhead(path.route, at, 1)].centre());
    const bool inside = sim::isPointInSegment(path.route, start, at);
    FUZZ_CHECK(sim::loadTrackPath(path, 1, 8, 0, &start) == sim::kTrackOk);
    checkLoaded(path);
    FUZZ_CHECK(!inside || sim::isPointInSegment(path.route, start, 0));
    query(path);
    return 0;
}
