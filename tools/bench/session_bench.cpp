// The race session on demo track 8 (two branches, the most road) with
// seven opponents, over the demo data set: the race load's step that makes
// the session (script, path, cars, scene, props, car models), and one race
// update as the race state runs it, beside the 66.7 ms of a frame at 15
// ticks a second, timed while the whole field races (the player's car
// with the throttle held). Nothing draws the race yet; the update is the
// whole of what a race frame costs so far.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/random.h"
#include "bench/demo_game.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/program.h"
#include "core/race_load.h"
#include "core/text_manager.h"
#include "packbuild/data_set.h"
#include "platform/headless.h"
#include "race/race_session.h"
#include "race/race_update.h"
#include "scene/object_library.h"

namespace {

constexpr int32_t kTrack = 8;
constexpr double kFrameSeconds = 1.0 / 15.0;

class SessionBench {
public:
    SessionBench() {
        app = bench::startDemoGame("ostravel-session-bench");
        ok = app != nullptr;
        if (ok) {
            app->raceSetup.fixedGridSlots = 1;
            ok = ok && load() == core::kRaceLoadOk;
        }
    }
    ~SessionBench() { core::endGameApp(); }

    // The session afresh, as the race load's step makes it.
    int32_t load() {
        app->raceSession.reset();
        scene::objectLibrary()->unloadObjects();
        core::RaceSetup& setup = app->raceSetup;
        setup.raceTrack = kTrack;
        setup.opponentCount = 7;
        setup.raceLaps = 3;
        setup.raceMode = 0;
        base::raceRandom().seed = 1;
        int32_t step = 2;
        return core::loadRaceStep(*app, &step, core::kRaceLoadFixedSteps, false);
    }

    // One race update with the throttle held, as the race state runs it.
    void update() {
        core::pressAccelerateKeys(app->keyState);
        race::updateRaceSession(*app->raceSession);
    }
    // Once an opponent has finished, the field thins out: a new race.
    bool racing() const {
        const race::RaceSession& session = *app->raceSession;
        for (int32_t i = 1; i < session.carCount; ++i) {
            if (session.carList[static_cast<size_t>(i)]->finished != 0) {
                return false;
            }
        }
        return session.view.phase == race::kPhaseRacing;
    }

    core::GameApp* app = nullptr;
    bool ok = false;
};

void BM_LoadRaceSession(benchmark::State& state) {
    SessionBench bench;
    if (!bench.ok) {
        state.SkipWithError("the demo race of track 8 does not load");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.load());
    }
}
BENCHMARK(BM_LoadRaceSession)->Unit(benchmark::kMillisecond);

void BM_RaceUpdate(benchmark::State& state) {
    SessionBench bench;
    if (!bench.ok) {
        state.SkipWithError("the demo race of track 8 does not load");
        return;
    }
    const auto warmUp = [&] {
        for (int t = 0; t < 300; ++t) {
            bench.update();  // past the countdown and up to speed
        }
    };
    warmUp();
    int32_t races = 1;
    for (auto _ : state) {
        bench.update();
        if (!bench.racing()) {
            state.PauseTiming();
            bench.load();
            warmUp();
            ++races;
            state.ResumeTiming();
        }
    }
    state.counters["races"] = races;
    state.counters["frame_ms"] = kFrameSeconds * 1e3;
}
BENCHMARK(BM_RaceUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
