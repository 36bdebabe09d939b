/*
 * Gives moving objects their collision box and pushes, and the car its answers to the collision
 * code, its orientation and its velocity. The angles are the source of the orientation:
 * buildCarMatrix derives the matrix and both axes from them, and the collision box is laid along
 * those axes. Velocity is derived too, from the step between previousPosition and position, so
 * updateVelocity belongs after the move. Axes count 4096 as one, hence the shifts by 12 bits.
 */
#include "sim/car.h"

#include <algorithm>
#include <cstdlib>

#include "math/fixed_q15.h"

namespace sim {
namespace {

constexpr int32_t kNoRadius = 0x7FFFFFFF;
constexpr int32_t kCrashMass = 750;
constexpr int32_t kPlayerMass = 16500;
constexpr int32_t kCarMass = 15000;
constexpr int32_t kGroundReach = 70;  // higher above the ground counts as in the air
constexpr int32_t kPushLimit = 1000;
constexpr int32_t kNoHullBound = 100000;

// Sign-extended from bit 19: every unit component fits.
int32_t twentyBits(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 12) >> 12;
}

// Adds the part of v that lies along n: v = (100, 0, 0) and n = (4096, 0, 0) give d = 100 and add
// 100 to x. The limit is tested before adding, so a push can end above 1000; once one component
// has reached it in either direction, the whole push stays as it is.
void addPush(SimVec3& push, const SimVec3& v, const SimVec3& n) {
    const auto reached = [](int32_t c) { return std::abs(static_cast<int64_t>(c)) >= kPushLimit; };
    if (reached(push.x) || reached(push.y) || reached(push.z)) {
        return;
    }
    const int32_t d =
        math::wrapAdd(math::wrapAdd(math::wrapMul(v.x, n.x), math::wrapMul(v.y, n.y)), math::wrapMul(v.z, n.z)) >> 12;
    push.x = math::wrapAdd(push.x, math::wrapMul(n.x, d) >> 12);
    push.y = math::wrapAdd(push.y, math::wrapMul(n.y, d) >> 12);
    push.z = math::wrapAdd(push.z, math::wrapMul(n.z, d) >> 12);
}

}  // namespace

CollisionHull::~CollisionHull() {
    base::freeArray(vertices);
}

MovingObject::MovingObject(TrackRoute* route) : route(route) {}

MovingObject::~MovingObject() {
    // The object owns its hull, so two objects must not share one.
    delete hull;
}

int32_t MovingObject::getRadius(int32_t) const {
    return kNoRadius;
}

MovingObject* MovingObject::notifyContact() {
    return nullptr;
}

int32_t MovingObject::receiveCollision(MovingObject&, MovingObject&, int32_t) {
    return 0;
}

void MovingObject::cornerSlopes(int32_t& a, int32_t& b) const {
    const int32_t frontLeft = corners[0].y, rearLeft = corners[2].y, rearRight = corners[3].y;
    // A front left corner 16 above the rear left gives a = -20; a rear right corner 8 above it
    // gives b = 20.
    a = -(math::wrapMul(math::wrapSub(frontLeft, rearLeft), 10) / 8);
    b = math::wrapMul(math::wrapSub(rearRight, rearLeft), 10) / 4;
}

// The box is built once and kept while collisionBoxValid is set; after a move or turn the flag has
// to be cleared, or the old box stays in use.
void ensureCollisionBox(MovingObject& object) {
    if (object.collisionBoxValid != 0) {
        return;
    }
    object.collisionBoxValid = 1;
    SimVec3 forward, side;
    object.getAxes(forward, side);
    const CollisionHull* hull = object.hull;
    const int32_t front = hull != nullptr ? hull->frontLength : 0;
    const int32_t rear = hull != nullptr ? hull->rearLength : 0;
    const int32_t halfWidth = hull != nullptr ? hull->halfWidth : 0;
    const int32_t offset = math::wrapSub(front, rear);
    // Shifting by 13 also halves: front 300 and rear 200 give an offset of 100, a centre 50 ahead
    // of the position and a half length of 250.
    const SimVec3 centre = {math::wrapAdd(object.position.x, math::wrapMul(forward.x, offset) >> 13),
                            math::wrapAdd(object.position.y, math::wrapMul(forward.y, offset) >> 13),
                            math::wrapAdd(object.position.z, math::wrapMul(forward.z, offset) >> 13)};
    initCollisionBox(object.collisionBox, centre, forward, side, math::wrapAdd(front, rear) >> 1, halfWidth);
}

void addWallPush(MovingObject& object, const SimVec3& v, const SimVec3& n) {
    addPush(object.wallPush, v, n);
}

void addObjectPush(MovingObject& object, const SimVec3& v, const SimVec3& n) {
    addPush(object.objectPush, v, n);
}

Car::Car(const RaceView& race) : MovingObject(race.path != nullptr ? &race.path->route : nullptr) {}

