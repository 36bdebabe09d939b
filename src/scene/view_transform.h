#pragma once
// The scene camera: a position and an orientation quaternion, from which
// the view matrix is built that the drawing code pushes onto the modelview
// stack.

#include "base/alloc_hooks.h"
#include "math/matrix_q15.h"
#include "scene/approaching_value.h"

namespace scene {

struct ViewTransform : base::HookAllocated {
    // A world point is moved by minus the camera position, then rotated.
    // Identity until the first updateViewMatrix.
    math::Mat4Q15 viewMatrix = math::kIdentityQ15;
    // The camera position in model units: each record's value. The race and
    // menu code set targets and steps and step them once a frame.
    ApproachingValue cameraX;
    ApproachingValue cameraY;
    ApproachingValue cameraZ;
    math::QuaternionQ15 orientation{};
};

// viewMatrix = the rotation of orientation x the translation by minus the
// camera position.
void updateViewMatrix(ViewTransform& view);
// Turns the camera toward the origin with z up. Leaves viewMatrix alone.
void lookAtOrigin(ViewTransform& view);
// Turns the camera toward target; up is normalised in the caller's storage
// first. Leaves viewMatrix alone.
void lookAtTarget(ViewTransform& view, const math::Vec3Q15& target, math::Vec3Q15& up);

// The camera position as a Q15 vector (saturating as floatToQ15 does).
math::Vec3Q15& cameraPositionQ15(const ViewTransform& view, math::Vec3Q15& out);

}  // namespace scene
