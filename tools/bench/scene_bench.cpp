// The race scene of demo track 8 (two branches, the most road): the whole
// scene load as the race load's step runs it, models read afresh from the
// object library each time, beside the 66 ms a frame lasts at 15 a second;
// and the racing-line guide's search once a frame, from the curve found
// the frame before, for a point that goes round the lap, beside the search
// without a hint that the hint exists to avoid.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/program.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/demo_objects.h"
#include "packbuild/demo_scenes.h"
#include "packbuild/track_generator.h"
#include "platform/headless.h"
#include "race/race_scene.h"
#include "scene/object_library.h"
#include "sim/track_path.h"

namespace {

constexpr int kTrack = 8;
constexpr double kStepPerFrame = 280;  // about 240 km/h

void writeFile(const std::filesystem::path& path, const packbuild::Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SceneBench {
public:
    SceneBench() {
        const auto folder = std::filesystem::temp_directory_path() / "ostravel-scene-bench";
        std::filesystem::create_directories(folder);
        writeFile(folder / "collisions.bar", packbuild::demoCollisions());
        writeFile(folder / "objectslib.bar", packbuild::writeObjectLibrary(packbuild::demoObjects()));
        writeFile(folder / "sceneslib.bar", packbuild::writeDemoScenes());
        platform::headless::setProgramFolder(folder.string());
        core::initModulePaths();
        const packbuild::DemoTrack& track = packbuild::demoTrack(kTrack);
        const packbuild::TrackPoint s = packbuild::startPlace(track).point;
        const sim::SimVec3 start = {s.x, s.y, s.z};
        ok = sim::loadTrackPath(path, kTrack, 8, 0, &start) == sim::kTrackOk && scene::createObjectLibrary() &&
             scene::objectLibrary()->loadObjectIndex() == scene::kObjectOk && load() == race::kSceneOk;
        for (double d = 0; d < track.mainLength; d += kStepPerFrame) {
            const packbuild::TrackPoint p = packbuild::placeOnTrack(track, d, 300).point;
            points.push_back({-p.x * 32768, p.z * 32768, p.y * 32768});
        }
    }
    ~SceneBench() { scene::releaseObjectLibrary(); }

    int32_t load() {
        scene::objectLibrary()->unloadObjects();
        race::SceneEntry entry;
        int32_t r = race::openSceneEntry(kTrack, entry);
        if (r == race::kSceneOk) {
            r = race::loadSceneObjects(raceScene, entry, path, kTrack, 0);
        }
        return r == race::kSceneOk ? race::loadSkyAndFlares(raceScene, race::kDefaultSkyModel) : r;
    }

    bool ok = false;
    sim::TrackPath path;
    race::RaceScene raceScene;
    std::vector<math::Vec3Q15> points;
};

void BM_LoadDemoScene(benchmark::State& state) {
    SceneBench bench;
    if (!bench.ok) {
        state.SkipWithError("the scene of demo track 8 does not load");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.load());
    }
    state.counters["objects"] = bench.raceScene.sceneObjectCount;
    state.counters["curves"] = bench.raceScene.racingLine.count;
}
BENCHMARK(BM_LoadDemoScene)->Unit(benchmark::kMillisecond);

void BM_GuideSearch(benchmark::State& state) {
    SceneBench bench;
    if (!bench.ok) {
        state.SkipWithError("the scene of demo track 8 does not load");
        return;
    }
    const bool hinted = state.range(0) != 0;
    size_t at = 0;
    int32_t hint = -1;
    int32_t misses = 0;
    for (auto _ : state) {
        hint = race::findRacingLineSegment(bench.raceScene.racingLine, bench.path.route, bench.points[at],
                                           hinted ? hint : -1);
        misses += hint < 0 ? 1 : 0;
        at = at + 1 == bench.points.size() ? 0 : at + 1;
    }
    state.counters["misses"] = misses;
}
BENCHMARK(BM_GuideSearch)->Arg(1)->Arg(0)->ArgName("hinted")->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
