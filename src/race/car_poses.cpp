#include "race/car_poses.h"

#include <algorithm>

#include "core/game_app.h"
#include "math/matrix_q15.h"
#include "race/race_session.h"
#include "race/scene_axes.h"
#include "sim/car.h"
#include "sim/car_step.h"
#include "sim/crash_frames.h"
#include "sim/track_path.h"

namespace race {
namespace {

constexpr float kAngleToRadians = 0.0030679617f;  // pi / 1024: 2048 angle units a turn
constexpr float kJumpNoseUp = 0.19634954f;        // pi / 16
constexpr int32_t kLandingBounce = 16;
constexpr int32_t kBounceStep = 4;  // angle units of nose-up per bounce count
constexpr int32_t kCrashPivotHeight = 50;

float radians(int32_t angle) {
    return static_cast<float>(angle) * kAngleToRadians;
}

// The body's tilt before its lean: the take-off slope in a jump, the
// corners' slopes on the road.
math::Mat4Q15 tiltOf(sim::Car& car) {
    math::Mat4Q15 m = math::kIdentityQ15;
    const sim::TrackRoute* route = car.route;
    const bool inAir = (car.flags & sim::kCarInAir) != 0;
    // bounded: a take-off segment outside the route leaves the body in its
    // road pose.
    const bool takeoffKnown = route != nullptr && route->segments != nullptr && car.takeoffSegment >= 0 &&
                              car.takeoffSegment < route->segmentCount;
    if (inAir && takeoffKnown) {
        const sim::TrackSegment& s = route->segments[car.takeoffSegment];
        const float h = radians(s.heading);
        const float p = radians(s.pitch);
        if (car.jumpTimer != 0) {
            math::setRotationZ(m, h);
            math::rotateX(m, p + kJumpNoseUp);
            math::rotateZ(m, -h);
            car.landingBounce = kLandingBounce;
        } else if (car.landingBounce != 0) {
            math::setRotationZ(m, h);
            math::rotateX(m, p + static_cast<float>(car.landingBounce * kBounceStep) * kAngleToRadians);
            math::rotateZ(m, -h);
            --car.landingBounce;
        } else {
            math::copyMatrix16(m, s.orientation);
        }
        return m;
    }
    int32_t a = 0;
    int32_t b = 0;
    car.cornerSlopes(a, b);
    math::rotateX(m, radians(a));
    math::rotateY(m, radians(b));
    return m;
}

// T(d) x Q x T(-d), T(d) a lift of d world units: Q turns about a point d
// above the reference point.
math::Mat4Q15 aboutRaisedPivot(const math::Mat4Q15& q, int32_t d) {
    math::Mat4Q15 up = math::kIdentityQ15;
    up[11] = d * math::kQ15One;
    math::Mat4Q15 down = math::kIdentityQ15;
    down[11] = -d * math::kQ15One;
    math::Mat4Q15 out;
    math::mulMatrixQ15(out, up, q);
    math::mulMatrixQ15InPlace(out, down);
    return out;
}

// The crash tumble's frame: the body turns about a point above it, the
// shadow only about the vertical and stays on the ground.
// bounded: a row outside the table, or one without frames, turns nothing.
void applyCrashFrame(const sim::Car& car, math::Mat4Q15& body, math::Mat4Q15& shadow) {
    if (car.crashAnimation < 0 || car.crashAnimation >= sim::kCrashRows) {
        return;
    }
    const sim::CrashRow& row = sim::crashFrameTable()[static_cast<size_t>(car.crashAnimation)];
    const int32_t f = std::min(car.crashFrame, row.frameCount - 1);
    if (f < 0) {
        return;
    }
    const std::array<int32_t, 4>& r = row.frames[static_cast<size_t>(f)].rotation;
    const int32_t qx = car.crashSide != 0 ? -r[0] : r[0];
    math::Mat4Q15 q;
    math::quaternionToMatrix(q, qx >> 1, r[1] >> 1, r[2] >> 1, r[3] >> 1);  // 65536 = 1.0 to Q15
    math::mulMatrixQ15InPlace(body, aboutRaisedPivot(q, kCrashPivotHeight));
    math::Mat4Q15 z;
    math::quaternionToMatrix(z, 0, 0, r[2] >> 1, r[3] >> 1);
    math::mulMatrixQ15InPlace(shadow, z);
    shadow[11] = static_cast<int32_t>(static_cast<uint32_t>(car.groundHeight) << 15);
}

}  // namespace

void updateCarVisuals(RaceSession& session, int32_t) {
    const int32_t count = std::min(session.view.carCount, kPoseSlots);
    for (int32_t i = 0; i < count; ++i) {
        sim::Car* car = session.carList[static_cast<size_t>(i)];
        if (car == nullptr) {
            continue;
        }
        const math::Mat4Q15 tilt = tiltOf(*car);
        const sim::BodyLean lean = sim::computeBodyLean(*car, session.view);
        math::Mat4Q15 body = math::kIdentityQ15;
        math::rotateZ(body, radians(lean.drawnYaw));
        math::rotateX(body, radians(-lean.pitchLean));
        math::rotateY(body, radians(lean.rollLean));
        math::mulMatrixQ15InPlace(body, tilt);
        const math::Vec3Q15 at = scenePointOf(car->position);
        body[3] = at[0];
        body[7] = at[1];
        body[11] = at[2];
        math::Mat4Q15 shadow = body;
        if (car->crashFrame != -1) {
            applyCrashFrame(*car, body, shadow);
        }
        session.bodyPoses[static_cast<size_t>(i)] = body;
        session.shadowPoses[static_cast<size_t>(i)] = shadow;
    }
}

}  // namespace race
