// Frame presentation: the quarter turn and the doubling of the back buffer,
// per frame, as presentFrame runs them after every tick.

#include <benchmark/benchmark.h>

#include <random>

#include "core/display.h"

namespace {

void makeFrame() {
    core::createScreenBuffers();
    std::mt19937 random(1);
    for (uint16_t& p : core::display().backBuffer) {
        p = static_cast<uint16_t>(random());
    }
}

void countFrame(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());  // items = frames
    state.SetBytesProcessed(state.iterations() * int64_t{core::kFramePixels} * 2);
}

// Upright display, landscape layout: turn, then double into 480 by 800.
void BM_TurnAndDouble(benchmark::State& state) {
    makeFrame();
    core::Display& d = core::display();
    for (auto _ : state) {
        core::rotateFrame90();
        core::upscale2x565(d.uprightFrame.data(), d.turnedFrame.data(), 240, 400);
        benchmark::ClobberMemory();
    }
    countFrame(state);
}
BENCHMARK(BM_TurnAndDouble);

// Display on its side, landscape layout: double alone into 800 by 480.
void BM_DoubleOnly(benchmark::State& state) {
    makeFrame();
    core::Display& d = core::display();
    for (auto _ : state) {
        core::upscale2x565(d.landscapeFrame.data(), d.backBuffer.data(), 400, 240);
        benchmark::ClobberMemory();
    }
    countFrame(state);
}
BENCHMARK(BM_DoubleOnly);

void BM_TurnOnly(benchmark::State& state) {
    makeFrame();
    for (auto _ : state) {
        core::rotateFrame90();
        benchmark::ClobberMemory();
    }
    countFrame(state);
}
BENCHMARK(BM_TurnOnly);

// Display on its side, portrait layout: turn back, then double into 800 by 480.
void BM_PortraitTurnAndDouble(benchmark::State& state) {
    makeFrame();
    core::Display& d = core::display();
    d.gameWidth = 240;
    d.gameHeight = 400;
    for (auto _ : state) {
        core::rotateFrame270();
        core::upscale2x565(d.landscapeFrame.data(), d.turnedFrame.data(), 400, 240);
        benchmark::ClobberMemory();
    }
    d.gameWidth = core::kLandscapeWidth;
    d.gameHeight = core::kLandscapeHeight;
    countFrame(state);
}
BENCHMARK(BM_PortraitTurnAndDouble);

}  // namespace
