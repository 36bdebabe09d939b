#include "packbuild/demo_scenes.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "packbuild/demo_objects.h"
#include "packbuild/demo_road.h"
#include "packbuild/track_generator.h"

namespace packbuild {
namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr uint8_t kScenery = 0;
constexpr uint8_t kProp = 4;
constexpr uint8_t kAvoidPickup = 5;    // an objective-1 event counts those knocked over
constexpr uint8_t kCollectPickup = 6;  // an objective-14 event counts those collected

constexpr double kConeRows[] = {0.3, 0.55, 0.8};  // fractions of the lap
constexpr int kConesPerRow = 3;
constexpr double kConeSpacing = 120;
constexpr double kConeLateral = 680;  // inside the tarmac's right edge
constexpr double kAvoidPickups[] = {0.1, 0.25, 0.4, 0.6, 0.75, 0.9};
constexpr double kAvoidLateral = 300;
constexpr int kCollectPickups = 8;
constexpr double kCollectLateral = 400;
constexpr double kTreeSpacing = 4000;
constexpr double kTreeLateral = 1330;   // on the grass beyond the wall
constexpr double kTreeClearance = 800;  // from the tyre stacks
constexpr int32_t kSmallBox = 200;      // boxes no longer than this are tyre stacks
constexpr int32_t kGroundMargin = 6000;
constexpr int32_t kGroundDrop = 40;  // the ground lies this far under the lowest road

// The ideal line keeps to the inside of bends: this far per unit of
// curvature (radians per world unit), up to kApexOffset from the centre.
constexpr double kApexGain = 1.5e6;
constexpr double kApexOffset = 500;
constexpr double kCurvatureReach = 600;  // the heading is compared this far ahead and behind

SceneObjectRecord placed(uint16_t id, const TrackPoint& p, uint8_t kind) {
    const ScenePoint s = toSceneAxes(p);
    SceneObjectRecord o;
    o.modelId = id;
    o.position = {s.x, s.y, s.z};
    o.kindByte = kind;
    return o;
}

TrackPoint onTrack(const DemoTrack& track, double fraction, double lateral) {
    return placeOnTrack(track, track.mainLength * fraction, lateral).point;
}

void addRoad(std::vector<SceneObjectRecord>& objects, int number) {
    for (const RoadPiece& piece : demoRoad(number)) {
        objects.push_back(placed(piece.modelId, piece.centre, kScenery));
    }
}

// Tiles of ground under everything the track covers, a little below its
// lowest road.
void addGround(std::vector<SceneObjectRecord>& objects, const DemoTrack& track) {
    TrackPoint lo = {INT_MAX, INT_MAX, INT_MAX}, hi = {INT_MIN, INT_MIN, INT_MIN};
    const auto cover = [&](const std::vector<TrackSlice>& slices) {
        for (const TrackSlice& s : slices) {
            for (const TrackPoint& p : s.points) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        }
    };
    cover(track.main);
    for (const TrackBranch& b : track.branches) {
        cover(b.slices);
    }
    for (int32_t x = lo.x - kGroundMargin; x < hi.x + kGroundMargin; x += kGroundTileSize) {
        for (int32_t z = lo.z - kGroundMargin; z < hi.z + kGroundMargin; z += kGroundTileSize) {
            const TrackPoint centre = {x + kGroundTileSize / 2, lo.y - kGroundDrop, z + kGroundTileSize / 2};
            objects.push_back(placed(kGroundObject, centre, kScenery));
        }
    }
}

// The centres of the small barrier boxes of "collisions.bar", which cars
// hit: tyre stacks stand there.
std::vector<TrackPoint> tyreStacks(const DemoTrack& track) {
    std::vector<TrackPoint> stacks;
    for (const TrackBox& box : track.objects) {
        const TrackPoint& a = box.corners[0];
        const TrackPoint& d = box.corners[3];
        if (box.kind == kBoxBarrier && std::abs(a.x - d.x) <= kSmallBox && std::abs(a.z - d.z) <= kSmallBox) {
            stacks.push_back({(a.x + d.x) / 2, (a.y + d.y) / 2, (a.z + d.z) / 2});
        }
    }
    return stacks;
}

void addScenery(std::vector<SceneObjectRecord>& objects, const DemoTrack& track) {
    const std::vector<TrackPoint> stacks = tyreStacks(track);
    for (const TrackPoint& p : stacks) {
        objects.push_back(placed(kTyreStackObject, p, kScenery));
    }
    int side = 1;
    for (double d = kTreeSpacing / 2; d < track.mainLength; d += kTreeSpacing, side = -side) {
        const TrackPoint p = placeOnTrack(track, d, side * kTreeLateral).point;
        const bool clear = std::none_of(stacks.begin(), stacks.end(), [&](const TrackPoint& s) {
            return std::hypot(static_cast<double>(s.x - p.x), static_cast<double>(s.z - p.z)) < kTreeClearance;
        });
        if (clear) {
            objects.push_back(placed(kTreeObject, p, kScenery));
        }
    }
}

void addPropsAndPickups(std::vector<SceneObjectRecord>& objects, const DemoTrack& track) {
    for (const double row : kConeRows) {
        for (int k = 0; k < kConesPerRow; ++k) {
            const TrackPoint p = placeOnTrack(track, track.mainLength * row + k * kConeSpacing, kConeLateral).point;
            objects.push_back(placed(kConeObject, p, kProp));
        }
    }
    int side = 1;
    for (const double f : kAvoidPickups) {
        objects.push_back(placed(kConeObject, onTrack(track, f, side * kAvoidLateral), kAvoidPickup));
        side = -side;
    }
    for (int k = 0; k < kCollectPickups; ++k) {
        const double f = (k + 0.5) / kCollectPickups;
        objects.push_back(
            placed(kPickupObject, onTrack(track, f, (k % 2 == 0 ? 1 : -1) * kCollectLateral), kCollectPickup));
    }
}

// Heading change per world unit round distance d: positive turns left.
double curvatureAt(const DemoTrack& track, double d) {
    const int32_t behind = placeOnTrack(track, d - kCurvatureReach, 0).heading;
    const int32_t ahead = placeOnTrack(track, d + kCurvatureReach, 0).heading;
    const int32_t turn = ((ahead - behind + 1024) % 2048 + 2048) % 2048 - 1024;
    return turn * kPi / 1024.0 / (2 * kCurvatureReach);
}

// The game lowers the stored line of track 3 by 10 and of track 7 by 5 as
// it loads them: stored that much higher, every line floats at one height
// above its road.
double storedRaise(int number) {
    return number == 3 ? 10 : (number == 7 ? 5 : 0);
}

std::array<float, 3> linePoint(double x, double y, double z, int number) {
    const ScenePoint s = toSceneAxes({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)),
                                      static_cast<int32_t>(std::lround(z))});
    return {s.x, s.y, s.z + static_cast<float>(storedRaise(number))};
}

}  // namespace

