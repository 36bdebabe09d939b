#pragma once
// The demo set's "objectslib.bar": the 32 cars (jointed models, ids 1 to
// 32, demo_cars.h), simple models for the sky dome (999), the two light
// flares (200, 201), track-side props, a tile of ground, the pickup (2380)
// and the far backdrops (4413, 5054, 5086), the animated props (2101 to
// 2103) and the pieces of the eight tracks' road (demo_road.h).
// Sizes are in model units, about a centimetre each; z is up.

#include <vector>

#include "packbuild/object_library_writer.h"

namespace packbuild {

constexpr uint16_t kBrakeFlareObject = 200;
constexpr uint16_t kOtherFlareObject = 201;
constexpr uint16_t kSkyObject = 999;
constexpr uint16_t kConeObject = 2001;
constexpr uint16_t kTyreStackObject = 2002;
constexpr uint16_t kBarrierObject = 2003;
constexpr uint16_t kTreeObject = 2004;
constexpr uint16_t kBoardObject = 2005;
constexpr uint16_t kWallObject = 2006;
constexpr uint16_t kGroundObject = 2007;  // a square of grass kGroundTileSize a side
constexpr int32_t kGroundTileSize = 10000;
constexpr uint16_t kPickupObject = 2380;
constexpr uint16_t kBobbingObject = 2586;
constexpr uint16_t kBackdropObjects[] = {4413, 5054, 5086};

// The simple models by id, ascending.
std::vector<std::pair<uint16_t, SimpleModelData>> demoModels();
// Every entry, ascending ids, ready for writeObjectLibrary.
std::vector<IdEntry> demoObjects();

}  // namespace packbuild
