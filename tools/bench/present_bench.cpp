// Frame presentation: the quarter turn and the doubling of the back buffer,
// per frame, as presentFrame runs them after every tick, beside a plain copy
// of the window frame's bytes; its own main prints each against the copy.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/run_times.h"
#include "core/display.h"
#include "core/frame_doubling.h"

namespace {

void makeFrame() {
    core::createScreenBuffers();
    std::mt19937 random(1);
    for (uint16_t& p : core::display().backBuffer) {
        p = static_cast<uint16_t>(random());
    }
}

// Each benchmark runs nine times; the closing comparison takes the fastest.
void repeated(benchmark::internal::Benchmark* b) {
    bench::minimumOfRepetitions(b->MinTime(0.05));
}

// Bytes a frame writes: a window frame (800 by 480 RGB565) or a game screen.
constexpr int64_t kWindowFrameBytes = int64_t{4} * core::kFramePixels * 2;
constexpr int64_t kScreenBytes = int64_t{core::kFramePixels} * 2;

void countFrame(benchmark::State& state, int64_t bytes = kWindowFrameBytes) {
    state.SetItemsProcessed(state.iterations());  // items = frames
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Frames presented by step(form, display) in the form of the doubling
// state.range(0) names (0 plain, 1 eight pixels a step, 2 AVX2, 3 AVX-512;
// -1 the widest this processor runs), skipped where the processor lacks it.
template <typename Step>
void framesIn(benchmark::State& state, Step step) {
    const auto form = state.range(0) < 0 ? core::widestDoublingForm() : static_cast<core::DoublingForm>(state.range(0));
    if (!core::doublingFormRuns(form)) {
        state.SkipWithError("not on this processor");
        return;
    }
    makeFrame();
    core::Display& d = core::display();
    for (auto _ : state) {
        step(form, d);
        benchmark::ClobberMemory();
    }
    countFrame(state);
}

// Upright display, landscape layout: turned and doubled into 480 by 800 in
// one pass, as presentFrame does; BM_TurnAndDoubleIn in each form.
void turnAndDouble(core::DoublingForm form, core::Display& d) {
    core::turnAndDouble565In(form, true, d.uprightFrame.data(), d.backBuffer.data(), 400, 240);
}
void BM_TurnAndDouble(benchmark::State& state) {
    framesIn(state, turnAndDouble);
}
BENCHMARK(BM_TurnAndDouble)->Arg(-1)->Unit(benchmark::kMicrosecond)->Apply(repeated);
void BM_TurnAndDoubleIn(benchmark::State& state) {
    framesIn(state, turnAndDouble);
}
BENCHMARK(BM_TurnAndDoubleIn)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// The two passes apart: the turned frame made, then doubled.
void BM_TurnThenDouble(benchmark::State& state) {
    framesIn(state, [](core::DoublingForm form, core::Display& d) {
        core::rotateFrame90();
        core::upscale2x565In(form, d.uprightFrame.data(), d.turnedFrame.data(), 240, 400);
    });
}
BENCHMARK(BM_TurnThenDouble)->Arg(-1)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// Display on its side, landscape layout: double alone into 800 by 480;
// BM_DoubleOnlyIn in each form.
void doubleOnly(core::DoublingForm form, core::Display& d) {
    core::upscale2x565In(form, d.landscapeFrame.data(), d.backBuffer.data(), 400, 240);
}
void BM_DoubleOnly(benchmark::State& state) {
    framesIn(state, doubleOnly);
}
BENCHMARK(BM_DoubleOnly)->Arg(-1)->Unit(benchmark::kMicrosecond)->Apply(repeated);
void BM_DoubleOnlyIn(benchmark::State& state) {
    framesIn(state, doubleOnly);
}
BENCHMARK(BM_DoubleOnlyIn)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->Apply(repeated);

void BM_TurnOnly(benchmark::State& state) {
    makeFrame();
    for (auto _ : state) {
        core::rotateFrame90();
        benchmark::ClobberMemory();
    }
    countFrame(state, kScreenBytes);
}
BENCHMARK(BM_TurnOnly)->Unit(benchmark::kMicrosecond)->Apply(repeated);

void BM_TurnBackOnly(benchmark::State& state) {
    makeFrame();
    core::Display& d = core::display();
    d.gameWidth = 240;
    d.gameHeight = 400;
    for (auto _ : state) {
        core::rotateFrame270();
        benchmark::ClobberMemory();
    }
    d.gameWidth = core::kLandscapeWidth;
    d.gameHeight = core::kLandscapeHeight;
    countFrame(state, kScreenBytes);
}
BENCHMARK(BM_TurnBackOnly)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// Display on its side, portrait layout: turned back and doubled into 800 by
// 480 in one pass.
void BM_PortraitTurnAndDouble(benchmark::State& state) {
    makeFrame();
    core::Display& d = core::display();
    d.gameWidth = 240;
    d.gameHeight = 400;
    const core::DoublingForm form = core::widestDoublingForm();
    for (auto _ : state) {
        core::turnAndDouble565In(form, false, d.landscapeFrame.data(), d.backBuffer.data(), 240, 400);
        benchmark::ClobberMemory();
    }
    d.gameWidth = core::kLandscapeWidth;
    d.gameHeight = core::kLandscapeHeight;
    countFrame(state);
}
BENCHMARK(BM_PortraitTurnAndDouble)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// presentFrame whole, upright display, landscape layout, one pixel of the
// back buffer changed each frame: the last, so that the comparison with the
// frame the window shows reads all of it first. The headless window keeps a
// copy of each frame it is given: one more copy of the window frame's bytes
// than the game's own presentation costs.
void BM_PresentFrame(benchmark::State& state) {
    makeFrame();
    core::Display& d = core::display();
    d.displayOrientation = core::kDisplayUpright;
    for (auto _ : state) {
        ++d.backBuffer.back();
        core::presentFrame();
        benchmark::ClobberMemory();
    }
    countFrame(state);
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// The anchor: memcpy of one window frame (800 by 480 RGB565, 768,000 bytes)
// between two buffers of that size.
void BM_CopyWindowFrame(benchmark::State& state) {
    std::vector<uint16_t> from(kWindowFrameBytes / 2), to(kWindowFrameBytes / 2);
    std::mt19937 random(1);
    for (uint16_t& p : from) {
        p = static_cast<uint16_t>(random());
    }
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    countFrame(state);
}
BENCHMARK(BM_CopyWindowFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    double copy = 0;
    if (times.find("BM_CopyWindowFrame", copy)) {
        std::printf("\nper frame (the fastest of nine runs), against a memcpy of the window frame's bytes (%.1f us):\n",
                    copy);
        for (const char* name : {"BM_TurnAndDouble", "BM_TurnThenDouble", "BM_DoubleOnly", "BM_PortraitTurnAndDouble",
                                 "BM_PresentFrame"}) {
            double us = 0;
            if (times.find(name, us)) {
                std::printf("  %-26s %7.1f us  %5.2f x the copy\n", name, us, us / copy);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