std::vector<BezierCurve> demoRacingLine(int number) {
    const DemoTrack& track = demoTrack(number);
    // Each curve starts in the middle of its first segment, off the centre
    // line toward the inside of the bend there, but never where a branch
    // still overlaps the road: the game ties a curve to the one segment
    // its start lies in.
    std::vector<TrackPlace> starts;
    for (size_t s = 0; s < track.main.size();) {
        const double end = s + 1 < track.main.size() ? track.main[s + 1].distance : track.mainLength;
        const double d = (track.main[s].distance + end) / 2;
        const double lateral = std::clamp(-kApexGain * curvatureAt(track, d), -kApexOffset, kApexOffset);
        const TrackPlace place = placeOnTrack(track, d, std::round(lateral));
        if (liesOnBranch(track, place.point)) {
            ++s;
            continue;
        }
        starts.push_back(place);
        s += kRacingLineSegmentsPerCurve;
    }
    const size_t count = starts.size();
    std::vector<BezierCurve> curves;
    for (size_t i = 0; i < count; ++i) {
        const TrackPlace& a = starts[i];
        const TrackPlace& b = starts[(i + 1) % count];
        const TrackPoint& p = a.point;
        const TrackPoint& q = b.point;
        const double third = std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.z - p.z)) / 3;
        const double rise = (q.y - p.y) / 3.0;
        curves.push_back({
            linePoint(p.x, p.y, p.z, number),
            linePoint(p.x + a.directionX * third, p.y + rise, p.z + a.directionZ * third, number),
            linePoint(q.x - b.directionX * third, q.y - rise, q.z - b.directionZ * third, number),
            linePoint(q.x, q.y, q.z, number),
        });
    }
    return curves;
}

SceneEntryData demoScene(int number) {
    const DemoTrack& track = demoTrack(number);
    SceneEntryData scene;
    addRoad(scene.objects, number);
    addGround(scene.objects, track);
    addScenery(scene.objects, track);
    addPropsAndPickups(scene.objects, track);
    std::stable_sort(scene.objects.begin(), scene.objects.end(),
                     [](const SceneObjectRecord& a, const SceneObjectRecord& b) { return a.modelId < b.modelId; });
    scene.lights = {{0, 0, kDemoLightDirection}};
    scene.racingLine = demoRacingLine(number);
    return scene;
}

Bytes writeDemoScenes() {
    std::vector<Bytes> entries = {writeSceneEntry({})};  // no track 0
    for (int t = kFirstDemoTrack; t <= kLastDemoTrack; ++t) {
        entries.push_back(writeSceneEntry(demoScene(t)));
    }
    return writeScenes(entries);
}

}  // namespace packbuild
