/*
 * Finds overlapping boxes, pushes them apart and records the contact for the rest of the tick. A
 * sphere test comes first, then testBoxSweep picks the axis, pushes, faces and contact corner,
 * which collideCarPair applies to two cars and collideCarWithBox to one car against a fixed box.
 * collideCars adds the partners, the impulse, the hit count and the sound to a pair's contact.
 * Axes are 4096 long, hence the shifts by 12. A push clears collisionBoxValid, since the box no
 * longer fits the moved car. rollContactRecord empties the record, so it must run after the code
 * that reads it.
 */
#include "sim/collisions.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "sim/crash.h"
#include "sim/internal/car_maths.h"

namespace sim {
namespace {

constexpr int32_t kPushMargin = 8;  // so that separated boxes no longer overlap on the next test
constexpr int32_t kSpinLimit = 128;
constexpr int32_t kContactGrip = 4096;
constexpr int32_t kNewContactTicks = 10;

int64_t dotXZ12(const SimVec3& a, const SimVec3& b) {
    return detail::dotXZ(a, b) >> 12;
}

// One candidate axis of the separating-axis test.
struct Candidate {
    const SimVec3* axis;
    int32_t half;              // the half size of the axis' own box along it
    const TrackObject* other;  // the box measured along it
    bool ofA;                  // an axis of box A
    bool isAxisA;              // the box's axisA (else its axisB)
};

// The face a push along a winning axis reaches on its own box: `toward`
// says the push points along the axis.
uint32_t ownFace(bool isAxisA, bool toward) {
    if (isAxisA) {
        return toward ? kFaceFrontA : kFaceBackA;
    }
    return toward ? kFaceRightB : kFaceLeftB;
}

// The faces of `box` that a push of `push` along u reaches; `sign` is +1
// when the push points at the box's faces, -1 when away.
uint32_t facesOf(const TrackObject& box, const SimVec3& u, int64_t push, int32_t sign) {
    // One face of each pair is always named, a product of 0 falling to the back or left one, so
    // the result always describes a corner for cornerAt.
    const int64_t a = push * dotXZ12(u, box.axisA) * sign, b = push * dotXZ12(u, box.axisB) * sign;
    return (a > 0 ? kFaceFrontA : kFaceBackA) | (b > 0 ? kFaceRightB : kFaceLeftB);
}

// The corner of a box at its touching faces.
SimVec3 cornerAt(const TrackObject& box, uint32_t faces) {
    const SimVec3 a = detail::along(box.axisA, box.halfA), b = detail::along(box.axisB, box.halfB);
    SimVec3 c = (faces & kFaceFrontA) != 0 ? detail::plus(box.centre, a) : detail::minus(box.centre, a);
    c = (faces & kFaceRightB) != 0 ? detail::plus(c, b) : detail::minus(c, b);
    return c;
}

// Scaled by k of 4096, then along u: (push k >> 12) u >> 12.
SimVec3 share(int64_t push, int32_t k, const SimVec3& u, bool negate) {
    // A push of 100 with k 1024 gives 25 along u. The sign is applied before the last shift, which
    // rounds down, so opposite shares can differ by one unit: 17.7 becomes 17, but -17.7 becomes
    // -18.
    const int64_t s = (push * k) >> 12;
    const auto c = [&](int32_t axis) {
        const int64_t v = s * axis;
        return detail::low32((negate ? -v : v) >> 12);
    };
    return {c(u.x), c(u.y), c(u.z)};
}

// The turn a push gives a car about its contact point.
int32_t spinOf(const Car& car, const SimVec3& push, const SimVec3& contact) {
    // The cross product of the push and the arm from contact point to car centre, divided by 16. A
    // push of 20 in z at an arm of 50 in x gives 62; a push of 100 gives 312 and is held at 128.
    // The clamp comes before the narrowing to 32 bits.
    const int64_t t = (static_cast<int64_t>(push.z) * (car.position.x - static_cast<int64_t>(contact.x)) -
                       (static_cast<int64_t>(car.position.z) - contact.z) * push.x) >>
                      4;
    return static_cast<int32_t>(std::max<int64_t>(-kSpinLimit, std::min<int64_t>(t, kSpinLimit)));
}

bool hasMotion(const SimVec3& d) {
    return d.x != 0 || d.y != 0 || d.z != 0;
}

}  // namespace

bool spheresOverlap(const TrackObject& a, int32_t radiusA, const TrackObject& b, int32_t radiusB) {
    const int64_t r = static_cast<int64_t>(radiusA) + radiusB;
    const int64_t dx = static_cast<int64_t>(b.centre.x) - a.centre.x,
                  dy = static_cast<int64_t>(b.centre.y) - a.centre.y,
                  dz = static_cast<int64_t>(b.centre.z) - a.centre.z;
    // A cheap way out before the squares. Radii of 100 and 100 with dx and dz of 150 pass it, but
    // fail below, as 45000 exceeds 40000. Spheres that just touch count as overlapping.
    if (std::abs(dx) > r || std::abs(dz) > r) {
        return false;
    }
    const int64_t flat = dx * dx + dz * dz;
    return flat <= r * r && std::abs(dy) <= r && flat + dy * dy <= r * r;
}

bool testBoxSweep(const TrackObject& a, const SimVec3& dA, int32_t kA, const TrackObject& b, const SimVec3& dB,
                  int32_t kB, BoxSweep& out) {
    const SimVec3 d = detail::minus(b.centre, a.centre);
    const SimVec3 e = detail::plus(detail::minus(d, dB), dA);  // before this tick's moves
    // With one side at rest, as in collideCarWithBox, no weight is applied and the smallest depth
    // alone decides.
    const bool moving = hasMotion(dA) && hasMotion(dB);
    const SimVec3 relative = detail::minus(dB, dA);
    const std::array<Candidate, 4> candidates = {
        Candidate{&a.axisA, a.halfA, &b, true, true}, Candidate{&a.axisB, a.halfB, &b, true, false},
        Candidate{&b.axisA, b.halfA, &a, false, true}, Candidate{&b.axisB, b.halfB, &a, false, false}};
    const Candidate* best = nullptr;
    int64_t bestDepth = 0, bestPush = 0;
    for (const Candidate& cand : candidates) {
        const SimVec3& u = *cand.axis;
        const TrackObject& o = *cand.other;
        const int64_t h = cand.half;
        // The other box's half width seen along u: halves of 200 and 100 turned by 45 degrees give
        // (200 + 100) x 2896 >> 12 = 212.
        const int64_t extent =
            (std::abs(o.halfA * dotXZ12(u, o.axisA)) + std::abs(o.halfB * dotXZ12(u, o.axisB))) >> 12;
        const int64_t now = detail::dotXZ(d, u) >> 12, before = detail::dotXZ(e, u) >> 12;
        // Covers the positions before and after the move, so boxes that pass through each other
        // within one tick are still caught. A gap along one axis is enough to call them apart, and
        // `out` is then left untouched.
        const int64_t hi = std::max(now + extent, before + extent), lo = std::min(now - extent, before - extent);
        if (hi + h < 0 || lo - h > 0) {
            return false;
        }
        // The depths use the positions before the move, so the push leads back to the side the
        // boxes came from. With half and extent 100 and B going from -180 to -170, they are 20 and
        // 380; A is pushed by -70 + 100 + 8 = 38, leaving a gap of 8.
        const int64_t negative = before + extent + h, positive = h - (before - extent);
        int64_t depth, push;
        if (negative < positive) {
            depth = negative;
            push = hi + h + kPushMargin;
        } else {
            depth = positive;
            push = lo - h - kPushMargin;
        }
        if (moving) {
            // mended: the weight is formed in 64 bits, where the depth of
            // boxes moving fast apart would wrap and win the test.
            const SimVec3 p = detail::minus(share(push, 4096, u, false), relative);
            depth *= detail::dot3(p, p);
        }
        if (best == nullptr || depth < bestDepth) {
            best = &cand;
            bestDepth = depth;
            bestPush = push;
        }
    }
    const SimVec3& u = *best->axis;
    out.axis = bestPush < 0 ? SimVec3{-u.x, -u.y, -u.z} : u;
    out.pushA = share(bestPush, kA, u, false);
    out.pushB = share(bestPush, kB, u, true);
    // A is pushed away from B, so a push against u means that B lies on the +u side and touches
    // A's face there. The signs are reversed when B's own axis won.
    if (best->ofA) {
        out.facesA = ownFace(best->isAxisA, bestPush < 0);
        out.facesB = facesOf(b, u, bestPush, 1);
        out.contact = cornerAt(b, out.facesB);
    } else {
        out.facesB = ownFace(best->isAxisA, bestPush > 0);
        out.facesA = facesOf(a, u, bestPush, -1);
        out.contact = cornerAt(a, out.facesA);
    }
    return true;
}

bool collideCarPair(Car& a, Car& b) {
    ensureCollisionBox(a);
    ensureCollisionBox(b);
    if (!spheresOverlap(a.collisionBox, a.collisionBox.radius, b.collisionBox, b.collisionBox.radius)) {
        return false;
    }
    const int32_t massA = a.getMass(), massB = b.getMass();
    // The lighter car gives way more: masses 1000 and 3000 give A 3072 of 4096 and B the other
    // 1024. The masses must not add up to 0, and massB must stay below 524288 for the product to
    // fit 32 bits.
    const int32_t kA = massB * 4096 / (massA + massB);
    const SimVec3 dA = detail::minus(a.position, a.previousPosition),
                  dB = detail::minus(b.position, b.previousPosition);
    BoxSweep s;
    if (!testBoxSweep(a.collisionBox, dA, kA, b.collisionBox, dB, 4096 - kA, s)) {
        return false;
    }
    // A car's own faces go in the low four bits and the other's in the next four; they are added
    // to those of earlier contacts in the tick.
    a.contactFlags |= (s.facesB << 4) | s.facesA;
    b.contactFlags |= (s.facesA << 4) | s.facesB;
    // The spin is taken before the cars are moved, because spinOf measures the arm from the car's
    // position.
    a.addAngles({0, spinOf(a, s.pushA, s.contact), 0});
    b.addAngles({0, spinOf(b, s.pushB, s.contact), 0});
    a.position = detail::plus(a.position, s.pushA);
    b.position = detail::plus(b.position, s.pushB);
    addObjectPush(a, detail::minus(dB, dA), s.axis);
    addObjectPush(b, detail::minus(dA, dB), s.axis);
    a.collisionBoxValid = b.collisionBoxValid = 0;
    return true;
}

void collideCars(Car& a, Car& b, bool withImpulse, RaceView& race) {
    if (!collideCarPair(a, b)) {
        return;
    }
    a.contactPartner = &b;
    b.contactPartner = &a;
    a.flags |= kCarTouchedCar;
    b.flags |= kCarTouchedCar;
    if (withImpulse) {
        // Runs before the loop below, which recognises a crash started here by crashFrame being
        // set while kCarCrashed is still clear.
        carImpulse(a, b);
    }
    for (Car* car : {&a, &b}) {
        if (car->crashFrame != -1 && (car->flags & kCarCrashed) == 0) {
            // The contact that comes with its crash.
            if (isLocalPlayerCar(*car, race)) {
                ++race.carHitCount;
            }
            car->flags |= kCarCrashed;
            car->grip = kContactGrip;
        } else {
            carContact(*car, race);
        }
    }
    if (!detail::isPlayerCar(a) && !detail::isPlayerCar(b)) {
        return;
    }
    const bool player = isLocalPlayerCar(a, race) || isLocalPlayerCar(b, race);
    if ((a.contactFlags & 0xF) != 0 && player && race.phase == 0) {
        race.sounds.request(8, false);
    }
}

void carContact(Car& car, RaceView& race) {
    // Cars that keep rubbing count as one hit, because rollContactRecord sets partnerTicks back to
    // 0 after each touching tick; the same partner counts anew after more than 10 ticks apart.
    const bool fresh = car.contactPartner != car.lastPartner || car.partnerTicks > kNewContactTicks;
    if (fresh && isLocalPlayerCar(car, race)) {
        ++race.carHitCount;
    }
    if (car.speed > car.lowSpeed) {
        car.wallNudge = (car.contactFlags & kFaceRightB) != 0 ? 8 : -8;
    }
}

bool collideCarWithBox(Car& car, const TrackObject& box, bool apply) {
    if (box.radius == 0) {
        return false;
    }
    ensureCollisionBox(car);
    if (!spheresOverlap(car.collisionBox, car.collisionBox.radius, box, box.radius)) {
        return false;
    }
    const SimVec3 d = detail::minus(car.position, car.previousPosition);
    BoxSweep s;
    // The box cannot move, so the car takes the whole push.
    if (!testBoxSweep(car.collisionBox, d, 4096, box, {}, 0, s)) {
        return false;
    }
    if (!apply) {
        return true;
    }
    // The shift down and up again leaves kContactObject at 0x2000, inside the mask by which
    // finishCarStep knows a hard contact.
    car.contactFlags |= ((s.facesB | (kContactObject >> 4)) << 4) | s.facesA;
    car.position = detail::plus(car.position, s.pushA);
    car.collisionBoxValid = 0;
    car.wallDirection = {s.axis.x, s.axis.z};
    addWallPush(car, {-d.x, -d.y, -d.z}, s.axis);
    return true;
}

void rollContactRecord(MovingObject& object) {
    // The last partner outlives the contact, and its age lets carContact and carImpulse tell a new
    // touch from a continuing one.
    if (object.contactPartner != nullptr) {
        object.lastPartner = object.contactPartner;
        object.partnerTicks = 0;
    } else {
        ++object.partnerTicks;
    }
    object.contactPartner = nullptr;
    object.contactFlags = 0;
    object.wallPush = {};
    object.objectPush = {};
}

}  // namespace sim
