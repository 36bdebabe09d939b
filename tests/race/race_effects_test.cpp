// The effects' records that the race load makes: the weather field and the
// tyre smoke.

#include <gtest/gtest.h>

#include <memory>

#include "base/random.h"
#include "packbuild/demo_textures.h"
#include "race/particle_field.h"
#include "race/race_session.h"
#include "race/session_fixture.h"
#include "race/smoke_particles.h"
#include "race/speed_streaks.h"
#include "scene/texture_library.h"
#include "sim/car.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

// The texture library is written and indexed before the field is made, because the flags check
// near the end looks texture 30001 up in it and expects to find it marked as wanted.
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
    // Entry 499 is the last of the 500 particles, so reading it touches the far end of the buffer
    // as well as showing that it starts at age 0.
    EXPECT_EQ(field->particles[499].age, 0);
    EXPECT_EQ(library.flags[library.findTextureIndex(30001)] & scene::kTextureWanted, scene::kTextureWanted);
    // Made again, the buffers are new and cleared.
    field->particles[3].age = 9;
    EXPECT_EQ(race::initParticleField(*field, nullptr), 0);
    EXPECT_EQ(field->particles[3].age, 0);
    testing_support::resetProgramState();
}

// 27 and 28 are the two sides of the threshold. A negative intensity is not dense, and neither is
// INT32_MAX, so a bare comparison with 28 would not pass this table.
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
    // A fixed seed makes the random parts of a puff the same on each run. The tests still check
    // ranges or overwrite those parts, so they do not depend on this particular seed.
    void SetUp() override { base::uiRandom().seed = 12345; }
    std::unique_ptr<race::SmokeParticles> smoke = std::make_unique<race::SmokeParticles>();
    race::SmokeGroup& group(int g) { return smoke->groups[static_cast<size_t>(g)]; }
};

// The first puff lands in slot 49 with life 5 and the next 49 fill slots 48 down to 0 with life 9.
// Once slots 10 and 30 are cut to life 3, the group is full and each new puff replaces the
// shortest life: 30, then 10, then 49. The replacements get life 9, so a slot just reused is not
// picked again.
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
    // Group 4 gives null instead of a slot, so a caller that may pass such a group has to check
    // the result.
    EXPECT_EQ(race::spawnSmokeParticle(*smoke, 4, 0, 0, 0, 2), nullptr);
}

