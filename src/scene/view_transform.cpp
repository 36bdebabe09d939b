#include "scene/view_transform.h"

namespace scene {
namespace {

Vec3F cameraPosition(const ViewTransform& v) {
    return {v.cameraX.value, v.cameraY.value, v.cameraZ.value};
}

Vec3F toFloats(const Vec3Q15& v) {
    return {q15ToFloat(v[0]), q15ToFloat(v[1]), q15ToFloat(v[2])};
}

void lookAt(ViewTransform& view, const Vec3F& target, const Vec3F& up) {
    Mat4Q15 m;
    lookAtMatrix(m, cameraPosition(view), target, up);
    matrixToQuaternion(m, view.orientation);
}

}  // namespace

void updateViewMatrix(ViewTransform& view) {
    const QuaternionQ15& q = view.orientation;
    Mat4Q15 translation;
    setTranslationMatrix(translation, -view.cameraX.value, -view.cameraY.value, -view.cameraZ.value);
    quaternionToMatrix(view.viewMatrix, q[0], q[1], q[2], q[3]);
    mulMatrixQ15InPlace(view.viewMatrix, translation);
}

void lookAtOrigin(ViewTransform& view) {
    lookAt(view, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
}

void lookAtTarget(ViewTransform& view, const Vec3Q15& target, Vec3Q15& up) {
    normaliseQ15(up);
    lookAt(view, toFloats(target), toFloats(up));
}

Vec3Q15& cameraPositionQ15(const ViewTransform& view, Vec3Q15& out) {
    out = {floatToQ15(view.cameraX.value), floatToQ15(view.cameraY.value), floatToQ15(view.cameraZ.value)};
    return out;
}

}  // namespace scene
