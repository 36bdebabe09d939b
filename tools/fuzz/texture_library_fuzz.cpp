// The decompressed data of "textureslib.bar": its index read as the boot
// reads it, then every entry wanted and loaded in passes as a scene load
// runs them (paletted, luminance, luminance with alpha, empty). A refused
// entry leaves its slot on the placeholder and closes the pass; what loads
// must match the renderer's texture objects, and is drawn, each palette in
// turn, textured and then as the models draw an untextured batch after it.
// Unloading gives every texture name and chunk back.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/game_app.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/load_checks.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "render/texture_pool.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/texture_asset.h"
#include "scene/texture_library.h"

namespace {

using scene::TextureAsset;
using scene::TextureLibrary;

constexpr const char* kArchive = "textureslib.bar";
constexpr uint32_t kEmptyFormat = 512;
// bounded: a large index is visited this far, and a pass that a damaged
// entry closes is opened again this often, so that a run stays short.
constexpr int32_t kMaxEntries = 96;
constexpr int32_t kMaxPasses = 6;
constexpr int32_t kMaxDrawn = 24;

// What an index that was read promises the look-ups.
void checkIndex(const TextureLibrary& lib) {
    FUZZ_CHECK(lib.count > 0 && lib.slots != nullptr && lib.placeholder != nullptr && lib.stream == nullptr);
    for (int32_t i = 0; i < lib.count; ++i) {
        FUZZ_CHECK(lib.offsets[i] <= lib.offsets[i + 1]);
        FUZZ_CHECK(i == 0 || lib.ids[i - 1] < lib.ids[i]);
        FUZZ_CHECK(lib.findTextureIndex(lib.ids[i]) == i && lib.slots[i] == nullptr && lib.flags[i] == 0);
    }
}

// A decoded asset holds together with the texture objects it was uploaded to.
void checkAsset(const TextureAsset& a, int32_t id, std::array<bool, render::kTextureSlots>& named) {
    FUZZ_CHECK(a.id == id);
    if (a.rawFormat == kEmptyFormat) {
        FUZZ_CHECK(a.names == nullptr && a.pixels == nullptr);
        return;
    }
    const render::RenderContext& c = *render::renderContext();
    FUZZ_CHECK(a.names != nullptr && a.paletteCount >= 1);
    const bool paletted = a.paletteEntries > 0;
    FUZZ_CHECK(paletted ? a.paletteEntries <= 256 && a.palettes != nullptr : a.paletteCount == 1);
    for (int32_t k = 0; k < a.paletteCount; ++k) {
        const uint32_t name = a.names[k];
        FUZZ_CHECK(name > 0 && name < render::kTextureSlots && !named[name]);
        named[name] = true;
        const render::TextureObject& t = c.textures[name];
        FUZZ_CHECK(t.inUse == 1 && t.width == a.width && t.height == a.height);
        FUZZ_CHECK(!paletted || (t.indices != nullptr && t.paletteEntries == static_cast<uint32_t>(a.paletteEntries)));
    }
}

// One quad of the texture through the renderer, its coordinates running
// twice across it.
void drawQuad(int32_t place) {
    static constexpr int32_t kPositions[] = {-20 << 15, -20 << 15, 0, 20 << 15,  -20 << 15, 0,
                                             20 << 15,  20 << 15,  0, -20 << 15, 20 << 15,  0};
    static constexpr int32_t kCoordinates[] = {0, 0, 65536, 0, 65536, 65536, 0, 65536};
    static constexpr uint16_t kIndices[] = {0, 1, 2, 0, 2, 3};
    scene::Engine3D& engine = *scene::engine3D();
    math::Mat4Q15 m = math::kIdentityQ15;
    m[3] = (place % 8 - 4) * (40 << 15);
    m[7] = (place / 8 % 3 - 1) * (40 << 15);
    m[11] = -300 << 15;
    engine.currentStack->pushStackMatrix(m);
    engine.currentStack->applyStackTop();
    render::RenderContext& c = *render::renderContext();
    render::drawCallPreamble(c, kPositions, 0, kCoordinates, 0);
    render::drawIndexedTriangles(c, 6, kIndices);
    engine.currentStack->popStackMatrix();
}

// Every loaded texture drawn in one frame with each of its palettes, and
// after each, a quad with texturing off, as a model's untextured batch
// follows a textured one.
void drawTextures(TextureLibrary& lib) {
    scene::Engine3D& engine = *scene::engine3D();
    render::RenderContext& c = *render::renderContext();
    engine.beginFrame3D();
    int32_t drawn = 0;
    for (int32_t i = 0; i < std::min(lib.count, kMaxEntries) && drawn < kMaxDrawn; ++i) {
        if (lib.slots[i] == nullptr || lib.slots[i] == lib.placeholder) {
            continue;
        }
        TextureAsset& a = *lib.slots[i];
        for (int32_t k = 0; k < std::min(a.paletteCount, 4); ++k, ++drawn) {
            a.selectedPalette = k;
            engine.bindModelTexture(0, a);
            drawQuad(drawn);
            c.texture2DEnabled = 0;
            drawQuad(drawn + 1);
        }
        a.selectedPalette = a.paletteCount;  // none: binds no texture
        engine.bindModelTexture(0, a);
        drawQuad(drawn);
        a.selectedPalette = 0;
    }
    engine.endFrame3D();
}

// Wanted entries from `first` on, in one pass; the entry a damaged one
// stopped the pass at, the end, or -1 when the archive does not reach the
// first entry.
int32_t loadingPass(TextureLibrary& lib, int32_t first, int32_t end) {
    if (lib.openTextureStream() != scene::kTextureOk) {
        FUZZ_CHECK(lib.stream == nullptr);
        return -1;
    }
    for (int32_t i = first; i < end; ++i) {
        const int32_t result = lib.loadTextureEntry(i);
        FUZZ_CHECK(result == scene::kTextureOk || result == scene::kTextureBadEntry);
        if (result == scene::kTextureBadEntry) {
            FUZZ_CHECK(lib.stream == nullptr && lib.slots[i] == lib.placeholder);
            FUZZ_CHECK(lib.loadTextureEntry(i + 1 < lib.count ? i + 1 : i) == scene::kTextureNoPass);
            return i;
        }
        FUZZ_CHECK(lib.slots[i] != nullptr);
    }
    lib.closeTextureStream();
    return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::writePackFile(kArchive, data, size);
    fuzz::AppScope scope(fuzz::Screen::kWith);
    TextureLibrary& lib = *scene::textureLibrary();
    const int32_t namesBefore = fuzz::textureNamesInUse();

    const int32_t indexed = lib.loadTextureIndex();
    FUZZ_CHECK(indexed == scene::kTextureOk || indexed == scene::kTextureBadIndex);
    if (indexed != scene::kTextureOk) {
        FUZZ_CHECK(lib.count == 0 && lib.slots == nullptr && lib.findTexture(0) == nullptr);
        FUZZ_CHECK(lib.openTextureStream() == scene::kTextureNoArchive);
        return 0;
    }
    checkIndex(lib);

    // Everything wanted (an id twice, and ids the index lacks, change
    // nothing), loaded pass after pass past each damaged entry.
    const int32_t end = std::min(lib.count, kMaxEntries);
    for (int32_t i = 0; i < end; ++i) {
        lib.markTextureWanted(lib.ids[i]);
        lib.markTextureWanted(lib.ids[i]);
        lib.markTextureWanted(lib.ids[i] + 1);
    }
    lib.markTextureWanted(-1);
    lib.markTextureWanted(70000);
    int32_t from = 0;
    for (int32_t pass = 0; pass < kMaxPasses && from < end; ++pass) {
        const int32_t stop = loadingPass(lib, from, end);
        if (stop < 0) {
            break;
        }
        from = stop + 1;
    }
    std::array<bool, render::kTextureSlots> named{};
    for (int32_t i = 0; i < end; ++i) {
        if (lib.slots[i] != nullptr && lib.slots[i] != lib.placeholder) {
            checkAsset(*lib.slots[i], lib.ids[i], named);
        }
    }
    drawTextures(lib);

    // A second pass keeps what is loaded; then every other texture is no
    // longer wanted and goes, and at last all of them, with their names.
    std::array<TextureAsset*, kMaxEntries> kept{};
    std::copy(lib.slots, lib.slots + end, kept.begin());
    loadingPass(lib, 0, end);
    for (int32_t i = 0; i < end; ++i) {
        FUZZ_CHECK(kept[i] == lib.placeholder || kept[i] == nullptr || lib.slots[i] == kept[i]);
    }
    for (int32_t i = 0; i < end; i += 2) {
        lib.flags[i] = 0;
    }
    const int32_t reached = loadingPass(lib, 0, end);
    for (int32_t i = 0; i < reached; i += 2) {
        FUZZ_CHECK(lib.slots[i] == lib.placeholder);
    }
    lib.unloadTextures(INT32_MIN, INT32_MAX);
    for (int32_t i = 0; i < lib.count; ++i) {
        FUZZ_CHECK(lib.flags[i] == 0 && (lib.slots[i] == nullptr || lib.slots[i] == lib.placeholder));
    }
    FUZZ_CHECK(fuzz::textureNamesInUse() == namesBefore && fuzz::texturePoolEmpty());
    return 0;
}