// Positions carry 32768 to the unit. A trail 100 units long gives 100 / 30 = 3 steps, each of
// 3276800 / 3 = 1092266, so the puffs lie at x 3276800, 2184534 and 1092268.
TEST_F(SmokeTest, ATrailLaysThreePuffsTowardItsLastOneOnlyOnceItIsThirtyUnitsAway) {
    race::spawnSmokeTrail(*smoke, 0, 0, 0, 0);
    race::SmokeParticle* last = group(0).lastPuff;
    ASSERT_NE(last, nullptr);
    race::spawnSmokeTrail(*smoke, 0, 29 * 32768, 0, 0);
    EXPECT_EQ(group(0).lastPuff, last) << "nearer than 30 units: nothing";
    // Slot 48 is the next one a puff would take, so its life of 0 shows that none was laid.
    EXPECT_EQ(group(0).puffs[48].life, 0);

    // The last puff becomes the newest one at the given place, slot 48, and not slot 46, which is
    // laid last but lies furthest back. The next distance is measured from there; measuring from
    // slot 46 would cover the same stretch twice.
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

// The random fields are overwritten so that the results are exact. Frame 3 plus a step of 2 makes
// 5, which wraps round four cells to 1; the size goes from 20 to 27 and z rises by 10 units.
TEST_F(SmokeTest, APuffRisesGrowsAndTurnsItsCellEachStep) {
    race::SmokeParticle& p = *race::spawnSmokeParticle(*smoke, 1, 0, 0, 0, 2);
    p.frame = 3;
    p.frameStep = 2;
    p.size = 20;
    p.growth = 7;
    race::updateSmokeParticles(*smoke);
    EXPECT_EQ(p.frame, 1);
    EXPECT_EQ(p.z, 10 * 32768);
    EXPECT_EQ(p.size, 27);
    EXPECT_EQ(p.life, 1);
    // This step takes the life from 1 to 0 and still lifts the puff to 20 units. The step after it
    // finds the slot free and must leave z alone.
    race::updateSmokeParticles(*smoke);
    race::updateSmokeParticles(*smoke);
    EXPECT_EQ(p.life, 0);
    EXPECT_EQ(p.z, 20 * 32768) << "a free slot does not age";
}

// 160 angles of 2.25 degrees make one full turn. The corner is at about 31 degrees in the 400 x
// 240 layout and about 59 degrees in the 240 x 400 one, so code that assumed a wide screen would
// fail the second.
TEST(StreakLayoutTest, EveryEdgePointLiesOnItsRing) {
    // The side of a ring gives way to its top or bottom at the ring's
    // corner, atan(H / W), in either layout.
    for (const auto& [w, h] : {std::pair{400, 240}, std::pair{240, 400}}) {
        auto streaks = std::make_unique<race::SpeedStreaks>();
        race::layoutSpeedStreaks(*streaks, w, h);
        for (int32_t ring = 0; ring < race::kStreakRings; ++ring) {
            const int32_t rx = streaks->radiusX[static_cast<size_t>(ring)];
            const int32_t ry = streaks->radiusY[static_cast<size_t>(ring)];
            for (int32_t k = 0; k < 160; ++k) {
                const float a = static_cast<float>(k) * 0.0392699f;  // 2.25 degrees
                int16_t x = 0;
                int16_t y = 0;
                race::streakEdgePoint(*streaks, w, h, ring, a, x, y);
                const int32_t dx = std::abs(x - w / 2);
                const int32_t dy = std::abs(y - h / 2);
                // A point must match one radius exactly, while the other axis may pass its radius
                // by one pixel, which leaves room for rounding at the corners.
                EXPECT_TRUE((dx == rx && dy <= ry + 1) || (dy == ry && dx <= rx + 1))
                    << w << "x" << h << " ring " << ring << " angle " << a << " at " << x << "," << y;
            }
        }
    }
}

class StreakTest : public race_testing::SessionFixture {
protected:
    // The car pointer is taken only after loadRace, which supplies the track and its player index.
    // Loading another race in a test would call for fetching it again.
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_EQ(loadRace(), 0);
        base::uiRandom().seed = 77;
        player = &car(race().track->playerIndex);
        player->topSpeed = 320;  // 270 km/h; the streaks start above 189 (model speed 224)
    }
    // Counts the slots themselves, so that the activeStreaks counter is checked against the states
    // it stands for.
    int32_t raysUnderWay() {
        int32_t n = 0;
        for (const int32_t s : race().streaks.state) {
            n += s != race::kStreakFree ? 1 : 0;
        }
        return n;
    }
    sim::Car* player = nullptr;
};

// The boost works on whole km/h, at 27/32 of the model speed. 225 gives 189, which is not above
// the limit; 226 gives 190, so the boost is 40 * (190 - 189) / (270 - 189) = 40 / 81; 320 gives
// 270 and the full 40.
TEST_F(StreakTest, RaysAndTheBoostGrowWithTheSpeedAboveSeventyPercent) {
    const struct {
        int32_t modelSpeed;
        int32_t rays;
        float boost;
    } cases[] = {{225, 0, 0.0f}, {226, 5, 40.0f / 81.0f}, {320, 10, 40.0f}};
    for (const auto& k : cases) {
        race::layoutSpeedStreaks(race().streaks, 400, 240);
        player->modelSpeed = k.modelSpeed;
        race::spawnSpeedStreaks(race());
        EXPECT_EQ(race().streaks.activeStreaks, k.rays) << k.modelSpeed;
        EXPECT_EQ(raysUnderWay(), k.rays) << k.modelSpeed;
        EXPECT_FLOAT_EQ(race().fovBoost, k.boost) << k.modelSpeed;
        for (const int32_t s : race().streaks.state) {
            // Right after one spawning call, a ray under way may hold only a state from -1 to 5.
            EXPECT_TRUE(s == race::kStreakFree || (s >= -1 && s <= 5)) << s;
        }
    }
}

// The speed stays at 320, so it is the phase that stops new rays. The same call also moves the
// rays under way along, and therefore has to go on being made after the finish: 16 calls free them
// all, while the boost is 0 from the first.
TEST_F(StreakTest, AfterTheRaceNoRayStartsButThoseUnderWayFinish) {
    player->modelSpeed = 320;
    race::spawnSpeedStreaks(race());
    ASSERT_EQ(race().streaks.activeStreaks, 10);
    setRacePhase(race(), race::kPhaseFinished);
    for (int k = 0; k < 16; ++k) {
        race::spawnSpeedStreaks(race());
        EXPECT_EQ(race().fovBoost, 0.0f);
    }
    EXPECT_EQ(race().streaks.activeStreaks, 0);
    EXPECT_EQ(raysUnderWay(), 0);
}

}  // namespace
