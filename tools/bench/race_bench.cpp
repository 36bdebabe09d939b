// One race tick of eight computer-driven cars on demo track 8 (two
// branches): every car driven, the contact records rolled over, the 28
// pairs tested, the cars against the track's boxes and props, and every
// car's step after the move, with the standings. Beside it, the anchor: the
// 66.7 ms of a frame at 15 ticks a second, which the whole game shares;
// the counters give a tick's share of it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "support/race_field.h"

namespace {

constexpr int kTrack = 8;
constexpr int kWarmUpTicks = 200;  // past the countdown and up to speed
constexpr int kTimedTicks = 2000;
constexpr double kFrameSeconds = 1.0 / 15.0;

class RaceBench {
public:
    RaceBench() { restart(); }

    bool ok() const { return ok_; }

    void tick() {
        field_.tick();
        if (field_.allFinished()) {
            restart();
        }
    }

private:
    void restart() {
        testing_support::FieldOptions options;
        options.track = kTrack;
        ok_ = field_.start(options) == 0;
        for (int t = 0; t < kWarmUpTicks && ok_; ++t) {
            field_.tick();
        }
    }

    testing_support::RaceField field_;
    bool ok_ = false;
};

double secondsPerTick(RaceBench& bench) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = Clock::now();
        for (int t = 0; t < kTimedTicks; ++t) {
            bench.tick();
        }
        runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count() / kTimedTicks);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_RaceTickOfEightCars(benchmark::State& state) {
    RaceBench bench;
    if (!bench.ok()) {
        state.SkipWithError("demo track 8 does not start a race");
        return;
    }
    for (auto _ : state) {
        bench.tick();
    }
    const double perTick = secondsPerTick(bench);
    state.counters["us_per_tick"] = perTick * 1e6;
    state.counters["frame_ms"] = kFrameSeconds * 1e3;
    state.counters["share_of_frame"] = perTick / kFrameSeconds;
    state.SetItemsProcessed(state.iterations() * 8);  // items = cars
}
BENCHMARK(BM_RaceTickOfEightCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
