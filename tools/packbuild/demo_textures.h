#pragma once
// The demo set's "textureslib.bar": every texture id the game names (the
// 32 cars' body and paint textures, the wheel, smoke, skid marks, ribbons,
// the racing-line guide, the streaks, the race's range markers) and the
// textures of the demo props, sky and ground, drawn procedurally.

#include <vector>

#include "packbuild/texture_library_writer.h"

namespace packbuild {

// Ascending ids; the same pictures on every run.
std::vector<TextureEntry> demoTextures();

// Ids of the demo props' and sky's textures.
constexpr uint16_t kMarkerTexture = 1000;
constexpr uint16_t kAsphaltTexture = 1001;
constexpr uint16_t kGrassTexture = 1002;
constexpr uint16_t kKerbTexture = 1003;
constexpr uint16_t kGravelTexture = 1004;
constexpr uint16_t kConcreteTexture = 1005;
constexpr uint16_t kRoadTexture = 1006;       // asphalt with edge lines and a dashed centre line
constexpr uint16_t kStartLineTexture = 1007;  // the same with a chequered band across its first quarter
constexpr uint16_t kConeTexture = 1010;
constexpr uint16_t kTyreStackTexture = 1011;
constexpr uint16_t kBarrierTexture = 1012;
constexpr uint16_t kTreeTexture = 1013;
constexpr uint16_t kBoardTexture = 1014;
constexpr uint16_t kPickupTexture = 1015;
constexpr uint16_t kMountainTexture = 1016;
constexpr uint16_t kSkyTexture = 1020;
constexpr uint16_t kFlareTexture = 1021;
constexpr uint16_t kWheelTexture = 1022;

}  // namespace packbuild
