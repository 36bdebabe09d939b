// Whole race frames: demo track 8 with seven opponents loaded as the
// loading state loads it (textures included), then per frame the race
// update, the race's drawing (scene, cars, effects, HUD) inside the 3D
// frame, and the presentation to the window, each timed on its own. The
// counters give each stage's share of the frame and the whole frame beside
// the 66.7 ms a handset tick had at 15 ticks a second.

#include <benchmark/benchmark.h>

#include <chrono>

#include "base/random.h"
#include "bench/demo_game.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/race_load.h"
#include "core/sprite_needs.h"
#include "core/text_manager.h"
#include "race/race_camera.h"
#include "race/race_draw.h"
#include "race/race_session.h"
#include "race/race_update.h"
#include "scene/engine3d.h"
#include "scene/object_library.h"
#include "scene/texture_library.h"

namespace {

constexpr int32_t kTrack = 8;
constexpr double kHandsetTickMs = 1000.0 / 15.0;

class RaceFrames {
public:
    RaceFrames() {
        app = bench::startDemoGame("ostravel-race-frame-bench");
        ok = app != nullptr;
        if (!ok) {
            return;
        }
        core::display().displayOrientation = 1;
        app->textManager->needFlags.fill(1);
        core::loadLanguagePack(*app->textManager);
        app->raceSetup.fixedGridSlots = 1;
        ok = load();
        // What the race state loads before it draws.
        core::needSprites(*app, {6, 10, 43}, true);
        core::loadSprites(*app);
        core::needBanks(*app, {3, 13, 17, 22, 24, 25, 42}, true);
        core::loadBanks(*app);
    }
    ~RaceFrames() { core::endGameApp(); }

    // Every step of the race load, textures included.
    bool load() {
        core::RaceSetup& setup = app->raceSetup;
        setup.raceTrack = kTrack;
        setup.raceCar[0] = 15;
        setup.opponentCount = 7;
        setup.raceLaps = 3;
        setup.raceMode = 0;
        base::raceRandom().seed = 1;
        const int32_t steps = core::kRaceLoadFixedSteps + scene::textureLibrary()->count;
        for (int32_t step = 0; step <= steps; ++step) {
            if (core::loadRaceStep(*app, &step, steps, false) < 0) {
                return false;
            }
        }
        if (app->raceSession == nullptr) {
            return false;
        }
        app->raceSession->controlsActive = true;  // as the race state sets it: the camera follows the car
        return true;
    }

    void update() {
        core::pressAccelerateKeys(app->keyState);
        race::updateRaceSession(*app->raceSession);
        race::smoothRaceView();
    }
    void draw() {
        scene::Engine3D& engine = *scene::engine3D();
        engine.beginFrame3D();
        race::drawRaceSession(*app->raceSession);
        engine.endFrame3D();
        ++app->frameCount;
    }
    bool racing() const { return app->raceSession->view.phase == race::kPhaseRacing; }

    core::GameApp* app = nullptr;
    bool ok = false;
};

using Clock = std::chrono::steady_clock;

double since(Clock::time_point& t) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

void BM_RaceFrame(benchmark::State& state) {
    RaceFrames frames;
    if (!frames.ok) {
        state.SkipWithError("the demo race of track 8 does not load");
        return;
    }
    for (int t = 0; t < 150; ++t) {
        frames.update();  // through the countdown and up to speed
        frames.draw();
    }
    double update = 0, draw = 0, present = 0;
    int64_t n = 0;
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        frames.update();
        update += since(t);
        frames.draw();
        draw += since(t);
        core::presentFrame();
        present += since(t);
        ++n;
        if (!frames.racing()) {
            state.PauseTiming();
            frames.load();
            state.ResumeTiming();
        }
    }
    const double whole = (update + draw + present) / static_cast<double>(n);
    state.counters["frame_ms"] = whole;
    state.counters["update_%"] = 100.0 * update / (update + draw + present);
    state.counters["draw_%"] = 100.0 * draw / (update + draw + present);
    state.counters["present_%"] = 100.0 * present / (update + draw + present);
    state.counters["of_66ms_%"] = 100.0 * whole / kHandsetTickMs;
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
