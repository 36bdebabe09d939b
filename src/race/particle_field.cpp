/*
 * Builds and frees the weather field: createParticleField has initParticleField make the buffers
 * and neutral values, then lays the race load's settings over them, and the destructor gives both
 * buffers back.
 */
#include "race/particle_field.h"

#include "scene/texture_library.h"

namespace race {
namespace {

constexpr int32_t kLoadedSpeed = 70;
constexpr int32_t kLoadedKind = 1;
constexpr int32_t kLoadedSpawnInterval = 3;

}  // namespace

ParticleField::~ParticleField() {
    base::freeArray(particles);
    base::freeArray(quads);
}

int32_t initParticleField(ParticleField& field, RaceSession* session) {
    field.count = kWeatherParticles;
    field.intensity = 0;
    field.kind = 0;
    field.speed = 0;
    field.spawnInterval = 3;
    // Buffers from an earlier call go first, so initialising a field again replaces them instead
    // of leaking them.
    base::freeArray(field.particles);
    base::freeArray(field.quads);
    field.particles = base::allocArray<WeatherParticle>(field.count);
    field.quads = base::allocArray<WeatherQuad>(field.count);
    // This return comes before session and textureId are set, so both keep their old values.
    if (field.particles == nullptr) {
        return -1;
    }
    field.session = session;
    field.textureId = kWeatherTexture;
    if (scene::TextureLibrary* library = scene::textureLibrary()) {
        library->markTextureWanted(kWeatherTexture);
    }
    return 0;
}

ParticleField* createParticleField(RaceSession* session) {
    auto* field = new ParticleField();
    if (field == nullptr) {
        return nullptr;
    }
    // kept: a field whose buffers are missing still carries the weather
    // setting; nothing reads the buffers.
    initParticleField(*field, session);
    // These must follow the initialisation, which writes 0 to speed and kind.
    field->speed = kLoadedSpeed;
    field->kind = kLoadedKind;
    field->spawnInterval = kLoadedSpawnInterval;
    return field;
}

bool isFieldDense(const ParticleField& field) {
    // The division drops the fraction: intensity 27 gives 30 and is not dense, 28 gives 31 and is.
    return math::wrapMul(field.intensity, 100) / 90 > 30;
}

}  // namespace race
