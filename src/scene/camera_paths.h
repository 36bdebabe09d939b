#pragma once
// The scripted camera paths of "camera.bar" (a pack without index,
// little-endian): u32 P, then P paths, each u32 K and K keys of four s32:
// the x, y and z offsets of the eye from the car in the car's turned frame
// (world units) and the frame, in race ticks from the start of the path.
// A CameraTrackSet plays one path tick by tick.

#include <array>
#include <cstdint>

#include "math/sim_math.h"

namespace scene {

constexpr int32_t kCameraPathSlots = 5;
// bounded: a path of more keys is refused (its slot stays empty), so that
// a damaged count cannot ask for gigabytes.
constexpr uint32_t kMaxCameraKeys = 65536;

struct CameraKey {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t frame = 0;  // not decreasing along a path in a good file; any order plays
};

// One path: keyCount keys, owned (hook-allocated); an empty slot has none.
struct CameraPath {
    uint32_t keyCount = 0;
    CameraKey* keys = nullptr;
};

using CameraPaths = std::array<CameraPath, kCameraPathSlots>;

enum CameraPathsResult : int32_t {
    kCameraPathsOk = 0,
    kCameraPathsMissing = -1,    // "camera.bar" does not open
    kCameraPathsTruncated = -2,  // the data ends inside a path: it and those after it stay empty
    kCameraPathsTooLarge = -3,   // a path's key count passes kMaxCameraKeys or memory: that slot stays empty
};

// Reads "camera.bar" into the five slots in file order. Paths past the
// fifth are ignored; a missing file, a missing path or one without keys
// leaves its slot empty. The worst problem met is the result.
int32_t loadCameraPaths(CameraPaths& paths);
void releaseCameraPaths(CameraPaths& paths);

// Plays one path: three tracks (x, y, z), each a queue of the path's keys
// (here a cursor into them) and a current value in Q12 (value x 4096).
struct CameraTrackSet {
    const CameraPath* path = nullptr;  // not owned; null: no keys
    std::array<uint32_t, 3> next{};    // each track's first key still queued
    std::array<int32_t, 3> current{};  // Q12
    int32_t frame = 0;
    int32_t endFrame = 0;  // the frame of the path's last key
    bool finished = false;
};

void resetCameraTracks(CameraTrackSet& set);
// resetCameraTracks, then every key of the path queued on each track.
void loadCameraTracks(CameraTrackSet& set, const CameraPath& path);
// One tick: each track with keys left moves toward its first key in equal
// steps (truncated), lands on it at its frame and drops it.
void advanceCameraTracks(CameraTrackSet& set);
// The eye: the car's position plus the tracks' offset (current >> 12)
// turned by the car's angles (pitch, then yaw + 1024, then roll).
math::SimVec3 cameraPositionFromTracks(const CameraTrackSet& set, const math::SimVec3& carPosition,
                                       const math::SimVec3& carAngles);

}  // namespace scene
