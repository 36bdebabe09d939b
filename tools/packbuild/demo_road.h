#pragma once
// The demo tracks' road as simple models: each route of a track's path cut
// into pieces of a few segments, each piece a model of its own whose
// vertices lie round its own centre, so that the scene places it there and
// culls it by it. Across each slice, from the edge to the centre line:
// grass beyond the wall, a low concrete wall on the wall line, gravel, a
// kerb, and the tarmac (the start-line texture on the main route's first
// segment).

#include <cstdint>
#include <vector>

#include "packbuild/object_library_writer.h"
#include "packbuild/track_generator.h"

namespace packbuild {

constexpr int kRoadSegmentsPerPiece = 8;
// Track t's pieces are models kRoadModelBase + 1000 t + piece, the main
// route's first, then each branch's.
constexpr uint16_t kRoadModelBase = 10000;
// Branch roads lie this much higher, so that where one runs over the main
// road at its fork and join the two do not fight for the same depth.
constexpr int32_t kBranchLift = 2;

struct RoadPiece {
    uint16_t modelId = 0;
    TrackPoint centre;  // where the piece stands, in track axes
    SimpleModelData model;
};

// Track 1 to 8; the same on every call.
const std::vector<RoadPiece>& demoRoad(int track);

}  // namespace packbuild
