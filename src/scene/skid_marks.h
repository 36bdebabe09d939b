#pragma once
// Skid-mark trails: textured ribbons laid along a moving point, a short
// history of points each with a remaining life, turned into a strip of
// quads that lies flat against the point's normal. Three pools hand them
// out: pool 0 the wheel skid marks, pool 1 the trails behind a car's
// anchors, pool 2 the racing-line guide. The car models take, feed and give
// back trails; the race ages and draws every trail of the pools.
//
// Positions are Q15 scene points (32768 = one world unit, the third axis
// the height); normals are Q15 unit vectors.

#include <array>
#include <cstdint>

#include "math/vector_q15.h"

namespace scene {

constexpr int32_t kWheelTrailPool = 0;
constexpr int32_t kAnchorTrailPool = 1;
constexpr int32_t kGuideTrailPool = 2;

constexpr uint32_t kTrailCreationColour = 0x80808080;
constexpr int32_t kTrailSpacing = 15;  // Q15: a point this close to the last one shifted in moves the newest

struct TrailPoint {
    math::Vec3Q15 position{};
    math::Vec3Q15 normal{};
    int32_t life = 0;  // ageing steps left; 0 = dead
};

// Six words, read by the renderer as positions (words 0-2) and texture
// coordinates (words 3-4).
struct TrailVertex {
    math::Vec3Q15 position{};
    int32_t u = 0;  // Q15 along the ribbon: 1.0 every 100 world units
    int32_t v = 0;  // Q15 across: 0 on one edge, 32768 on the other
    uint32_t colour = 0;
};
static_assert(sizeof(TrailVertex) == 24);

// Point i owns vertices 2i and 2i + 1; index 0 is the newest point.
struct SkidMarkTrail {
    int32_t life = 450;               // given to every new point
    float width = 20.0f;              // world units; each edge lies width / 2 from the point
    int32_t capacity = 0;             // N points
    TrailPoint* points = nullptr;     // N
    TrailVertex* vertices = nullptr;  // 2N
    uint16_t* indices = nullptr;      // 6(N - 1): quad q is 2q, 2q + 1, 2q + 2, 2q + 3, 2q + 2, 2q + 1
    int32_t liveCount = 0;            // leading points alive: the strip drawn; never above capacity
    math::Vec3Q15 lastPosition{};     // of the last point shifted in
    int32_t texture = -1;             // texture id; negative: none
    int32_t spacing = kTrailSpacing;
    uint32_t colour = kTrailCreationColour;  // ARGB, copied into the vertices of each edge built
};

struct SkidMarkPool {
    SkidMarkTrail** trails = nullptr;  // trailCount
    uint8_t* inUse = nullptr;          // trailCount; 1 = handed out
    int32_t trailCount = 0;
};

// Builds the pool's trails: true, or false when memory runs out (what was
// built is freed again).
bool createSkidMarkPool(SkidMarkPool& pool, int32_t trailCount, int32_t points, int32_t texture, int32_t life,
                        float width);
void destroySkidMarkPool(SkidMarkPool& pool);

// Gives a zeroed trail its buffers (the index list filled) and its
// settings, and flags its texture wanted. False when memory runs out.
bool initSkidMarkTrail(SkidMarkTrail& trail, int32_t points, int32_t texture, int32_t life, float width);
// Frees the buffers; the trail returns to its creation values.
void freeSkidMarkTrail(SkidMarkTrail& trail);

// A trail is free when it is not handed out and its newest point is dead,
// so a trail given back keeps fading until then.
bool isSkidMarkTrailFree(const SkidMarkPool& pool, int32_t i);
// The free trail of lowest index, now in use; null when there is none.
SkidMarkTrail* takeSkidMarkTrail(SkidMarkPool& pool);
// Four free trails into out, all or none; false (out cleared) when fewer are free.
bool takeSkidMarkTrails(SkidMarkPool& pool, std::array<SkidMarkTrail*, 4>& out);
// Clears the in-use byte of a trail of the pool; a trail not in it is ignored.
void giveBackSkidMarkTrail(SkidMarkPool& pool, const SkidMarkTrail* trail);

// 1 when the point was shifted in, 0 when the newest point moved to it
// (two live points or more, and within the spacing of lastPosition).
int32_t addSkidMarkPoint(SkidMarkTrail& trail, const math::Vec3Q15& position, const math::Vec3Q15& normal);
// The steps of addSkidMarkPoint.
void shiftSkidMarkPoint(SkidMarkTrail& trail, const math::Vec3Q15& position, const math::Vec3Q15& normal);
void buildSkidMarkEdge(SkidMarkTrail& trail, int32_t i);
// The live points die at once: the ribbon disappears.
void clearSkidMarkTrail(SkidMarkTrail& trail);

// Built by the boot and held by the application object.
using SkidMarkPools = std::array<SkidMarkPool, 3>;

}  // namespace scene
