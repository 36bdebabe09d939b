#pragma once
// The three pools of skid-mark trails that cars draw from.

#include <array>
#include <cstdint>

namespace race {

struct SkidMarkPool {
    int32_t trailCount = 0;
    int32_t pointsPerTrail = 0;
    int32_t textureId = 0;
};

// Builds the pool's trails; false when memory runs out.
bool createSkidMarkPool(SkidMarkPool& pool, int32_t trailCount, int32_t pointsPerTrail, int32_t textureId,
                        int32_t spacing, float halfWidth, int32_t lifeSteps);
void destroySkidMarkPool(SkidMarkPool& pool);

using SkidMarkPools = std::array<SkidMarkPool, 3>;

}  // namespace race
