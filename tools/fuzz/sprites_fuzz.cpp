// The decompressed data of "sprites.bar" over the rest of the demo data
// set: every sprite needed and loaded as the game loads them, then each
// entry read on its own. What loads must hold together; what does not must
// leave nothing in use and draw nothing; every frame, module and text of
// what loads is drawn, and a clipped draw never crosses its rectangle.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "content/canvas2d.h"
#include "content/pack_stream.h"
#include "content/sprite.h"
#include "content/sprite_font.h"
#include "core/game_app.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/load_checks.h"

namespace {

using content::kSpriteCount;
using content::Sprite;

// The clip rectangle of the draws, right and bottom exclusive: small, so
// that a large image costs the fuzzer little of its pace.
constexpr int32_t kClipX0 = 168;
constexpr int32_t kClipY0 = 96;
constexpr int32_t kClipX1 = 232;
constexpr int32_t kClipY1 = 144;
// bounded: enough frames, records and modules to reach every path of the
// draw calls, whatever the sprite holds.
constexpr int32_t kMaxFramesDrawn = 24;
constexpr int32_t kMaxRecordsDrawn = 8;
constexpr int32_t kMaxModulesDrawn = 32;

constexpr uint32_t kDrawFlags[] = {
    0,
    content::kSpriteMirrorX,
    content::kSpriteMirrorY | content::kSpriteTurnClockwise,
    content::kSpriteTurnAnticlockwise | content::kSpriteKeyChoice,
    content::kSpriteMirrorX | content::kSpriteMirrorY | (12u << content::kSpriteAlphaShift),
    content::kSpriteKeyChoice | (31u << content::kSpriteAlphaShift),
    content::kSpriteTurnClockwise | content::kSpriteTurnAnticlockwise,
};
// Across every edge and corner of the clip rectangle, and far outside it.
constexpr std::array<int32_t, 2> kPlaces[] = {{kClipX0 - 5, kClipY0 - 4}, {200, 120},  {kClipX1 - 3, kClipY1 - 2},
                                              {kClipX0 + 9, kClipY1 - 1}, {-300, 130}, {kClipX1 - 1, 70000}};

// Texts with every escape of the sprite fonts, one cut short at its end.
constexpr const char* kTexts[] = {"Ag 09?\x02\x05z\\1yes\\0\n\tline two\r\x02", "wrap these words at a narrow width\\"};

// What a loaded sprite promises its draw calls.
void checkLoaded(const Sprite& s) {
    FUZZ_CHECK(s.loaded == 1 && s.moduleCount > 0 && s.images != nullptr && s.moduleSize != nullptr);
    FUZZ_CHECK(s.paletteSize >= 1 && s.paletteSize <= 256);
    FUZZ_CHECK(s.currentPalette == (s.paletteCount > 0 ? s.palettes[0] : nullptr));
    for (int32_t f = 0; f < s.frameCount; ++f) {
        FUZZ_CHECK(s.frameFirst[f] + s.frameModuleCounts[f] <= s.frameModuleTotal);
    }
    for (int32_t a = 0; a < s.animationCount; ++a) {
        FUZZ_CHECK(s.animationFirst[a] + s.animationFrameCounts[a] <= s.animationFrameTotal);
    }
    for (int32_t m = 0; m < s.moduleCount; ++m) {
        const content::SpriteImage& image = s.images[m];
        if (image.pixels == nullptr) {
            continue;
        }
        const int32_t texels = image.width * image.height;
        FUZZ_CHECK(image.width == s.moduleSize[2 * m] && image.height == s.moduleSize[2 * m + 1]);
        FUZZ_CHECK(image.pixels == s.modulePixels[m] && s.moduleDataSize[m] >= texels);
        FUZZ_CHECK(std::all_of(image.pixels, image.pixels + texels, [&](uint8_t p) { return p < s.paletteSize; }));
    }
}

// Every draw call of the sprite: each frame's records and each module cut
// to the sprite's clip, which nothing may cross, then drawn plainly (the
// canvas clip bounding the images) and its texts.
void drawEverything(core::GameApp& app, Sprite& s) {
    s.spriteClipX0 = kClipX0;
    s.spriteClipY0 = kClipY0;
    s.spriteClipX1 = kClipX1;
    s.spriteClipY1 = kClipY1;
    size_t turn = 0;
    const auto place = [&turn] { return kPlaces[turn % std::size(kPlaces)]; };
    const auto flags = [&turn] { return kDrawFlags[turn % std::size(kDrawFlags)]; };
    fuzz::fillBackBuffer();
    for (int32_t f = 0; f < std::min(s.frameCount, kMaxFramesDrawn); ++f) {
        for (int32_t j = 0; j < std::min<int32_t>(s.frameModuleCounts[f], kMaxRecordsDrawn); ++j, ++turn) {
            content::drawSpriteFrame(s, f, j, place()[0], place()[1], flags() | content::kSpriteClipped);
        }
    }
    for (int32_t m = 0; m < std::min(s.moduleCount, kMaxModulesDrawn); ++m, ++turn) {
        content::drawSpriteModuleClipped(s, m, place()[0], place()[1], flags());
    }
    FUZZ_CHECK(fuzz::backBufferUntouchedOutside(kClipX0, kClipY0, kClipX1, kClipY1));

    content::setClipRect2D(app.spriteSet.canvas, kClipX0, kClipY0, kClipX1 - kClipX0, kClipY1 - kClipY0);
    for (int32_t f = 0; f < std::min(s.frameCount, kMaxFramesDrawn); f += 3) {
        for (int32_t j = 0; j < std::min<int32_t>(s.frameModuleCounts[f], kMaxRecordsDrawn); ++j, ++turn) {
            content::drawSpriteFrame(s, f, j, place()[0], place()[1], flags());
        }
    }
    for (int32_t m = 0; m < std::min(s.moduleCount, kMaxModulesDrawn); ++m, ++turn) {
        content::drawSpriteModule(s, m, place()[0], place()[1], 3 + m % 9, 7, flags());
    }
    for (const char* text : kTexts) {
        int32_t w = -1;
        int32_t h = -1;
        content::measureSpriteText(s, text, &w, &h, 0, 1000);
        content::drawSpriteText(s, text, 200, 140, content::kAnchorCentreX | content::kAnchorBottom, 1000);
        std::array<int16_t, 9> table{};
        content::wrapSpriteText(s, text, table, 60);
        FUZZ_CHECK(table[0] >= 0);
        content::drawSpriteWrappedText(s, text, table, 230, 100, content::kAnchorRight | content::kAnchorCentreY);
    }
    content::setClipRect2D(app.spriteSet.canvas, 0, 0, app.spriteSet.canvas.width, app.spriteSet.canvas.height);
}

// A sprite that did not load draws nothing, whatever it was given.
void checkDrawsNothing(Sprite& s) {
    FUZZ_CHECK(s.loaded == 0);
    fuzz::fillBackBuffer();
    for (int32_t f = 0; f < std::min(s.frameCount, kMaxFramesDrawn); ++f) {
        for (int32_t j = 0; j < kMaxRecordsDrawn; ++j) {
            content::drawSpriteFrame(s, f, j, 100, 100, 0);
            content::drawSpriteFrame(s, f, j, 100, 100, content::kSpriteClipped);
        }
    }
    for (int32_t m = 0; m < kMaxModulesDrawn; ++m) {
        content::drawSpriteModule(s, m, 100, 100, 50, 50, 0);
        content::drawSpriteModuleClipped(s, m, 100, 100, 0);
    }
    FUZZ_CHECK(fuzz::backBufferUntouched());
}

// Each entry read on its own as the loader reads it: true when it loads
// and stays inside its entry.
std::array<bool, kSpriteCount> readEachEntry(core::GameApp& app, const content::PackOffsetTable& index) {
    std::array<bool, kSpriteCount> loads{};
    content::PackStream* ps = content::openPack(content::kSpritesFile);
    FUZZ_CHECK(ps != nullptr);
    for (int32_t i = 0; i < kSpriteCount; ++i) {
        auto sprite = std::make_unique<Sprite>();
        content::initSprite(*sprite, &app.spriteSet.canvas, app.spriteSet.spriteBlitState.get());
        const int32_t result = content::seekPack(*ps, index.offset[i]) == content::kPackOk
                                   ? content::loadSprite(*sprite, *ps, i)
                                   : content::kSpriteBadModules;
        FUZZ_CHECK(result <= content::kSpriteOk && result >= content::kSpriteFramesNest);
        loads[i] = result == content::kSpriteOk && ps->position <= index.offset[i + 1];
        if (loads[i]) {
            checkLoaded(*sprite);
            drawEverything(app, *sprite);
        } else if (result != content::kSpriteOk) {
            checkDrawsNothing(*sprite);
        }
        content::freeSprite(*sprite);
        // A read that failed spends the stream; the loader opens it afresh.
        if (!loads[i]) {
            content::closePack(ps);
            ps = content::openPack(content::kSpritesFile);
            FUZZ_CHECK(ps != nullptr);
        }
    }
    content::closePack(ps);
    return loads;
}

// The table after a load that ended with `result`: what the loader kept is
// whole and is exactly what the need bytes and the entries allow.
void checkTable(const core::GameApp& app, int32_t result, const std::array<bool, kSpriteCount>& loads) {
    const std::array<bool, kSpriteCount> kept =
        fuzz::entriesKept(app.spriteSet.spriteNeeded, loads, result == content::kSpritesOk);
    for (int32_t i = 0; i < kSpriteCount; ++i) {
        const Sprite* held = app.spriteSet.sprites->sprites[i];
        FUZZ_CHECK((held != nullptr) == kept[i]);
        FUZZ_CHECK(content::loadedSprite(app.spriteSet, i) == held);
        if (held != nullptr) {
            checkLoaded(*held);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::placeDemoDataSet(content::kSpritesFile);
    fuzz::writePackFile(content::kSpritesFile, data, size);
    fuzz::AppScope scope(fuzz::Screen::kCanvas);
    core::GameApp& app = scope.app();

    app.spriteSet.spriteNeeded.fill(1);
    const int32_t result = content::loadSpriteBanks(app.spriteSet);
    auto index = std::make_unique<content::PackOffsetTable>();
    if (!fuzz::readEntryIndex(content::kSpritesFile, kSpriteCount, *index)) {
        FUZZ_CHECK(result == content::kSpritesBadPack);
        FUZZ_CHECK(!app.spriteSet.sprites ||
                   std::all_of(app.spriteSet.sprites->sprites.begin(), app.spriteSet.sprites->sprites.end(),
                               [](const Sprite* s) { return s == nullptr; }));
        return 0;
    }
    const std::array<bool, kSpriteCount> loads = readEachEntry(app, *index);
    const bool all = std::all_of(loads.begin(), loads.end(), [](bool l) { return l; });
    FUZZ_CHECK(result == (all ? content::kSpritesOk : content::kSpritesBadSprite));
    checkTable(app, result, loads);

    // Every other sprite no longer needed: those go, the rest stay as they
    // were, and a sprite that failed is tried again and fails again.
    std::array<const Sprite*, kSpriteCount> before{};
    std::copy(app.spriteSet.sprites->sprites.begin(), app.spriteSet.sprites->sprites.end(), before.begin());
    for (int32_t i = 0; i < kSpriteCount; i += 2) {
        app.spriteSet.spriteNeeded[i] = 0;
    }
    const int32_t again = content::loadSpriteBanks(app.spriteSet);
    FUZZ_CHECK(again == (fuzz::oddEntriesLoad(loads) ? content::kSpritesOk : content::kSpritesBadSprite));
    checkTable(app, again, loads);
    for (int32_t i = 1; i < kSpriteCount; i += 2) {
        FUZZ_CHECK(before[i] == nullptr || app.spriteSet.sprites->sprites[i] == before[i]);
    }
    return 0;
}
