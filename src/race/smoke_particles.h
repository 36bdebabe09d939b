#pragma once
// The race's tyre smoke: puffs laid along each wheel's path and drawn as
// camera-facing billboards of texture 30911. Four groups of 50 puffs, one
// group per car slot that smokes; a full group replaces its oldest puff.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/vector_q15.h"

namespace race {

constexpr int32_t kSmokeGroups = 4;
constexpr int32_t kPuffsPerGroup = 50;

struct SmokeParticle {
    int32_t x = 0;  // scene point, Q15
    int32_t y = 0;
    int32_t z = 0;
    uint8_t textureOffset = 0;  // added to 30911 when drawn; 0 for every puff
    uint8_t life = 0;           // ageing steps left; 0: the slot is free
    int32_t size = 0;           // billboard width and height, world units
    int32_t growth = 0;         // added to size every ageing step
    int32_t frame = 0;          // cell of the 2 x 2 texture, 0..3 (a fresh puff may hold 4)
    int32_t frameStep = 0;      // added to frame every ageing step
};

struct SmokeGroup {
    std::array<SmokeParticle, kPuffsPerGroup> puffs{};
    SmokeParticle* lastPuff = nullptr;  // the puff the group's trail laid last; null at start
};

// Made cleared with the race, so no puff is alive.
struct SmokeParticles : base::HookAllocated {
    std::array<SmokeGroup, kSmokeGroups> groups{};
};

// Lays one puff of the given life in group g: the free slot of highest
// index, else the live puff with the least life left (the highest index
// among equals). Its size, growth and frames are four UiRandom draws.
// Null only for a group outside the table.
SmokeParticle* spawnSmokeParticle(SmokeParticles& smoke, int32_t group, int32_t x, int32_t y, int32_t z, int32_t life);
// A moving source's puffs for one update: three of life 2 from the point
// toward the group's last puff, one every third of the way, when that puff
// is alive and at least 30 world units away (none when nearer); else one.
void spawnSmokeTrail(SmokeParticles& smoke, int32_t group, int32_t x, int32_t y, int32_t z);
// One ageing step of every live puff: it rises 10 world units, grows and
// steps its cell; its life runs down by one.
void updateSmokeParticles(SmokeParticles& smoke);
// Every live puff as a camera-facing billboard of one cell of texture
// 30911, under the camera's matrix.
void drawSmokeParticles(const SmokeParticles& smoke);
// spawnSmokeTrail in the form the car's surroundings take: smoke is the
// race's SmokeParticles, the wheel its group.
void spawnCarSmoke(void* smoke, int32_t wheel, const math::Vec3Q15& point);

}  // namespace race
