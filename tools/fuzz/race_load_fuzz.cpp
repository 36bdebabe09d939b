// The whole race load over the demo data set with one file of track 1 in
// the input's hands: the first byte chooses which (even: the scene entry
// of "sceneslib.bar", odd: the race script of "scripts.bar"), the rest is
// its content. A race of seven opponents is loaded by the race load's step
// that makes the session, raced for 100 updates (the countdown and the
// first ticks) and unloaded. The load answers one of its named failures or
// makes a race whose cars, props, grid and checkpoints stay inside their
// tables, and the race keeps every car on a segment of the route and the
// standings a ranking of the cars.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/random.h"
#include "core/game_app.h"
#include "core/race_load.h"
#include "core/text_manager.h"
#include "fuzz/fuzz_support.h"
#include "packbuild/scene_writer.h"
#include "packbuild/script_block_writer.h"
#include "race/race_session.h"
#include "race/race_update.h"
#include "sim/car.h"
#include "sim/track_path.h"
#include "sim/track_props.h"

namespace {

constexpr int32_t kUpdates = 100;

bool inRange(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v < hi;
}

// The input as the file it stands for, track 1's entry among empty ones.
void placeInput(const uint8_t* data, size_t size) {
    const bool script = size > 0 && (data[0] & 1) != 0;
    const packbuild::Bytes entry = size > 0 ? packbuild::Bytes(data + 1, data + size) : packbuild::Bytes{};
    fuzz::placeDemoDataSet(script ? "scripts.bar" : "sceneslib.bar");
    const packbuild::Bytes pack =
        script ? packbuild::writeScriptPack({{}, entry}) : packbuild::writeScenes({{}, entry});
    fuzz::writeProgramFile(script ? "scripts.bar" : "sceneslib.bar", pack.data(), pack.size());
}

void checkCars(const race::RaceSession& s) {
    const sim::TrackRoute& route = s.track->route;
    for (int32_t i = 0; i < s.carCount; ++i) {
        const sim::Car* car = s.carList[static_cast<size_t>(i)];
        FUZZ_CHECK(car != nullptr);
        FUZZ_CHECK(inRange(car->currentSegment, 0, route.segmentCount));
        FUZZ_CHECK(inRange(car->previousSegment, 0, route.segmentCount));
    }
}

void checkLoaded(const race::RaceSession& s) {
    FUZZ_CHECK(s.track != nullptr && s.carCount == 8 && s.view.carCount == 8);
    checkCars(s);
    const sim::TrackPath& path = *s.track;
    FUZZ_CHECK(path.propCount == s.scene.propCount && path.propCount <= sim::TrackPath::kPropLimit);
    for (int32_t p = 0; p < path.propCount; ++p) {
        const sim::TrackProp& prop = *path.props[static_cast<size_t>(p)];
        FUZZ_CHECK(inRange(prop.placement, 0, s.scene.sceneObjectCount));
        FUZZ_CHECK(prop.box.axisA.y == 0 && prop.box.axisB.y == 0);
        FUZZ_CHECK(prop.box.halfA >= 1 && prop.box.halfB >= 1);
    }
    FUZZ_CHECK(inRange(s.startGridCount, 0, race::kGridSlots + 1));
    FUZZ_CHECK(inRange(s.checkpoints.count, 1, race::kMaxCheckpoints + 1));
    for (int32_t c = 0; c < s.checkpoints.count; ++c) {
        FUZZ_CHECK(inRange(s.checkpoints.segment[static_cast<size_t>(c)], 0, std::max(path.route.segmentCount, 1)));
    }
    FUZZ_CHECK(inRange(s.statistics.branchMarkerCount, 0, race::kMaxBranchMarkers + 1));
    for (const auto& model : s.carModels) {
        FUZZ_CHECK(model != nullptr);
    }
    FUZZ_CHECK(s.particleField != nullptr && s.smoke != nullptr && s.scene.skyObject != nullptr);
}

void checkStandings(const race::RaceSession& s) {
    std::array<bool, race::kMaxCars> seen{};
    for (int32_t k = 0; k < s.carCount; ++k) {
        const int32_t i = s.standingsOrder[static_cast<size_t>(k)];
        FUZZ_CHECK(inRange(i, 0, s.carCount) && !seen[static_cast<size_t>(i)]);
        seen[static_cast<size_t>(i)] = true;
        FUZZ_CHECK(s.carList[static_cast<size_t>(i)]->racePosition == k + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    placeInput(data, size);
    fuzz::AppScope scope;
    core::GameApp& app = scope.app();
    app.textManager.reset(new core::TextManager());
    FUZZ_CHECK(core::loadBootResources(app) == 0);
    app.states.clearStates();
    core::RaceSetup& setup = app.raceSetup;
    setup.raceTrack = 1;
    setup.opponentCount = 7;
    setup.raceLaps = 1;
    setup.fixedGridSlots = 1;
    setup.raceMode = size > 1 ? data[1] % 4 : 0;
    base::raceRandom().seed = 1;

    int32_t step = 2;
    const int32_t result = core::loadRaceStep(app, &step, core::kRaceLoadFixedSteps, false);
    FUZZ_CHECK(result == core::kRaceLoadOk || result == core::kRaceLoadNoMemory || result == core::kRaceLoadScript ||
               result == core::kRaceLoadScene);
    FUZZ_CHECK(app.raceSession != nullptr);
    race::RaceSession& session = *app.raceSession;
    if (result == core::kRaceLoadOk) {
        checkLoaded(session);
        for (int32_t u = 0; u < kUpdates; ++u) {
            race::updateRaceSession(session);
            checkCars(session);
        }
        checkStandings(session);
    }
    race::unloadRaceSession(session);
    FUZZ_CHECK(session.track == nullptr && session.carList[0] == nullptr && session.scene.sceneObjects == nullptr);
    app.raceSession.reset();
    return 0;
}
