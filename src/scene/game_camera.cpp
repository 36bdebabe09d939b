/*
 * Advances the race camera one tick at a time and steps it through its views. updateCamera applies
 * the player's request, lets the current view's routine write the eye and angles, then corrects
 * the eye against the road's edges, the ground and the car, and blends the result into smoothEye.
 * What must survive between ticks sits in GameCamera: lastMode, groundHeight and transition tell
 * the next tick whether the view is new and how far a blend has got.
 */
#include "scene/game_camera.h"

#include <algorithm>

#include "base/random.h"
#include "scene/internal/camera_views.h"

namespace scene {
namespace {

using detail::wrap32;
using math::SimVec3;

constexpr int32_t kBlendTicks = 10;
constexpr int32_t kGroundClearance = 70;
constexpr int32_t kEdgeMargin = 75;
constexpr int32_t kInCarPitchRange = 64;

int32_t lowestPlayerView(const CameraContext& context) {
    return context.replayShown ? kViewTrackside : kViewInCar;
}

// The player steps through the views, wrapping at both ends.
void runViewRequest(GameCamera& camera, int32_t request, const CameraContext& context) {
    // A request is dropped while transition runs from 10 down to 0, so a blend asked for by the
    // player starts from a settled eye.
    if (camera.transition >= 0 || (request != kCameraNextView && request != kCameraPreviousView)) {
        return;
    }
    setCameraMode(camera, stepPlayerView(camera.mode, request == kCameraNextView ? 1 : -1, context), context);
    camera.transition = kBlendTicks;
}

void runView(GameCamera& camera, const CameraTrack& track, const CameraCar& car, const CameraContext& context) {
    switch (camera.mode) {
        case kViewStartOrbit:
            detail::updateStartOrbitView(camera, car);
            break;
        case kViewPath:
            detail::updateReplayPathView(camera, car);
            break;
        case kViewTrackside:
            detail::updateTracksideView(camera, track, car);
            break;
        case kViewInCar:
            detail::updateBumperView(camera, car);
            break;
        default:
            if (camera.mode >= kViewChaseNear && camera.mode <= kViewChaseFar) {
                detail::updateChaseView(camera, car, context);
            }
            break;
    }
}

// The road's surface under the eye, averaged while the view stays, and the
// eye kept above it.
void keepAboveGround(GameCamera& camera, const CameraTrack& track) {
    const int32_t height = track.groundHeightAt(camera.eye.x, camera.eye.z, camera.groundHeight);
    // Half the sum of the new and the old height: 100 after 200 gives 150. A view just entered
    // takes the new height alone, since the old one was measured under another eye.
    camera.groundHeight =
        camera.mode == camera.lastMode ? wrap32((static_cast<int64_t>(height) + camera.groundHeight) * 8 / 16) : height;
    camera.eye.y = std::max(camera.eye.y, wrap32(static_cast<int64_t>(camera.groundHeight) + kGroundClearance));
}

// Outside the car the eye rises over it the nearer it is, more at speed.
void keepAboveCar(GameCamera& camera, const CameraCar& car, int64_t reach) {
    if (camera.mode == kViewInCar) {
        const int64_t lowest = car.pitch;
        camera.pitch = static_cast<int32_t>(std::clamp<int64_t>(camera.pitch, lowest, lowest + kInCarPitchRange));
        return;
    }
    const int64_t speed = math::vectorLength2Safe(car.velocity.x, car.velocity.z);
    const int64_t r = 4 * speed / 3 + reach;  // at least 65
    // bounded: the squares and products are formed in 128 bits, so a far
    // eye gives its lift (far below the car) instead of an overflow.
    using Wide = __int128;
    const Wide dx = static_cast<int64_t>(camera.eye.x) - car.position.x;
    const Wide dz = static_cast<int64_t>(camera.eye.z) - car.position.z;
    const Wide d2 = dz * dz + dx * dx;
    // The lift is largest over the car, zero at distance r and negative beyond. For a standing car
    // and pitch 0, reach and r are both 65: an eye straight above gets 65, one 65 units away gets
    // 0.
    const Wide lift = (r - d2 / r) * (reach + 3 * static_cast<int64_t>(car.velocity.y) / 2) / r;
    const auto floor = static_cast<int64_t>(std::clamp<Wide>(car.position.y + lift, INT32_MIN, INT32_MAX));
    camera.eye.y = static_cast<int32_t>(std::max<int64_t>(camera.eye.y, floor));
}

// Ten ticks from where the old view's eye was, relative to the moving
// car, to the new eye.
void blend(GameCamera& camera, const CameraCar& car) {
    if (camera.transition > 0) {
        // Only the first tick of a blend takes the offset; later ticks add it to the car's present
        // position, so the old viewpoint travels along with the car.
        if (camera.transition == kBlendTicks) {
            camera.transitionOffset = math::subtract(camera.smoothEye, camera.lastCarPos);
        }
        const auto mix = [&](int32_t eye, int32_t carAt, int32_t offset) {
            const int64_t from = static_cast<int64_t>(carAt) + offset;
            // The old place weighs transition / 10. With eye 100 and old place 200 the result is
            // 200 on the first tick, 190 on the next and 110 on the last.
            return wrap32(eye + (from - eye) * camera.transition / kBlendTicks);
        };
        camera.smoothEye = {mix(camera.eye.x, car.position.x, camera.transitionOffset.x),
                            mix(camera.eye.y, car.position.y, camera.transitionOffset.y),
                            mix(camera.eye.z, car.position.z, camera.transitionOffset.z)};
        --camera.transition;
        return;
    }
    camera.smoothEye = camera.eye;
    camera.lastCarPos = car.position;
    // The update that finds 0 shows the plain eye and goes idle, so requests are taken again from
    // the following update.
    if (camera.transition == 0) {
        camera.transition = -1;
    }
}

}  // namespace

GameCamera::GameCamera(int32_t view) : mode(view), userMode(view) {
    loadCameraPaths(paths);
}

GameCamera::~GameCamera() {
    resetCameraTracks(pathTracks);
    releaseCameraPaths(paths);
}

// A view shown in a replay becomes userMode but never reaches the saved setting. View 3 in a live
// race changes neither.
void setCameraMode(GameCamera& camera, int32_t mode, const CameraContext& context) {
    camera.mode = mode;
    if (mode >= lowestPlayerView(context) && mode <= kViewChaseFar) {
        camera.userMode = mode;
        if (!context.replayShown && context.savedView != nullptr) {
            *context.savedView = mode;
        }
    }
    camera.lastChaseMode = -1;
}

// In a live race 8 steps forward to 4, and 4 steps back to 8.
int32_t stepPlayerView(int32_t view, int32_t step, const CameraContext& context) {
    const int32_t lowest = lowestPlayerView(context);
    const int32_t next = view + step;
    if (next > kViewChaseFar) {
        return lowest;
    }
    return next < lowest ? kViewChaseFar : next;
}

SimVec3 viewAxis(math::SimAngle yaw, math::SimAngle pitch, math::SimAngle roll) {
    math::Matrix34 m{};
    math::setYawMatrix(m, yaw);
    math::rotateMatrixZ(m, roll);
    math::rotateMatrixX(m, pitch);
    return {-m[6], -m[7], -m[8]};
}

void updateCamera(GameCamera& camera, const CameraTrack& track, const CameraCar& car, int32_t request,
                  const CameraContext& context) {
    camera.prevChaseYaw = camera.chaseYaw;
    camera.prevChaseDistance = camera.chaseDistance;
    camera.lastEyeY = camera.eye.y;
    camera.tilt = 0;
    // The side is drawn once at random when the car starts to run backwards or the orbit begins,
    // then kept until this resets it; drawing it every tick would make the view jump.
    if (car.speed >= 0 && camera.mode != kViewStartOrbit) {
        camera.orbitSide = 0;
    } else if (camera.orbitSide == 0) {
        camera.orbitSide = (base::uiRandom().next() & 1) == 0 ? 1 : -1;
    }
    runViewRequest(camera, request, context);
    // The spot must be placed before runView, whose trackside routine runs in this same tick.
    if (camera.mode != camera.lastMode && camera.mode == kViewTrackside) {
        detail::placeTracksideCamera(camera, track, car);
    }
    runView(camera, track, car, context);
    if (camera.yaw < 0) {
        camera.yaw += 2048;
    } else if (camera.yaw > 2048) {
        camera.yaw -= 2048;
    }
    // Set after the view has run, so that blend below takes this tick as the first of the ten.
    if ((camera.lastCarSpin && !car.spinning) ||
        (camera.lastMode == kViewStartOrbit && camera.mode != kViewStartOrbit)) {
        camera.transition = kBlendTicks;
    }
    // Gives 65 for a pitch of 0 or more and grows as the pitch goes negative: -128 gives (9600 +
    // 33280) >> 9 = 83. It needs the signed pitch, so it comes before the mask below.
    const int64_t reach = (std::max<int64_t>(0, -static_cast<int64_t>(camera.pitch)) * kEdgeMargin + 33280) >> 9;
    // This goes first because it moves x and z, at which the next two steps measure the ground and
    // the distance to the car.
    track.keepInsideEdges(camera.eye);
    keepAboveGround(camera, track);
    keepAboveCar(camera, car, reach);
    camera.pitch &= 2047;
    // Together with the mask this leaves -1023 to 1024: 1100 becomes -948, and -10 becomes 2038
    // and then -10 again.
    if (camera.pitch > 1024) {
        camera.pitch -= 2048;
    }
    blend(camera, car);
    camera.lastCarSpin = car.spinning;
    // Stored last, because the steps above compare it with mode to notice a change of view.
    camera.lastMode = camera.mode;
}

}  // namespace scene
