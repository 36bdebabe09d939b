#pragma once
// What the track queries and the collisions need of anything that moves
// along the track: its place on the route, its motion, its contacts and
// its collision hull. Car is the one kind there is.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/sim_math.h"
#include "sim/track_path.h"

namespace sim {

// The outline a car collides with, in the car's own axes: forward is -z.
class CollisionHull : public base::HookAllocated {
public:
    CollisionHull() = default;
    CollisionHull(const CollisionHull&) = delete;
    CollisionHull& operator=(const CollisionHull&) = delete;
    virtual ~CollisionHull();

    int16_t vertexCount = 0;
    SimVec3* vertices = nullptr;  // vertexCount of them, owned
    int32_t frontLength = 0;      // reference point to the front: minus the smallest z
    int32_t rearLength = 0;       // the largest z
    int32_t halfWidth = 0;        // the largest |x|
};

class MovingObject : public base::HookAllocated {
public:
    explicit MovingObject(TrackRoute* route);
    MovingObject(const MovingObject&) = delete;
    MovingObject& operator=(const MovingObject&) = delete;
    // Deletes the hull.
    virtual ~MovingObject();

    virtual int32_t getMass() const = 0;
    virtual int32_t getFixedValue() const = 0;
    virtual SimVec3 getAngles() const = 0;
    virtual math::SimAngle getYaw() const = 0;
    virtual SimVec3 getForwardAxis() const = 0;
    virtual SimVec3 getSideAxis() const = 0;
    virtual void getAxes(SimVec3& forward, SimVec3& side) const = 0;
    virtual bool isRacingOnGround() const = 0;
    virtual int32_t collideWith(MovingObject& other, int32_t code) = 0;
    virtual void addAngles(const SimVec3& delta) = 0;
    // 0x7FFFFFFF: no radius.
    virtual int32_t getRadius(int32_t wide) const;
    virtual MovingObject* notifyContact();
    virtual int32_t receiveCollision(MovingObject& a, MovingObject& b, int32_t code);

    // Slopes of the body from its corners: front to rear along the left
    // side (a) and across the rear (b).
    void cornerSlopes(int32_t& a, int32_t& b) const;

    TrackRoute* route = nullptr;  // the race's route; not owned
    // Consecutive segments: current is the successor of previous, next of
    // current.
    int32_t currentSegment = 0;
    int32_t previousSegment = 0;
    int32_t nextSegment = 0;
    int32_t wallSide = 0;         // 1, -1, or 0 when no wall line was touched
    int32_t wallDepth = 0;        // 0..16 over the edge line
    int32_t edgeSide = 0;         // side of the nearest road edge, 1 or -1
    int32_t segmentFraction = 0;  // 0..4095 from previous's cross line to current's
    int32_t crashFrame = -1;      // -1 while no crash animation runs
    uint8_t crashSide = 0;
    int32_t crashCurrentSegment = 0;
    int32_t crashNextSegment = 0;
    int32_t crashPreviousSegment = 0;
    int32_t crashSpeed = 0;
    int32_t crashTicks = 0;
    TrackObject collisionBox;       // rebuilt by ensureCollisionBox
    uint8_t collisionBoxValid = 0;  // 1 while collisionBox matches position
    SimVec3 previousPosition;
    SimVec3 position;
    SimVec3 velocity;              // the last tick's displacement
    int32_t speed = 0;             // length of velocity
    SimVec3 acceleration;          // change of velocity over the last tick x 15
    SimVec3 smoothedAcceleration;  // (acceleration + old x 7) / 8
    int32_t groundHeight = 0;
    uint32_t contactFlags = 0;
    MovingObject* contactPartner = nullptr;  // touched this tick; not owned
    MovingObject* lastPartner = nullptr;     // touched most recently; not owned
    int32_t partnerTicks = 0;
    std::array<int32_t, 2> wallDirection{};  // x and z of the wall last touched
    SimVec3 wallPush;                        // out of walls and track objects this tick
    SimVec3 objectPush;                      // away from other cars this tick
    int32_t crashAnimation = 0;
    std::array<SimVec3, 4> corners{};  // front left, front right, rear left, rear right
    std::array<SimVec3, 8> groundPoints{};
    std::array<int32_t, 8> groundPointSegments{};
    std::array<int32_t, 8> groundPointSides{};
    std::array<int32_t, 8> groundPointZones{};
    std::array<uint8_t, 4> cornerZones{};
    std::array<int32_t, 4> cornerSegments{};
    std::array<uint8_t, 4> cornerSides{};
    CollisionHull* hull = nullptr;  // owned
};

// The oriented box of the object's hull at its position, unless it is
// still valid.
void ensureCollisionBox(MovingObject& object);
// The part of v along the unit direction n added to the push, unless the
// push already reaches 1000 in a component.
void addWallPush(MovingObject& object, const SimVec3& v, const SimVec3& n);
void addObjectPush(MovingObject& object, const SimVec3& v, const SimVec3& n);

}  // namespace sim
