// Stand-in until the smoke particles are simulated and drawn: a spawn only
// records where each group's smoke was asked for.

#include "race/smoke_particles.h"

namespace race {

void spawnSmokeTrail(SmokeParticles& smoke, int32_t group, int32_t, int32_t x, int32_t y, int32_t z) {
    if (group < 0 || group >= kSmokeGroups) {
        return;
    }
    smoke.lastPuff[group] = {x, y, z};
    ++smoke.spawnCount[group];
}

void spawnCarSmoke(void* smoke, int32_t wheel, const math::Vec3Q15& point) {
    spawnSmokeTrail(*static_cast<SmokeParticles*>(smoke), wheel, 0, point[0], point[1], point[2]);
}

}  // namespace race
