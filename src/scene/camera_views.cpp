// The views of the race camera. Divisions truncate toward zero; angles are
// 2048 units a turn.

#include <algorithm>
#include <cstdlib>

#include "base/random.h"
#include "scene/internal/camera_views.h"

namespace scene::detail {
namespace {

using math::SimVec3;

constexpr int32_t kOrbitSlideTicks = 10;    // sliding in ahead of the car
constexpr int32_t kOrbitLastTick = 43;      // the swing stops after this tick
constexpr int32_t kOrbitNearDistance = 1500;
constexpr int32_t kOrbitLookDistance = 5000;
constexpr int32_t kEyeLift = 70;
constexpr int32_t kTracksideReach = 5000;  // the spot moves once the car is this far
constexpr int32_t kTracksideSpotDistance = 3000;
constexpr int32_t kTracksideStep = 300;  // 1/4096 segment
// bounded: the search for a spot far enough ahead looks this many segments
// ahead and then takes the farthest spot it found.
constexpr int32_t kTracksideSearchSegments = 64;
constexpr int32_t kTracksideDelay = 50;
constexpr int32_t kInCarLook = 1000;
constexpr int32_t kChaseLook = 500;
constexpr int32_t kChaseLookPortrait = 1000;
constexpr int32_t kPortraitLookLift = 200;

// Shared by the bumper and chase views, which both divide by reverseSwingFull or by a share of it,
// so neither may divide before this has returned true.
bool reversing(const CameraCar& car) {
    // bounded: a full value below 2 would divide by zero: no swing then.
    return car.speed < 0 && (car.flags & kCameraNoReverseSwing) == 0 && car.reverseSwingFull >= 2;
}

SimVec3 carAngles(const CameraCar& car) {
    return {car.pitch, car.yaw, car.roll};
}

}  // namespace

// Moves p by d along an axis whose 4096 stands for 1, so an axis.x of 2048 and a d of 1000 add
// 500. The shift rounds toward minus infinity, unlike the divisions elsewhere: a product of -1
// gives -1, not 0. A negative d goes backwards. Without withY the height of p is kept, and callers
// set it themselves.
SimVec3 alongAxis(const SimVec3& p, const SimVec3& axis, int64_t d, bool withY) {
    return {wrap32(p.x + ((axis.x * d) >> 12)), withY ? wrap32(p.y + ((axis.y * d) >> 12)) : p.y,
            wrap32(p.z + ((axis.z * d) >> 12))};
}

// Maps 0 to 2047 onto -1023 to 1024, so 2000 becomes -48. The averages of pitchLead need this: a
// slope just below level would otherwise count as nearly a full turn. Only one turn is taken off,
// and negative input passes unchanged.
int32_t signedAngle(int32_t angle) {
    return angle > 1024 ? angle - 2048 : angle;
}

// Height is ignored, so a camera high above the road is as near as one at road level.
int32_t horizontalDistance(const SimVec3& a, const SimVec3& b) {
    return math::vectorLength2Safe(wrap32(static_cast<int64_t>(a.x) - b.x), wrap32(static_cast<int64_t>(a.z) - b.z));
}

void updateStartOrbitView(GameCamera& camera, const CameraCar& car) {
    // Coming from another view restarts the count. A later tick must find lastMode already set to
    // this view, or the orbit would stay at frame 0.
    if (camera.lastMode != kViewStartOrbit) {
        camera.orbitFrame = 0;
    }
    const int32_t n = camera.orbitFrame;
    const int64_t height = car.chaseHeight;
    const int64_t distance = car.chaseDistance;
    if (n <= kOrbitSlideTicks) {
        camera.pitch = car.pitch;
        camera.yaw = car.yaw;
        camera.roll = car.roll;
        // From 1500 units ahead of the car to D + 150, looking back at it.
        const SimVec3 axis = viewAxis(car.yaw, car.pitch, car.roll);
        // The blend weight in 4096ths: tick 0 gives 0, all near; tick 5 gives 2048, halfway; tick
        // 10 gives 4096, all far. The far end, distance + 150, is about where the swing below
        // takes over.
        const int64_t w = static_cast<int64_t>(n) * 4096 / kOrbitSlideTicks;
        const auto slide = [&](int32_t c, int32_t a) {
            const int64_t far = c + ((a * (distance + 150)) >> 12);
            const int64_t near = c + ((a * kOrbitNearDistance) >> 12);
            return wrap32((far * w + near * (4096 - w)) / 4096);
        };
        camera.eye = {slide(car.position.x, axis.x), wrap32(car.position.y + height + kEyeLift),
                      slide(car.position.z, axis.z)};
        // The negative distance puts the target behind the car, so the eye ahead of it looks back
        // over it.
        camera.target = alongAxis(car.position, axis, -kOrbitLookDistance, false);
    } else if (n <= kOrbitLastTick) {
        // Round the car on the orbit side, from ahead of it to behind it.
        const float f = static_cast<float>(n - kOrbitSlideTicks) * 0.033333335f;
        camera.pitch = car.pitch;
        camera.roll = car.roll;
        // The offset shrinks from half a turn: 990 units at tick 11, 512 at tick 25 and 0 at tick
        // 40, straight behind the car. f goes on to about 1.1 at tick 43, so the last three ticks
        // carry the eye slightly past the middle. The sign of orbitSide picks the side.
        camera.yaw = wrap32(car.yaw + static_cast<int64_t>(1024 - static_cast<int32_t>(1024.0f * f)) * camera.orbitSide);
        const int64_t d = distance + 150 + static_cast<int32_t>(-140.0f * f);
        const SimVec3 axis = viewAxis(camera.yaw, car.pitch, car.roll);
        camera.eye = alongAxis(car.position, axis, -d, false);
        // The eye sinks as it comes round: at tick 40 it is 70 - 45 = 25 above the chase height,
        // and the distance is down to chaseDistance + 10.
        camera.eye.y = wrap32(car.position.y + height - static_cast<int32_t>(45.0f * f) + kEyeLift);
        camera.target = alongAxis(car.position, axis, kOrbitLookDistance, false);
    }
    // Counts on after the last tick too. Neither branch runs then, so eye, target and angles keep
    // their last values.
    ++camera.orbitFrame;
}

void updateReplayPathView(GameCamera& camera, const CameraCar& car) {
    if (camera.lastMode != kViewPath) {
        // The draw is made whatever the slots hold, so that a race and its
        // replay draw alike.
        const uint32_t draw = base::raceRandom().next();
        // bounded: empty slots are passed over; with none filled the eye stays.
        resetCameraTracks(camera.pathTracks);
        // Starts at the drawn slot and goes round once, taking the first filled one. The path is
        // picked only on entering the view and then stays for as long as the view does.
        for (uint32_t k = 0; k < kCameraPathSlots; ++k) {
            const CameraPath& path = camera.paths[(draw + k) % kCameraPathSlots];
            if (path.keyCount > 0) {
                loadCameraTracks(camera.pathTracks, path);
                break;
            }
        }
    }
    if (camera.pathTracks.path != nullptr) {
        // Runs in the entering call as well, so the tracks take one step before the first eye is
        // read from them.
        advanceCameraTracks(camera.pathTracks);
        camera.eye = cameraPositionFromTracks(camera.pathTracks, car.position, carAngles(car));
    }
    camera.target = car.position;
    // No chase mode matches -1, so the next chase view starts its averages afresh instead of
    // blending from values kept from before this view.
    camera.lastChaseMode = -1;
}

void placeTracksideCamera(GameCamera& camera, const CameraTrack& track, const CameraCar& car) {
    const auto r = static_cast<int32_t>(base::uiRandom().next() % 3);
    // Lane 4 is the centre line. r is 0 to 2, so a car with negative lateral gets lanes 4 to 6 and
    // the others 4 to 2. The height added at the end is 150, 220 or 290 for 0, 1 or 2 lanes off
    // centre.
    const int32_t lane = car.lateral < 0 ? 4 + r : 4 - r;
    SimVec3 farthest = car.position;
    // Starting below zero lets the first spot count even at distance 0, so farthest is a point of
    // the lane after the first pass.
    int32_t farthestDistance = -1;
    // s is a position ahead in 4096ths of a segment: the whole part picks two neighbouring lane
    // points and the rest blends between them. At s = 4200 that is segment 1 with f = 104, so a
    // step of 1000 between the points adds 1000 * 104 >> 12 = 25.
    for (int32_t s = 0; s < kTracksideSearchSegments * 4096; s += kTracksideStep) {
        const SimVec3 a = track.lanePointAhead(s >> 12, lane);
        const SimVec3 b = track.lanePointAhead((s >> 12) + 1, lane);
        const int64_t f = s & 4095;
        const SimVec3 spot = {wrap32(a.x + ((static_cast<int64_t>(b.x) - a.x) * f >> 12)),
                              wrap32(a.y + ((static_cast<int64_t>(b.y) - a.y) * f >> 12)),
                              wrap32(a.z + ((static_cast<int64_t>(b.z) - a.z) * f >> 12))};
        const int32_t distance = horizontalDistance(car.position, spot);
        if (distance > farthestDistance) {
            farthest = spot;
            farthestDistance = distance;
        }
        // The spot that ends the search is also the farthest so far, since every earlier one was
        // at most 3000 away. It has therefore just been stored.
        if (distance > kTracksideSpotDistance) {
            break;
        }
    }
    // The further from the centre line, the higher the camera.
    farthest.y = wrap32(farthest.y + static_cast<int64_t>(std::abs(lane - 4)) * 70 + 150);
    camera.tracksideSpot = farthest;
    camera.tracksideDelay = kTracksideDelay;
}

void updateTracksideView(GameCamera& camera, const CameraTrack& track, const CameraCar& car) {
    // Counts calls since the last move. A new spot sets it to 50, so the next move can come on the
    // fiftieth call after at the earliest, even if the car is out of reach sooner.
    if (camera.tracksideDelay > 0) {
        --camera.tracksideDelay;
    }
    // Measures from the eye as the previous tick left it, so this test has to come before the eye
    // is set below.
    if (horizontalDistance(car.position, camera.eye) >= kTracksideReach && camera.tracksideDelay < 1) {
        placeTracksideCamera(camera, track, car);
    }
    camera.eye = camera.tracksideSpot;
    camera.target = {car.position.x, wrap32(car.position.y + 50), car.position.z};
}

void updateBumperView(GameCamera& camera, const CameraCar& car) {
    const int32_t incline = signedAngle(car.incline);
    // Entering the view starts the average at the present slope, so the pitch doesn't creep in
    // from an old value.
    if (camera.lastMode != kViewInCar) {
        camera.pitchLead = incline;
    }
    camera.eye = car.position;
    camera.yaw = wrap32(static_cast<int64_t>(car.yaw) + car.viewYawA - car.viewYawB);
    camera.roll = wrap32(car.roll + 4 * static_cast<int64_t>(car.viewRoll));
    const bool flipA = (car.flags & kCameraInclineFlipA) != 0;
    const bool flipB = (car.flags & kCameraInclineFlipB) != 0;
    // The two flags cancel each other: the slope changes sign only when exactly one of them is
    // set.
    const int64_t s = flipA != flipB ? -1 : 1;
    // Closes a quarter of the gap each tick: from 0 toward 100 it goes 25, 43 and so on.
    // Truncation stops it a little short, here at 97, as (3 * 97 + 100) / 4 is 97 again.
    camera.pitchLead = wrap32((3 * static_cast<int64_t>(camera.pitchLead) + s * incline) / 4);
    camera.pitch = camera.pitchLead;
    // Backing, the view turns round toward the orbit side and backs off.
    float t = 0.0f;
    if (reversing(car)) {
        // The full swing is reached at 60 percent of reverseSwingFull: with 50 the divisor is 30,
        // so a reverseSwing of 15 gives t = 0.5 and anything from 30 up gives 1. The smallest full
        // value let through, 2, gives a divisor of 1, while 1 would give 0.
        const int32_t divisor = static_cast<int32_t>(static_cast<int64_t>(car.reverseSwingFull) * 60 / 100);
        t = std::min(static_cast<float>(car.reverseSwing) / static_cast<float>(divisor), 1.0f);
    }
    // At t = 1 this adds half a turn. It must come before the axis is taken, because both the
    // target and the backing off follow the turned view.
    camera.yaw = wrap32(camera.yaw + static_cast<int64_t>(static_cast<float>(camera.orbitSide) * t * 1024.0f));
    const SimVec3 axis = viewAxis(camera.yaw, camera.pitch, camera.roll);
    camera.target = alongAxis(car.position, axis, kInCarLook);
    camera.eye = alongAxis(car.position, axis, -static_cast<int32_t>(150.0f * t));
    camera.eye.y = wrap32(static_cast<int64_t>(camera.eye.y) + car.inCarHeight + static_cast<int32_t>(60.0f * t) - 20);
}

void updateChaseView(GameCamera& camera, const CameraCar& car, const CameraContext& context) {
    const int32_t incline = signedAngle(car.incline);
    // A change between two chase modes counts as entering too, so zoom and slope start again.
    if (camera.lastMode != camera.mode) {
        camera.pitch = car.pitch;
        camera.yaw = car.yaw - 1536;
        camera.roll = car.roll;
        camera.zoom = 0;
        camera.lastGear = car.gear;
        camera.pitchLead = incline;
    }
    int64_t h = context.portrait ? 50 : 40;
    int64_t e = context.portrait ? 120 : -20;
    static constexpr int32_t kExtraHeight[] = {0, 10, 20, 35};
    static constexpr int32_t kExtraDistance[] = {0, 40, 100, 160};
    // The clamp keeps the index inside both tables for any mode. Two modes past the nearest in
    // landscape gives h = 40 + 20 = 60 and e = -20 + 100 = 80.
    const int32_t far = std::clamp(camera.mode - kViewChaseNear, 0, 3);
    h += kExtraHeight[far];
    e += kExtraDistance[far];
    const int64_t s = (car.flags & kCameraInclineFlipB) != 0 ? -1 : 1;
    // Slower than in the bumper view: a sixteenth of the gap each tick. Truncation leaves a wider
    // rest, so a rise from 0 toward 100 stops at 85.
    camera.pitchLead = wrap32((15 * static_cast<int64_t>(camera.pitchLead) + s * incline) / 16);

    // Zoom out with the revs in the low gears.
    if (context.countdownTicks > 0) {
        camera.zoom = 0;
    } else if (car.driftAngle == 0 && car.gear < 4 && car.throttleState == 1) {
        // A gear change drops the zoom to 0 at once, and it builds up again from the revs of the
        // new gear.
        if (car.gear != camera.lastGear) {
            camera.zoom = 0;
            camera.lastGear = car.gear;
        }
        // bounded: an empty rev range gives no zoom instead of a division by zero.
        const int64_t range = static_cast<int64_t>(car.gearHigh) - car.gearLow;
        // The zoom aimed at: at the top of the rev range 75 in gear 1, 50 in gear 2 and 25 in gear
        // 3, and in proportion below that.
        const int64_t q =
            range != 0 ? (static_cast<int64_t>(car.engineValue) - car.gearLow) * (4 - car.gear) * 25 / range : 0;
        const int64_t zoom = camera.zoom;
        // Moves about three tenths of the way to q. With q = 75 it goes from 0 to 45 / 2 = 22,
        // then to (31 + 44) / 2 = 37.
        camera.zoom = wrap32((6 * (q - zoom) / 10 + 2 * zoom) / 2);
    } else {
        // Fades by a fifth each tick, 50, 40, 32, 25, and truncation lets it reach exactly 0, as 4
        // * 1 / 5 is 0.
        camera.zoom = wrap32(4 * static_cast<int64_t>(camera.zoom) / 5);
    }

    camera.chaseDistance = wrap32(car.chaseDistance + e);
    camera.chaseYaw = car.yaw;
    // The tilt is written only while drifting, so it keeps its last value afterwards. A driftAngle
    // of 64 gives -50.
    if (car.driftAngle != 0) {
        camera.tilt = wrap32(static_cast<int64_t>(car.driftAngle) * -100 / 128);
    }
    if (camera.lastChaseMode == camera.mode) {
        // Brings the stored yaw within half a turn before blending, or the view would swing the
        // long way round. With 2040 stored and a new yaw of 10, the stored one becomes -8 and the
        // blend is (50 - 88) / 16 = -2, not a point on the far side.
        if (std::abs(static_cast<int64_t>(camera.prevChaseYaw) - camera.chaseYaw) > 1024) {
            camera.prevChaseYaw += camera.chaseYaw > camera.prevChaseYaw ? 2048 : -2048;
        }
        camera.chaseDistance =
            wrap32((15 * static_cast<int64_t>(camera.prevChaseDistance) + camera.chaseDistance) / 16);
        camera.chaseYaw = wrap32((5 * static_cast<int64_t>(camera.chaseYaw) + 11 * camera.prevChaseYaw) / 16);
    } else {
        camera.prevChaseYaw = camera.chaseYaw;
        camera.prevChaseDistance = camera.chaseDistance;
    }

    // Zoom and drift are added after the distance is blended, so they act on the eye at once.
    const int64_t d = static_cast<int64_t>(camera.chaseDistance) + camera.zoom + car.driftAngle;
    int64_t yaw = camera.chaseYaw;
    if (reversing(car)) {
        // Half a turn at the full value: with a full of 40, a reverseSwing of 10 adds 256 units,
        // an eighth of a turn. Unlike the bumper view, this uses the whole of reverseSwingFull and
        // has no cap.
        yaw += camera.orbitSide * static_cast<int64_t>(car.reverseSwing) * 1024 / car.reverseSwingFull;
    }
    // The pitch is the averaged slope and the roll is 0, so the car's own pitch and roll don't
    // shake the view.
    const SimVec3 axis = viewAxis(wrap32(yaw), camera.pitchLead, 0);
    if (car.crashStep == -1) {
        camera.eye = alongAxis(car.position, axis, -d);
        camera.eye.y = wrap32(camera.eye.y + car.chaseHeight + h);
        camera.target = alongAxis(car.position, axis, context.portrait ? kChaseLookPortrait : kChaseLook);
        if (context.portrait) {
            camera.target.y = wrap32(camera.target.y + kPortraitLookLift);
        }
    } else {
        camera.target = car.position;  // the eye stays where it was
    }
    // Weighs the new height seven to one against lastEyeY: 800 with 720 stored gives 6320 * 2 / 16
    // = 790. On the first tick of a mode, or on a level pitchLead, the height is used as it is and
    // stored.
    if (camera.lastChaseMode == camera.mode && camera.pitchLead != 0) {
        camera.eye.y = wrap32((7 * static_cast<int64_t>(camera.eye.y) + camera.lastEyeY) * 2 / 16);
    } else {
        camera.lastEyeY = camera.eye.y;
    }
    // Has to come last, since the tests above compare with the mode of the previous chase tick.
    camera.lastChaseMode = camera.mode;
}

}  // namespace scene::detail
