#pragma once
// The three pools of skid-mark trails that cars draw from: pool 0 the wheel
// skid marks, pool 1 the trails behind a car's anchors, pool 2 one trail.
// A car takes trails when its marks start and gives them back when they
// stop; the trails stay in their pool, where the race draws and fades them.

#include <array>
#include <cstdint>

#include "math/vector_q15.h"

namespace scene {

constexpr int32_t kWheelTrailPool = 0;
constexpr int32_t kAnchorTrailPool = 1;

struct SkidMarkPoint {
    math::Vec3Q15 position{};
    int32_t life = 0;  // steps left; 0 once the point has faded
};

// One ribbon of points, newest last.
struct SkidMarkTrail {
    uint32_t colour = 0;  // ARGB; the car writes it before it adds points
    int32_t spacing = 0;  // model units: a point nearer than this to the newest moves it
    int32_t lifeSteps = 0;
    int32_t capacity = 0;  // points
    int32_t pointCount = 0;
    int32_t newest = -1;  // index into points of the newest point; -1 while empty
    SkidMarkPoint* points = nullptr;
};

struct SkidMarkPool {
    int32_t trailCount = 0;
    int32_t pointsPerTrail = 0;
    int32_t textureId = 0;
    SkidMarkTrail** trails = nullptr;  // trailCount
    uint8_t* inUse = nullptr;          // trailCount
};

// Builds the pool's trails; false when memory runs out (what was built is
// freed again).
bool createSkidMarkPool(SkidMarkPool& pool, int32_t trailCount, int32_t pointsPerTrail, int32_t textureId,
                        int32_t spacing, float halfWidth, int32_t lifeSteps);
void destroySkidMarkPool(SkidMarkPool& pool);

// The first trail not in use whose newest point has no life left, now in
// use; null when there is none.
SkidMarkTrail* takeSkidMarkTrail(SkidMarkPool& pool);
// Four such trails into out, all or none; false when fewer are free.
bool takeSkidMarkTrails(SkidMarkPool& pool, std::array<SkidMarkTrail*, 4>& out);
// Clears the in-use byte of a trail of the pool; a trail not in it is ignored.
void giveBackSkidMarkTrail(SkidMarkPool& pool, const SkidMarkTrail* trail);

// 0 when the newest point moved to it (the trail has two points or more and
// it lies within the spacing), 1 when it was appended.
int32_t addSkidMarkPoint(SkidMarkTrail& trail, const math::Vec3Q15& point, const math::Vec3Q15& up);
// Every live point's life becomes 0: the trail ends.
void clearSkidMarkTrail(SkidMarkTrail& trail);

// Built by the boot and held by the application object.
using SkidMarkPools = std::array<SkidMarkPool, 3>;

}  // namespace scene
