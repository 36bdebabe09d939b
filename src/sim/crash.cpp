/*
 * Starts crashes, plays them frame by frame and decides whether an impulse between two cars causes
 * one. startCrash picks an animation row from the kind of hit and the speed, and playCrashFrame
 * then moves the car along that row until crashFrame returns to -1, the value for a car that is
 * not crashing. carImpulse asks both cars for their limits and compares the closing speed with
 * them. The contact flags must still hold the current contact when startCrash or carImpulse reads
 * them.
 */
#include "sim/crash.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>

#include "base/random.h"
#include "math/sim_math.h"
#include "sim/collisions.h"
#include "sim/crash_frames.h"
#include "sim/internal/car_maths.h"

namespace sim {
namespace {

constexpr int64_t kCos30 = 14529496;  // cos 30 degrees of a product of two unit axes (4096 x 4096)
constexpr int64_t kCos60 = 0x800000;
constexpr int32_t kCrashCalls = 45;    // a crash plays 44 frames, whatever the row's length
constexpr int32_t kSettleHeight = 30;  // below this over the road, the tumble's path is damped

// The rows one of which a crash of each kind and speed class plays.
struct RowList {
    // Entries beyond count are zero filling, so a draw must stay below count.
    int32_t count;
    std::array<int32_t, 5> rows;
};

constexpr std::array<RowList, 3> kAloneRows = {{{2, {24, 4}}, {2, {24, 3}}, {2, {3, 2}}}};
// By variant + 2 x speed class.
constexpr std::array<RowList, 6> kHeadOnRows = {{{5, {20, 22, 27, 28, 31}},
                                                 {3, {23, 26, 31}},
                                                 {5, {20, 22, 27, 28, 31}},
                                                 {4, {23, 26, 29, 30}},
                                                 {2, {21, 32}},
                                                 {3, {21, 29, 33}}}};
constexpr std::array<RowList, 3> kStruckRows = {{{3, {25, 10, 11}}, {3, {25, 10, 11}}, {3, {25, 11, 12}}}};
constexpr std::array<RowList, 3> kSideRows = {{{2, {15, 14}}, {2, {14, 13}}, {2, {14, 13}}}};

// The division drops the fraction: 178 gives 150 and 179 gives 151, which is where crashSpeedClass
// changes from 1 to 0.
int32_t kmhOf(int32_t speed) {
    return speed * 135 / 160;
}

// How a car was touched, for the other's collideWith: 0 or 2 with its
// front touched, 1 or 3 without, 2 and 3 against a wall or an object.
int32_t contactClass(const MovingObject& o) {
    const bool front = (o.contactFlags & kFaceFrontA) != 0;
    if ((o.contactFlags & 0x3000) != 0) {
        return front ? 2 : 3;
    }
    return front ? 0 : 1;
}

}  // namespace

// Class 0 is the fastest: speeds from 179 up, then 120 to 178 for class 1, and the rest in class
// 2.
int32_t crashSpeedClass(int32_t speed) {
    const int32_t kmh = kmhOf(speed);
    return kmh > 150 ? 0 : (kmh > 100 ? 1 : 2);
}

int32_t crashAnimationFor(int32_t kind, int32_t speedClass, int32_t variant) {
    assert(speedClass >= 0 && speedClass <= 2 && variant >= 0 && variant <= 1);
    const auto cls = static_cast<size_t>(speedClass);
    const RowList* list = nullptr;
    switch (kind) {
        case kCrashAlone:
            list = &kAloneRows[cls];
            break;
        case kCrashHeadOn:
            // Speed class 1 with variant 1 reads list 1 + 2 x 1 = 3; the other kinds ignore the
            // variant.
            list = &kHeadOnRows[static_cast<size_t>(variant) + 2 * cls];
            break;
        case kCrashStruck:
            list = &kStruckRows[cls];
            break;
        default:
            list = &kSideRows[cls];
            break;
    }
    return list->rows[static_cast<size_t>(base::raceRandomRange(0, list->count - 1))];
}

void startCrash(Car& car, MovingObject* other) {
    // A crash in progress is not restarted, so a further hit changes neither its row nor its saved
    // segments.
    if (car.crashFrame != -1) {
        return;
    }
    car.crashCurrentSegment = car.currentSegment;
    car.crashNextSegment = car.nextSegment;
    car.crashPreviousSegment = car.previousSegment;
    car.crashTicks = 0;
    car.crashSpeed = car.speed;
    car.crashFrame = 0;
    const int32_t speedClass = crashSpeedClass(car.speed);
    // The side the car moves toward: from the step after the move, position
    // equals previousPosition, so this is the side of its velocity.
    const SimVec3 drift = detail::minus(detail::minus(car.position, car.previousPosition), car.velocity);
    const uint8_t travelSide = detail::dot3(car.sideAxis, drift) > 0 ? 1 : 0;
    int32_t kind = kCrashAlone, variant = 0;
    car.crashSide = travelSide;
    if (other != nullptr) {
        const int64_t d = detail::dot3(other->getForwardAxis(), car.forwardAxis);
        const uint32_t sides = car.contactFlags & (kFaceLeftB | kFaceRightB);
        // For whole numbers this is d <= -kCos30: the two cars face each other to within 30
        // degrees.
        if (d < -(kCos30 - 1)) {
            kind = kCrashHeadOn;
            variant = sides != 0 ? 0 : 1;
        } else {
            // Headings 60 to 120 degrees apart make a side-on crash; the rest, including partly
            // opposed ones up to 150 degrees, count as struck.
            kind = std::abs(d) < kCos60 ? kCrashSideOn : kCrashStruck;
            car.crashSide = (sides & kFaceRightB) != 0 ? 1 : 0;
            // The flags gather over several contacts, so both sides can be set; the side of travel
            // then decides.
            if (sides == (kFaceLeftB | kFaceRightB)) {
                car.crashSide = travelSide;
            }
        }
        // The car is carried along by the one that hit it.
        const SimVec3& v = other->velocity;
        car.position = detail::plus(car.position, v);
        setVelocity(car, {v.x * 5 / 4, v.y * 5 / 4, v.z * 5 / 4});
    }
    car.crashAnimation = crashAnimationFor(kind, speedClass, variant);
}

void playCrashFrame(Car& car, const RaceView& race) {
    assert(car.crashAnimation >= 0 && car.crashAnimation < kCrashRows);
    const CrashRow& row = crashFrameTable()[static_cast<size_t>(car.crashAnimation)];
    const int32_t n = row.frameCount;
    const int32_t f = car.crashFrame;
    const auto frame = [&row](int32_t i) -> const CrashFrame& { return row.frames[static_cast<size_t>(i)]; };
    int32_t a = 0, b = 0;
    // The second difference is the change in the path's step from frame to frame, which is what
    // has to be added to a velocity: offsets 0, 10, 25 give 25 - 20 + 0 = 5. It needs two earlier
    // frames.
    if (f >= 2) {
        a = frame(f).lateral - 2 * frame(f - 1).lateral + frame(f - 2).lateral;
        b = frame(f).forward - 2 * frame(f - 1).forward + frame(f - 2).forward;
    }
    if (!isLocalPlayerCar(car, race)) {
        a /= 2;
        b /= 2;
    }
    const SimVec3 side = detail::along(car.getSideAxis(), a);
    const SimVec3 ahead = detail::along(car.getForwardAxis(), b);
    SimVec3 v = car.crashSide == 1 ? detail::minus(car.velocity, side) : detail::plus(car.velocity, side);
    v = detail::minus(v, ahead);
    // Near the road the speed runs out with the row: of 20 frames, frame 10 keeps 9/10 and frame
    // 19 keeps nothing. The divisor stays above 0 because crashFrameOfCall answers frames below
    // frameCount or -1.
    if (car.position.y - car.groundHeight < kSettleHeight && f > 2) {
        v.x = detail::low32(static_cast<int64_t>(v.x) * (n - f - 1) / (n - f));
        v.z = detail::low32(static_cast<int64_t>(v.z) * (n - f - 1) / (n - f));
    }
    car.position.x = detail::low32(static_cast<int64_t>(car.previousPosition.x) + v.x);
    car.position.z = detail::low32(static_cast<int64_t>(car.previousPosition.z) + v.z);
    car.position.y = car.groundHeight + std::max(0, frame(f).height);
    const int32_t t = car.crashTicks++;
    // The first call has t = 0 and plays frame 0, so t + 2 is the number of the next call, whose
    // frame is stored here.
    car.crashFrame = crashFrameOfCall(t + 2, n);
}

int32_t crashFrameOfCall(int32_t call, int32_t frameCount) {
    if (call <= 1) {
        return 0;
    }
    // Stretches or squeezes a row to the same duration: with 30 frames call 44 gives 29, with 60
    // it gives 58, and call 45 reaches frameCount in both and ends the crash.
    const int32_t f = call * frameCount / kCrashCalls;
    return f >= frameCount ? -1 : f;
}

void carImpulse(Car& a, Car& b) {
    // A pair that touched less than 15 ticks ago gets no new impulse, so cars leaning on each
    // other are not tested again each tick.
    if ((&b == a.lastPartner && a.partnerTicks < 15) || (&a == b.lastPartner && b.partnerTicks < 15)) {
        return;
    }
    SimVec3 d = detail::minus(b.position, a.position);
    math::normalize3Safe(d);
    // Both cars must point along the line between them to within 30 degrees, a towards b and b
    // towards a.
    const bool headOn = detail::dot3(d, a.forwardAxis) >= kCos30 && -detail::dot3(d, b.forwardAxis) >= kCos30;
    const uint32_t fronts = (a.contactFlags | b.contactFlags) & kFaceFrontA;
    const int32_t code = headOn ? 256 : (fronts != 0 ? 512 : 0);
    // The other car's class sits in bits 4 and 5, the answering car's in bits 0 and 1. When a's
    // front meets b's side, b is given 512 + 0 + 1 = 513 and a is given 512 + 16 + 0 = 528.
    const int32_t limitB = b.collideWith(a, code | contactClass(a) << 4 | contactClass(b));
    const int32_t limitA = a.collideWith(b, code | contactClass(b) << 4 | contactClass(a));
    const int64_t dvx = static_cast<int64_t>(a.velocity.x) - b.velocity.x;
    const int64_t dvz = static_cast<int64_t>(a.velocity.z) - b.velocity.z;
    // The sum is capped at 32 bits because tableSqrt takes an unsigned 32-bit value. The speed is
    // worked out before either crash starts, since startCrash changes the velocity.
    const int32_t kmh =
        kmhOf(math::tableSqrt(static_cast<uint32_t>(std::min<int64_t>(dvx * dvx + dvz * dvz, UINT32_MAX))));
    // A car answers with no limit: between two cars this never crashes.
    if (kmh > limitB) {
        startCrash(a, &b);
    }
    if (kmh > limitA) {
        startCrash(b, &a);
    }
}

}  // namespace sim
