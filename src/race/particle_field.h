#pragma once
// The race's weather setting: the kind, spawn interval and speed that the
// race load, the race script and the host set, and a density. It keeps
// room for 500 weather particles; nothing moves or draws them yet.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/vector_q15.h"

namespace race {

class RaceSession;

constexpr int32_t kWeatherParticles = 500;
constexpr int32_t kWeatherTexture = 30001;

struct WeatherParticle {
    math::Vec3Q15 position{};
    int32_t age = 0;
};

struct WeatherQuad {
    std::array<math::Vec3Q15, 4> corners{};
};

struct ParticleField : base::HookAllocated {
    ParticleField() = default;
    ParticleField(const ParticleField&) = delete;
    ParticleField& operator=(const ParticleField&) = delete;
    ~ParticleField();

    RaceSession* session = nullptr;  // the race it belongs to
    int32_t textureId = 0;           // of the weather particles
    bool busy = false;               // while set, the script's weather and the host's outcome leave the field as it is
    int32_t count = 0;
    int32_t speed = 0;
    WeatherParticle* particles = nullptr;  // count, owned and cleared
    WeatherQuad* quads = nullptr;          // count, owned and cleared
    int32_t intensity = 0;                 // density of the weather; nothing changes it yet
    int32_t kind = 0;
    int32_t spawnInterval = 0;  // updates between spawns
};

// Room for 500 particles (the buffers made afresh and cleared), no
// intensity, the weather texture flagged wanted for the next texture pass.
// 0, or -1 when the particle buffer cannot be had.
int32_t initParticleField(ParticleField& field, RaceSession* session);
// The race load's field: initialised, then speed 70, kind 1 and a spawn
// every third update. Null when the field itself cannot be allocated.
ParticleField* createParticleField(RaceSession* session);
// Dense weather, as the driving model asks: intensity x 100 / 90 above 30.
bool isFieldDense(const ParticleField& field);

}  // namespace race
