#include "race/race_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/display.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "math/matrix_q15.h"
#include "race/race_session.h"
#include "scene/engine3d.h"
#include "scene/view_transform.h"
#include "sim/car.h"
#include "sim/car_step.h"
#include "sim/track_queries.h"

namespace race {
namespace {

constexpr float kFieldOfViewJump = 20.0f;  // a target further off is taken at once
constexpr float kFieldOfViewStep = 0.2f;
constexpr int32_t kShakeFromPercent = 70;  // of the car's top speed

// The camera's view of the track around the followed car.
class RaceCameraTrack final : public scene::CameraTrack {
public:
    RaceCameraTrack(sim::Car& car, const sim::TrackRoute& route) : car(car), route(route) {}

    math::SimVec3 lanePointAhead(int32_t n, int32_t lane) const override {
        return sim::carSegmentAhead(car, n)->points[static_cast<size_t>(lane)];
    }
    void keepInsideEdges(math::SimVec3& point) const override { sim::edgeDistanceNearCar(car, point, route); }
    // The strip and the triangle of the car's segment (and the one before
    // it) that hold the point, as the car's corners are placed.
    int32_t groundHeightAt(int32_t x, int32_t z, int32_t fallback) const override {
        const sim::TrackSegment& here = route.segments[car.currentSegment];
        const sim::TrackSegment& before = *sim::segmentBehindPtr(route, car.currentSegment, 1);
        const int32_t zone = sim::trackZoneOfPoint(x, z, here, before);
        const math::SimVec3& p = before.points[static_cast<size_t>(zone)];
        const math::SimVec3& c = here.points[static_cast<size_t>(zone + 1)];
        const int32_t side = sim::lineCross(x, z, p.x, p.z, c.x, c.z) < 0 ? 1 : 0;
        // bounded: a plane without a divisor keeps the last height.
        return sim::roadHeight(here, zone, side, x, z, fallback);
    }

private:
    sim::Car& car;
    const sim::TrackRoute& route;
};

sim::Car* followedCar(const RaceSession& session) {
    if (session.localPlayer < 0 || session.localPlayer >= session.carCount) {
        return nullptr;
    }
    return session.carList[static_cast<size_t>(session.localPlayer)];
}

void smoothFieldOfView(RaceSession& session) {
    const float target = session.fovBoost + kBaseFieldOfView;
    float& smoothed = session.fovSmoothed;
    session.fovTarget = target;
    if (smoothed == 0.0f || std::fabs(smoothed - target) > kFieldOfViewJump) {
        smoothed = target;
    } else {
        smoothed += smoothed < target ? kFieldOfViewStep : -kFieldOfViewStep;
    }
    if (std::fabs(smoothed - target) <= kFieldOfViewStep) {
        smoothed = target;
    }
    if (scene::Engine3D* engine = scene::engine3D()) {
        const core::Display& d = core::display();
        engine->setFieldOfView(smoothed, static_cast<float>(d.gameWidth) / static_cast<float>(d.gameHeight));
    }
}

// The view for the race's moment; the camera button's request.
int32_t chooseView(RaceSession& session, const sim::Car& car) {
    scene::GameCamera& camera = *session.camera;
    if (session.view.countdownStep == 0) {
        camera.mode = scene::kViewStartOrbit;
        camera.lastChaseMode = -1;
        return scene::kCameraKeep;
    }
    if (session.view.phase != kPhaseRacing) {
        setRaceCameraMode(session, scene::kViewTrackside);
        return scene::kCameraKeep;
    }
    if ((car.flags & sim::kCarCrashed) != 0) {
        setRaceCameraMode(session, scene::kViewPath);
        return scene::kCameraKeep;
    }
    int32_t request = scene::kCameraKeep;
    if (session.cameraState != 0) {
        session.cameraState = 0;
        request = scene::kCameraNextView;
    }
    camera.mode = camera.userMode;
    return request;
}

math::Q15 toQ15(int32_t worldUnits) {
    return static_cast<math::Q15>(static_cast<uint32_t>(worldUnits) << 15);
}

float shakeUnits(int32_t offset) {
    return static_cast<float>(math::floatToQ15(static_cast<float>(offset) * 0.25f)) / 32768.0f;
}

void setEye(scene::ApproachingValue& record, float value) {
    record.previousValue = record.value;
    record.value = value;
    record.approachFlags = scene::kApproachFrozen;
    record.moving = 0;
}

// The engine's view: from the smoothed eye (shaken) at the target, its up
// axis rolled by the camera's tilt.
void placeView(const scene::GameCamera& camera) {
    scene::Engine3D* engine = scene::engine3D();
    if (engine == nullptr || engine->viewTransform == nullptr) {
        return;
    }
    math::Mat4Q15 turn = math::kIdentityQ15;
    math::rotateY(turn, static_cast<float>(camera.tilt) * 3.14159265f / 1800.0f);
    math::Vec3Q15 up{};
    math::transformVectorQ15(turn, up, {0, 0, math::kQ15One});
    const math::Vec3Q15 target = {toQ15(-camera.target.x), toQ15(camera.target.z), toQ15(camera.target.y)};
    // kept: the first offset (shakeX) lifts the eye and the second moves it sideways.
    scene::ViewTransform& view = *engine->viewTransform;
    setEye(view.cameraX, static_cast<float>(-camera.smoothEye.x) + shakeUnits(camera.shakeZ));
    setEye(view.cameraY, static_cast<float>(camera.smoothEye.z));
    setEye(view.cameraZ, static_cast<float>(camera.smoothEye.y) + shakeUnits(camera.shakeX));
    scene::lookAtTarget(view, target, up);
}

// One step toward 0, then a new offset of 1 to 3 either way once at 0.
void shakeOffset(int32_t& offset) {
    offset += offset > 0 ? -1 : (offset < 0 ? 1 : 0);
    if (offset == 0) {
        offset = 1 + std::rand() % 3;
        if ((std::rand() & 1) != 0) {
            offset = -offset;
        }
    }
}

}  // namespace

scene::CameraCar cameraCarOf(const sim::Car& car) {
    scene::CameraCar c;
    c.position = car.position;
    c.velocity = car.velocity;
    c.speed = car.modelSpeed;
    c.pitch = car.pitch;
    c.yaw = car.yaw;
    c.roll = car.roll;
    c.lateral = car.edgeSide;
    c.crashStep = car.crashFrame;
    c.gear = car.gear;
    const sim::CarGear& gear = car.gears[static_cast<size_t>(std::clamp(car.gear, 0, 7))];
    c.engineValue = car.engineRpm;
    c.gearLow = gear.rpmBottom;
    c.gearHigh = gear.rpmTop;
    // The camera swings round as a backing car's gear progress fills.
    c.reverseSwing = car.gearProgress;
    c.reverseSwingFull = gear.length;
    c.driftAngle = car.slideAngle;
    c.throttleState = car.throttleState;
    c.spinning = car.spinning != 0;
    // The car's framing from its "Cars.bar" view values.
    c.chaseHeight = car.viewValues[0];
    c.chaseDistance = car.viewValues[1];
    c.inCarHeight = car.viewValues[2];
    // The in-car view looks along the drawn body, which the slide turns
    // and the spin turns back, and rolls with a knock against a wall.
    c.viewYawA = car.slideAngle;
    c.viewYawB = car.spinOffset;
    c.viewRoll = car.wallNudge;
    c.flags = car.flags & (scene::kCameraInclineFlipA | scene::kCameraInclineFlipB | scene::kCameraPathRequested);
    if (car.route != nullptr && car.route->segments != nullptr && car.currentSegment >= 0 &&
        car.currentSegment < car.route->segmentCount) {
        c.incline = car.route->segments[car.currentSegment].pitch;
    }
    return c;
}

scene::CameraContext cameraContextOf(RaceSession& session) {
    core::GameApp& app = *session.app;
    scene::CameraContext context;
    context.replayShown = app.raceSetup.replayPlayback;
    context.portrait = core::isPortrait(app);
    context.countdownTicks = session.view.countdownTicks;
    context.savedView = &core::getSettings().cameraView;
    return context;
}

void setRaceCameraMode(RaceSession& session, int32_t mode) {
    if (session.camera && session.app != nullptr) {
        scene::setCameraMode(*session.camera, mode, cameraContextOf(session));
    }
}

void updateRaceCamera(RaceSession& session) {
    if (!session.camera || session.app == nullptr || !session.track || session.track->route.segmentCount <= 0) {
        return;
    }
    sim::Car* car = followedCar(session);
    if (car == nullptr) {
        return;
    }
    smoothFieldOfView(session);
    const int32_t request = chooseView(session, *car);
    const RaceCameraTrack track(*car, session.track->route);
    scene::updateCamera(*session.camera, track, cameraCarOf(*car), request, cameraContextOf(session));
    applyCameraShake(session);
    placeView(*session.camera);
}

void applyCameraShake(RaceSession& session) {
    const sim::Car* car = playerCar(session);
    if (!session.camera || car == nullptr) {
        return;
    }
    scene::GameCamera& camera = *session.camera;
    if (car->modelSpeed < car->topSpeed * kShakeFromPercent / 100) {
        camera.shakeX = 0;
        camera.shakeZ = 0;
        return;
    }
    shakeOffset(camera.shakeZ);  // the second offset is renewed first
    shakeOffset(camera.shakeX);
}

void smoothRaceView() {
    scene::Engine3D* engine = scene::engine3D();
    if (engine == nullptr || engine->viewTransform == nullptr) {
        return;
    }
    scene::ViewTransform& view = *engine->viewTransform;
    scene::approachValue(view.cameraX);
    scene::approachValue(view.cameraY);
    scene::approachValue(view.cameraZ);
    scene::updateViewMatrix(view);
}

}  // namespace race
