/*
 * Aims the scene camera and builds its view matrix. The look-at functions replace only the
 * orientation, computed from the camera's position at that moment, so the position must be set
 * before them and updateViewMatrix run after them for the matrix to follow.
 */
#include "scene/view_transform.h"

namespace scene {
namespace {

math::Vec3F cameraPosition(const ViewTransform& v) {
    return {v.cameraX.value, v.cameraY.value, v.cameraZ.value};
}

math::Vec3F toFloats(const math::Vec3Q15& v) {
    return {math::q15ToFloat(v[0]), math::q15ToFloat(v[1]), math::q15ToFloat(v[2])};
}

void lookAt(ViewTransform& view, const math::Vec3F& target, const math::Vec3F& up) {
    math::Mat4Q15 m;
    math::lookAtMatrix(m, cameraPosition(view), target, up);
    math::matrixToQuaternion(m, view.orientation);
}

}  // namespace

void updateViewMatrix(ViewTransform& view) {
    const math::QuaternionQ15& q = view.orientation;
    math::Mat4Q15 translation;
    math::setTranslationMatrix(translation, -view.cameraX.value, -view.cameraY.value, -view.cameraZ.value);
    math::quaternionToMatrix(view.viewMatrix, q[0], q[1], q[2], q[3]);
    // The translation stands on the right, so a world point is shifted first and turned second;
    // swapped, the shift would run along the turned axes.
    math::mulMatrixQ15InPlace(view.viewMatrix, translation);
}

void lookAtOrigin(ViewTransform& view) {
    lookAt(view, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
}

void lookAtTarget(ViewTransform& view, const math::Vec3Q15& target, math::Vec3Q15& up) {
    math::normaliseQ15(up);
    lookAt(view, toFloats(target), toFloats(up));
}

math::Vec3Q15& cameraPositionQ15(const ViewTransform& view, math::Vec3Q15& out) {
    out = {math::floatToQ15(view.cameraX.value), math::floatToQ15(view.cameraY.value),
           math::floatToQ15(view.cameraZ.value)};
    return out;
}

}  // namespace scene
