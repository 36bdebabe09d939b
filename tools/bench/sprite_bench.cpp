// The indexed-image blitters: a full-screen's worth of 64 by 64 sprite
// pixels per iteration, unblended in each transform and blended.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "content/canvas2d.h"
#include "content/sprite_blit.h"
#include "core/display.h"

namespace {

constexpr int kSide = 64;

// The canvas, image and state hold pointers to each other and to the back buffer, so a Scene must
// stay where it was built: a copy would still draw from the original's members.
struct Scene {
    Scene() {
        // The buffers must exist before the canvas takes the back buffer's address.
        core::createScreenBuffers();
        core::Display& d = core::display();
        canvas.pixels = d.backBuffer.data();
        canvas.width = d.gameWidth;
        canvas.height = d.gameHeight;
        canvas.clipX1 = canvas.clipW = d.gameWidth;
        canvas.clipY1 = canvas.clipH = d.gameHeight;
        // The fixed seed gives the same pixels and colours on each run, so timings stay
        // comparable.
        std::mt19937 random(1);
        for (uint8_t& p : pixels) {
            p = static_cast<uint8_t>(random() % 16);  // about one in sixteen transparent
        }
        for (int i = 0; i < 256; ++i) {
            palette[i] = static_cast<uint16_t>(random());
        }
        image.pixels = pixels.data();
        image.palette = palette;
        image.width = kSide;
        image.height = kSide;
        image.hasTransparent = 1;
        state.canvas = &canvas;
        state.destPixels = canvas.pixels;
        state.destPitchBytes = 2 * canvas.width;
    }

    // 6 by 3 copies cover the 400 by 240 screen, the last ones cut.
    void fill(content::SpriteBlitRoutine blit, uint32_t flags) {
        // y takes 0, 64, 128 and 192, and x seven values from 0 to 384: 28 blits. The last column
        // has 16 of its 64 pixels on screen, the last row 48 lines.
        for (int y = 0; y < 240; y += kSide) {
            for (int x = 0; x < 400; x += kSide) {
                blit(state, image, 0, 0, kSide, kSide, x, y, flags);
            }
        }
    }

    content::Canvas2D canvas;
    content::SpriteBlitState state;
    content::SpriteImage image;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kSide * kSide);
    uint16_t palette[256] = {};
};

void BM_IndexedBlit(benchmark::State& state) {
    Scene scene;
    const auto flags = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        scene.fill(content::blitImageIndexed, flags);
        // Makes the compiler treat the drawn pixels as read, so it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    // 96000 per pass, transparent pixels included and cut-off ones left out.
    state.SetItemsProcessed(state.iterations() * 400 * 240);  // items = screen pixels
}
BENCHMARK(BM_IndexedBlit)->Arg(0)->Arg(content::kSpriteMirrorX)->Arg(content::kSpriteTurnClockwise);

void BM_AlphaBlit(benchmark::State& state) {
    Scene scene;
    scene.state.alphaLevel = 16;
    for (auto _ : state) {
        scene.fill(content::blitImageAlpha, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 400 * 240);
}
BENCHMARK(BM_AlphaBlit);

}  // namespace
