#pragma once
// The views of the race camera, one routine each, and the arithmetic they
// share. Every product is formed in 64 bits and every stored value wraps
// at 32, so that data far out of range gives a strange eye, never an
// overflow.

#include <cstdint>

#include "scene/game_camera.h"

namespace scene::detail {

inline int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// p + (axis x d) >> 12 in x and z (and y when withY).
math::SimVec3 alongAxis(const math::SimVec3& p, const math::SimVec3& axis, int64_t d, bool withY = true);
// The angle as a signed one: values above 1024 less 2048.
int32_t signedAngle(int32_t angle);
// The distance on the ground between two points.
int32_t horizontalDistance(const math::SimVec3& a, const math::SimVec3& b);

void updateStartOrbitView(GameCamera& camera, const CameraCar& car);
void updateReplayPathView(GameCamera& camera, const CameraCar& car);
void updateTracksideView(GameCamera& camera, const CameraTrack& track, const CameraCar& car);
void placeTracksideCamera(GameCamera& camera, const CameraTrack& track, const CameraCar& car);
void updateBumperView(GameCamera& camera, const CameraCar& car);
void updateChaseView(GameCamera& camera, const CameraCar& car, const CameraContext& context);

}  // namespace scene::detail