int32_t Car::getMass() const {
    // Tested before the player's flag, so with a crash frame set the player's car weighs 750 as
    // well.
    if (crashFrame != -1) {
        return kCrashMass;
    }
    return (flags & kCarLocalPlayer) != 0 ? kPlayerMass : kCarMass;
}

int32_t Car::getFixedValue() const {
    return 1024;
}

SimVec3 Car::getAngles() const {
    return {pitch, yaw, roll};
}

math::SimAngle Car::getYaw() const {
    return yaw;
}

SimVec3 Car::getForwardAxis() const {
    return forwardAxis;
}

SimVec3 Car::getSideAxis() const {
    return sideAxis;
}

void Car::getAxes(SimVec3& forward, SimVec3& side) const {
    forward = forwardAxis;
    side = sideAxis;
}

bool Car::isRacingOnGround() const {
    if ((flags & kCarNotRacing) != 0 || jumpTimer != 0 || landingBounce != 0) {
        return false;
    }
    // A height of 69 still counts as on the ground, 70 does not.
    return math::wrapSub(position.y, groundHeight) < kGroundReach && finished == 0 && respawnTimer < 1;
}

// kept: the answer never reaches the crash threshold.
int32_t Car::collideWith(MovingObject& other, int32_t code) {
    other.receiveCollision(other, other, code);
    return kNoRadius;
}

void Car::addAngles(const SimVec3& delta) {
    pitch = math::wrapAdd(pitch, delta.x);
    yaw = math::wrapAdd(yaw, delta.y);
    roll = math::wrapAdd(roll, delta.z);
    // The axes are stored, not computed on demand, so a change of angle needs a rebuild.
    buildCarMatrix(*this);
}

int32_t Car::getRadius(int32_t wide) const {
    // Only 0 gives the large radius; any other value gives the small ones.
    if (wide == 0) {
        return 160;
    }
    return (flags & kCarLocalPlayer) != 0 ? 40 : 20;
}

MovingObject* Car::notifyContact() {
    return this;
}

int32_t Car::receiveCollision(MovingObject&, MovingObject&, int32_t) {
    return 0;
}

void buildCarMatrix(Car& car) {
    // Yaw starts the matrix, then pitch and roll turn it; turns about different axes do not
    // commute, so the order is part of the result.
    math::setYawMatrix(car.orientation, car.yaw);
    math::rotateMatrixX(car.orientation, car.pitch);
    math::rotateMatrixZ(car.orientation, car.roll);
    const math::Matrix34& m = car.orientation;
    car.forwardAxis = {twentyBits(-m[6]), twentyBits(-m[7]), twentyBits(-m[8])};
    car.sideAxis = {twentyBits(m[0]), twentyBits(m[1]), twentyBits(m[2])};
}

void computeHullBounds(Car& car) {
    // Inverted bounds, so that the first vertex replaces both ends.
    car.hullMin = {kNoHullBound, kNoHullBound, kNoHullBound};
    car.hullMax = {-kNoHullBound, -kNoHullBound, -kNoHullBound};
    if (car.hull == nullptr) {
        return;
    }
    for (int32_t i = 0; i < car.hull->vertexCount; ++i) {
        const SimVec3& v = car.hull->vertices[i];
        car.hullMin = {std::min(car.hullMin.x, v.x), std::min(car.hullMin.y, v.y), std::min(car.hullMin.z, v.z)};
        car.hullMax = {std::max(car.hullMax.x, v.x), std::max(car.hullMax.y, v.y), std::max(car.hullMax.z, v.z)};
    }
}

bool isLocalPlayerCar(const Car& car, const RaceView& race) {
    return playerCarOf(race) == &car;
}

void setVelocity(Car& car, const SimVec3& v) {
    car.velocity = v;
    car.acceleration = {};
    car.smoothedAcceleration = {};
    car.speed = math::tableSqrt(math::squaredLength(v));
    // One step back, so an updateVelocity with no move in between finds v again and no
    // acceleration.
    car.previousPosition = math::subtract(car.position, v);
}

void updateVelocity(Car& car) {
    const SimVec3 d = math::subtract(car.position, car.previousPosition);
    // Taken before velocity is replaced below: a step of 24 after one of 20 gives a change of 4
    // and an acceleration of 60.
    const SimVec3 change = math::subtract(d, car.velocity);
    car.acceleration = {math::wrapMul(change.x, 15), math::wrapMul(change.y, 15), math::wrapMul(change.z, 15)};
    // One part new to seven parts old: 60 after 80 gives 77.
    const auto smooth = [](int32_t a, int32_t old) { return math::wrapAdd(a, math::wrapMul(old, 7)) / 8; };
    car.smoothedAcceleration = {smooth(car.acceleration.x, car.smoothedAcceleration.x),
                                smooth(car.acceleration.y, car.smoothedAcceleration.y),
                                smooth(car.acceleration.z, car.smoothedAcceleration.z)};
    car.velocity = d;
    car.speed = math::tableSqrt(math::squaredLength(d));
    car.previousPosition = car.position;
}

}  // namespace sim
