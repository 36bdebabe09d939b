#pragma once
// The race's tyre smoke, as the car code reaches it: puffs spawned along
// each wheel's path.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/vector_q15.h"

namespace race {

// Groups: the car passes its wheel number 0 to 3.
constexpr int32_t kSmokeGroups = 4;

struct SmokeParticles : base::HookAllocated {
    std::array<math::Vec3Q15, kSmokeGroups> lastPuff{};  // Q15 world point of each group's last spawn
    std::array<int32_t, kSmokeGroups> spawnCount{};      // spawns asked for, per group
};

// Tyre smoke for the group at the Q15 point (x, y, z); the third argument
// is not read.
void spawnSmokeTrail(SmokeParticles& smoke, int32_t group, int32_t ignored, int32_t x, int32_t y, int32_t z);
// The same for a car's wheel, in the form the car's surroundings take:
// smoke is the race's SmokeParticles.
void spawnCarSmoke(void* smoke, int32_t wheel, const math::Vec3Q15& point);

}  // namespace race
