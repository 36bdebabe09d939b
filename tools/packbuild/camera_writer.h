#pragma once
// "camera.bar": the race camera's scripted paths, no index.

#include <array>
#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

// x, y and z offsets of the eye from the car in its turned frame (world
// units), and the frame in race ticks.
using CameraKeyData = std::array<int32_t, 4>;
using CameraPathData = std::vector<CameraKeyData>;

// The decompressed data: u32 path count, then each path's u32 key count
// and its keys of four s32.
Bytes writeCameraPathsData(const std::vector<CameraPathData>& paths);
Bytes writeCameraPaths(const std::vector<CameraPathData>& paths);
// Five paths that circle the car at different heights, distances and
// speeds, each from a point on the car's long axis; frames rise along each.
std::vector<CameraPathData> demoCameraPaths();

}  // namespace packbuild
