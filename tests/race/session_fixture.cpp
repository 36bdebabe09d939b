/*
 * Builds a playable race for tests: a choice of track, car and rules goes into the shared race
 * set-up and the random seed, one load step turns them into a session, and update calls then
 * advance it. The two free functions rewrite a whole pack file with only track 1 changed, so they
 * have to run before the load.
 */
#include "race/session_fixture.h"

#include "base/random.h"
#include "core/game_app.h"
#include "core/race_load.h"
#include "packbuild/demo_race_scripts.h"
#include "packbuild/demo_scenes.h"
#include "race/race_update.h"
#include "scene/object_library.h"
#include "sim/race_step.h"

namespace race_testing {

void writeScriptOfTrack1(testing_support::TempFolder& folder, const packbuild::ScriptBlockImage& script) {
    // Entry 0 is an empty block, so the entry index equals the track number and track 1 lands at
    // index 1 of nine.
    std::vector<packbuild::Bytes> entries = {packbuild::writeScriptBlock({})};
    for (int t = 1; t <= 8; ++t) {
        entries.push_back(packbuild::writeScriptBlock(t == 1 ? script : packbuild::demoRaceScript(t)));
    }
    testing_support::writeBytes(folder.file("scripts.bar"), packbuild::writeScriptPack(entries));
}

void writeSceneOfTrack1(testing_support::TempFolder& folder, const packbuild::SceneEntryData& scene) {
    std::vector<packbuild::Bytes> entries = {packbuild::writeSceneEntry({})};
    for (int t = 1; t <= 8; ++t) {
        entries.push_back(packbuild::writeSceneEntry(t == 1 ? scene : packbuild::demoScene(t)));
    }
    testing_support::writeBytes(folder.file("sceneslib.bar"), packbuild::writeScenes(entries));
}

void SessionFixture::SetUp() {
    DemoAppFixture::SetUp();
    app().raceSetup.fixedGridSlots = 1;  // as the boot loading state leaves it
}

void SessionFixture::setUp(const RaceChoice& choice) {
    core::RaceSetup& setup = app().raceSetup;
    setup.raceTrack = choice.track;
    setup.raceCar[0] = static_cast<uint8_t>(choice.car);
    setup.opponentCount = choice.opponents;
    setup.raceLaps = choice.laps;
    setup.raceMode = choice.mode;
    base::raceRandom().seed = choice.seed;
}

int32_t SessionFixture::loadRace(const RaceChoice& choice) {
    setUp(choice);
    int32_t step = 2;
    return core::loadRaceStep(app(), &step, core::kRaceLoadFixedSteps, false);
}

void SessionFixture::unloadRace() {
    // race() dereferences the session pointer, so the unload has to come before the reset.
    race::unloadRaceSession(race());
    app().raceSession.reset();
    scene::objectLibrary()->unloadObjects();
}

void SessionFixture::update(int n) {
    for (int i = 0; i < n; ++i) {
        race::updateRaceSession(race());
    }
}

void SessionFixture::runCountdown() {
    // The first wait, then one full step length for each count up to the last.
    update(sim::kCountdownFirstTicks + sim::kCountdownLastStep * sim::kCountdownStepTicks);
}

void SessionFixture::tapAt(int32_t x, int32_t y) {
    app().tap.tapX = x;
    app().tap.tapY = y;
    app().tap.tapCountdown = 2;
}

}  // namespace race_testing
