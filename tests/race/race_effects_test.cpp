// The effects' records that the race load makes: the weather field and the
// tyre smoke.

#include <gtest/gtest.h>

#include <memory>

#include "base/random.h"
#include "packbuild/demo_textures.h"
#include "race/particle_field.h"
#include "race/race_session.h"
#include "race/smoke_particles.h"
#include "scene/texture_library.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

TEST(ParticleFieldTest, TheRaceLoadsFieldHasRoomForItsParticlesAndTheLoadsWeather) {
    testing_support::resetProgramState();
    testing_support::TempFolder folder;
    folder.useAsProgramFolder();
    testing_support::writeBytes(folder.file("textureslib.bar"),
                                packbuild::writeTextureLibrary(packbuild::demoTextures()));
    ASSERT_TRUE(scene::createTextureLibrary());
    scene::TextureLibrary& library = *scene::textureLibrary();
    ASSERT_EQ(library.loadTextureIndex(), scene::kTextureOk);

    race::RaceSession session;
    std::unique_ptr<race::ParticleField> field(race::createParticleField(&session));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->session, &session);
    EXPECT_EQ(field->count, 500);
    EXPECT_EQ(field->textureId, 30001);
    EXPECT_EQ(field->speed, 70);
    EXPECT_EQ(field->kind, 1);
    EXPECT_EQ(field->spawnInterval, 3);
    EXPECT_EQ(field->intensity, 0);
    EXPECT_FALSE(field->busy);
    ASSERT_NE(field->particles, nullptr);
    ASSERT_NE(field->quads, nullptr);
    EXPECT_EQ(field->particles[499].age, 0);
    EXPECT_EQ(library.flags[library.findTextureIndex(30001)] & scene::kTextureWanted, scene::kTextureWanted);
    // Made again, the buffers are new and cleared.
    field->particles[3].age = 9;
    EXPECT_EQ(race::initParticleField(*field, nullptr), 0);
    EXPECT_EQ(field->particles[3].age, 0);
    testing_support::resetProgramState();
}

TEST(ParticleFieldTest, TheFieldIsDenseFromIntensity28) {
    race::ParticleField field;
    const struct {
        int32_t intensity;
        bool dense;
    } cases[] = {{0, false}, {27, false}, {28, true}, {-100, false}, {INT32_MAX, false}};
    for (const auto& k : cases) {
        field.intensity = k.intensity;
        EXPECT_EQ(race::isFieldDense(field), k.dense) << k.intensity;
    }
}

class SmokeTest : public ::testing::Test {
protected:
    void SetUp() override { base::uiRandom().seed = 12345; }
    std::unique_ptr<race::SmokeParticles> smoke = std::make_unique<race::SmokeParticles>();
    race::SmokeGroup& group(int g) { return smoke->groups[static_cast<size_t>(g)]; }
};

TEST_F(SmokeTest, APuffTakesTheHighestFreeSlotElseTheShortestLife) {
    race::SmokeParticle* first = race::spawnSmokeParticle(*smoke, 2, 1, 2, 3, 5);
    EXPECT_EQ(first, &group(2).puffs[49]);
    EXPECT_EQ(first->life, 5);
    EXPECT_EQ(first->z, 3);
    EXPECT_GE(first->size, 15);
    EXPECT_LE(first->size, 30);
    EXPECT_LE(first->frame, 4);
    for (int i = 0; i < 49; ++i) {
        race::spawnSmokeParticle(*smoke, 2, 0, 0, 0, 9);
    }
    group(2).puffs[10].life = 3;
    group(2).puffs[30].life = 3;
    // Equal lives: the highest index goes first.
    EXPECT_EQ(race::spawnSmokeParticle(*smoke, 2, 0, 0, 0, 9), &group(2).puffs[30]);
    EXPECT_EQ(race::spawnSmokeParticle(*smoke, 2, 0, 0, 0, 9), &group(2).puffs[10]);
    EXPECT_EQ(race::spawnSmokeParticle(*smoke, 2, 0, 0, 0, 9), &group(2).puffs[49]) << "life 5 is the least now";
    EXPECT_EQ(race::spawnSmokeParticle(*smoke, 4, 0, 0, 0, 2), nullptr);
}

TEST_F(SmokeTest, ATrailLaysThreePuffsTowardItsLastOneOnlyOnceItIsThirtyUnitsAway) {
    race::spawnSmokeTrail(*smoke, 0, 0, 0, 0);
    race::SmokeParticle* last = group(0).lastPuff;
    ASSERT_NE(last, nullptr);
    race::spawnSmokeTrail(*smoke, 0, 29 * 32768, 0, 0);
    EXPECT_EQ(group(0).lastPuff, last) << "nearer than 30 units: nothing";
    EXPECT_EQ(group(0).puffs[48].life, 0);

    race::spawnSmokeTrail(*smoke, 0, 100 * 32768, 0, 0);
    // Three steps of a third of the way back, which is 3 x 30 units long.
    ASSERT_EQ(group(0).lastPuff, &group(0).puffs[48]);
    EXPECT_EQ(group(0).puffs[48].x, 100 * 32768);
    EXPECT_EQ(group(0).puffs[47].x, 100 * 32768 - 100 * 32768 / 3);
    EXPECT_EQ(group(0).puffs[46].x, 100 * 32768 - 2 * (100 * 32768 / 3));
    EXPECT_EQ(group(0).puffs[46].life, 2);

    group(0).lastPuff->life = 0;  // a dead last puff starts the trail afresh
    race::spawnSmokeTrail(*smoke, 0, 5, 6, 7);
    EXPECT_EQ(group(0).lastPuff->x, 5);
}

}  // namespace
