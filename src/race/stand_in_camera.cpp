#include "race/stand_in_camera.h"

#include "race/race_session.h"
#include "scene/engine3d.h"
#include "scene/view_transform.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr float kBehind = 520.0f;  // world units behind the car
constexpr float kAbove = 210.0f;
constexpr float kAhead = 300.0f;  // the point looked at, ahead of the car
constexpr float kTargetHeight = 60.0f;

}  // namespace

void placeStandInCamera(const RaceSession& session) {
    scene::Engine3D* engine = scene::engine3D();
    const sim::Car* car = playerCar(session);
    if (engine == nullptr || engine->viewTransform == nullptr || car == nullptr) {
        return;
    }
    // Scene axes: x = -track x, y = track z, z = track y (the height).
    const float fx = -static_cast<float>(car->forwardAxis.x) / 4096.0f;
    const float fy = static_cast<float>(car->forwardAxis.z) / 4096.0f;
    const float x = -static_cast<float>(car->position.x);
    const float y = static_cast<float>(car->position.z);
    const float z = static_cast<float>(car->position.y);
    scene::ViewTransform& view = *engine->viewTransform;
    view.cameraX.value = x - fx * kBehind;
    view.cameraY.value = y - fy * kBehind;
    view.cameraZ.value = z + kAbove;
    const math::Vec3Q15 target = {math::floatToQ15(x + fx * kAhead), math::floatToQ15(y + fy * kAhead),
                                  math::floatToQ15(z + kTargetHeight)};
    math::Vec3Q15 up = {0, 0, math::kQ15One};
    scene::lookAtTarget(view, target, up);
    scene::updateViewMatrix(view);
}

}  // namespace race
