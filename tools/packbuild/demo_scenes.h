#pragma once
// The demo set's "sceneslib.bar": entry t is the scene of track t (1 to 8;
// entry 0 is an empty scene that is never read), every place taken from
// the track generator. A scene holds its road pieces (demo_road.h), tiles
// of ground under the track, trees beside the road, cones that any car
// knocks over (kind 4), the mission pickups (kind 5 cones that an
// objective-1 event counts, kind-6 pickups that an objective-14 event
// counts; hidden in every other race), one light record and a racing line
// of one curve every four segments round the main route. Objects are
// listed by ascending model id, so the game's object library reads
// forward.

#include <vector>

#include "packbuild/scene_writer.h"

namespace packbuild {

constexpr int kRacingLineSegmentsPerCurve = 4;
// The light record's direction, scene axes.
constexpr std::array<float, 3> kDemoLightDirection = {0.625f, 0.375f, 0.75f};

SceneEntryData demoScene(int track);
// The curves alone.
std::vector<BezierCurve> demoRacingLine(int track);
// The whole archive.
Bytes writeDemoScenes();

}  // namespace packbuild
