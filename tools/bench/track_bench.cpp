// The track queries of one race tick: eight cars on demo track 8 (two
// branches) each find their segment with the walk and the junction switch,
// and the road zones of their four corners; the camera holds a point over
// the road. Beside it, the anchor: the same cars found by a search of the
// whole route without a hint, which the walk exists to avoid. The counters
// give the anchor's time per tick and how many times faster the walk is.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/program.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/track_generator.h"
#include "platform/headless.h"
#include "sim/car.h"
#include "sim/track_path.h"
#include "sim/track_queries.h"

namespace {

using sim::SimVec3;

constexpr int kTrack = 8;
constexpr int kCars = 8;
constexpr int kTicks = 2048;          // a lap and more at the speed below
constexpr double kStepPerTick = 280;  // about 240 km/h
constexpr double kCornerAlong = 200;  // the corners of a car 400 long and 180 wide
constexpr double kCornerAcross = 90;

SimVec3 toSim(const packbuild::TrackPoint& p) {
    return {p.x, p.y, p.z};
}

class TrackBench {
public:
    TrackBench() {
        const auto folder = std::filesystem::temp_directory_path() / "ostravel-track-bench";
        std::filesystem::create_directories(folder);
        const packbuild::Bytes bytes = packbuild::demoCollisions();
        std::ofstream(folder / "collisions.bar", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        platform::headless::setProgramFolder(folder.string());
        core::initModulePaths();
        const packbuild::DemoTrack& track = packbuild::demoTrack(kTrack);
        const SimVec3 start = toSim(packbuild::startPlace(track).point);
        ok = sim::loadTrackPath(path, kTrack, kCars, 0, &start) == sim::kTrackOk;
        // Where each car is on each tick, and its corners, from the generator.
        for (int t = 0; t < kTicks; ++t) {
            for (int c = 0; c < kCars; ++c) {
                const double d = t * kStepPerTick + c * 1500.0, lateral = (c % 3 - 1) * 400.0;
                Place p;
                p.centre = toSim(packbuild::placeOnTrack(track, d, lateral).point);
                for (int k = 0; k < 4; ++k) {
                    p.corners[static_cast<size_t>(k)] =
                        toSim(packbuild::placeOnTrack(track, d + (k < 2 ? kCornerAlong : -kCornerAlong),
                                                      lateral + (k % 2 == 0 ? -kCornerAcross : kCornerAcross))
                                  .point);
                }
                places.push_back(p);
            }
        }
        for (int c = 0; c < kCars; ++c) {
            cars.push_back(std::make_unique<sim::Car>(sim::RaceView{&path, nullptr, 0}));
            sim::Car& car = *cars.back();
            car.currentSegment = sim::findSegmentAt(path, places[static_cast<size_t>(c)].centre, -1);
            car.previousSegment = sim::segmentBehind(path.route, car.currentSegment, 1);
            car.nextSegment = sim::segmentAhead(path.route, car.currentSegment, 1);
        }
    }

    // One tick of the queries for every car.
    void tick() {
        const sim::TrackRoute& route = path.route;
        for (int c = 0; c < kCars; ++c) {
            const Place& p = places[static_cast<size_t>(at * kCars + c)];
            sim::Car& car = *cars[static_cast<size_t>(c)];
            int32_t segment = car.currentSegment;
            sim::trackSegmentOfCar(car, route, p.centre, segment, true);
            for (const SimVec3& corner : p.corners) {
                int32_t s = car.currentSegment;
                sim::trackSegmentOfCar(car, route, corner, s, false);
                benchmark::DoNotOptimize(sim::trackZoneOfPoint(corner.x, corner.z, route.segments[s],
                                                               route.segments[sim::segmentBehind(route, s, 1)]));
            }
        }
        SimVec3 camera = places[static_cast<size_t>(at * kCars)].centre;
        camera.x += 900;
        benchmark::DoNotOptimize(sim::edgeDistanceNearCar(*cars[0], camera, route));
        at = (at + 1) % kTicks;
    }

    // The anchor: every car found by a search of the whole route.
    void scanTick() {
        for (int c = 0; c < kCars; ++c) {
            benchmark::DoNotOptimize(sim::findSegmentAt(path, places[static_cast<size_t>(at * kCars + c)].centre, -1));
        }
        at = (at + 1) % kTicks;
    }

    struct Place {
        SimVec3 centre;
        std::array<SimVec3, 4> corners;
    };

    bool ok = false;
    sim::TrackPath path;
    std::vector<Place> places;
    std::vector<std::unique_ptr<sim::Car>> cars;
    int at = 0;
};

template <typename Work>
double secondsPerTick(Work work) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = Clock::now();
        for (int t = 0; t < kTicks; ++t) {
            work();
        }
        runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count() / kTicks);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_TrackQueriesPerTick(benchmark::State& state) {
    TrackBench bench;
    if (!bench.ok) {
        state.SkipWithError("demo track 8 does not load");
        return;
    }
    for (auto _ : state) {
        bench.tick();
    }
    // The two, timed the same way in this run, for the ratio.
    const double scan = secondsPerTick([&] { bench.scanTick(); });
    const double walk = secondsPerTick([&] { bench.tick(); });
    state.counters["scan_us_per_tick"] = scan * 1e6;
    state.counters["times_faster"] = scan / walk;
    state.SetItemsProcessed(state.iterations() * kCars);  // items = cars
}
BENCHMARK(BM_TrackQueriesPerTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
