// "textureslib2.bar" as it lies in the program folder, over the rest of the
// demo data set: its index (not compressed) read as the boot reads it,
// every texture loaded for the demo banks that want them, each one checked
// against the renderer's texture object it was uploaded to, the banks drawn
// from them inside a clip window nothing may cross, and everything given
// back to the renderer once the banks go.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "content/texture_library2.h"
#include "core/game_app.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/load_checks.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "render/texture_pool.h"

namespace {

using content::SpriteTexture;
using content::TextureLibrary2;

// The clip window of the draws, right and bottom exclusive: small, so that
// a large texture costs the fuzzer little of its pace.
constexpr int32_t kClipX0 = 168;
constexpr int32_t kClipY0 = 96;
constexpr int32_t kClipX1 = 232;
constexpr int32_t kClipY1 = 144;
constexpr int32_t kMaxFramesDrawn = 6;

// A library whose index was refused holds nothing.
void checkEmpty(const TextureLibrary2& lib) {
    FUZZ_CHECK(lib.count == 0 && lib.textures == nullptr && lib.offsets == nullptr && lib.ids == nullptr);
    FUZZ_CHECK(lib.wanted == nullptr && lib.sizeBits == nullptr && lib.defaultTexture == nullptr);
    FUZZ_CHECK(lib.file == nullptr);
}

// After the first pass: a texture not wanted is the default record; one
// wanted is either not reached (the pass stops at a damaged one), a record
// without names (one carrying no pixels, or a damaged one), or uploaded to
// a texture object of its own size. A pass that succeeds left every wanted
// texture whole; one that fails left one without its pixels.
void checkTextures(const TextureLibrary2& lib, int32_t passResult) {
    const render::RenderContext& c = *render::renderContext();
    std::array<bool, render::kTextureSlots> named{};
    bool allWhole = true;
    bool anyWithout = false;
    for (int32_t i = 0; i < content::kTextureSet2Textures; ++i) {
        const SpriteTexture* t = lib.textures[i];
        if ((lib.wanted[i] & 3) != 1) {
            // A pass that a damaged texture stopped leaves the rest as they were.
            FUZZ_CHECK(t == lib.defaultTexture || (t == nullptr && passResult != content::kTextures2Ok));
            continue;
        }
        if (t == nullptr || t->nameCount == 0) {
            FUZZ_CHECK(t != lib.defaultTexture && (t == nullptr || t->names == nullptr));
            allWhole = allWhole && t != nullptr && content::isPixellessTextureCode(t->formatCode);
            anyWithout = true;
            continue;
        }
        FUZZ_CHECK(t->nameCount == 1 && t->names != nullptr && t->id == lib.ids[i]);
        const uint32_t name = t->names[0];
        FUZZ_CHECK(name > 0 && name < render::kTextureSlots && !named[name]);
        named[name] = true;
        const render::TextureObject& object = c.textures[name];
        FUZZ_CHECK(object.inUse == 1 && object.pixels16 != nullptr);
        FUZZ_CHECK(object.width == static_cast<uint32_t>(t->width) &&
                   object.height == static_cast<uint32_t>(t->height));
        FUZZ_CHECK(static_cast<uint64_t>(t->dataSize) >= uint64_t{object.width} * object.height * 4);
    }
    FUZZ_CHECK(passResult == content::kTextures2Ok ? allWhole : anyWithout);
}

// A look-up by id finds an entry of that id, or nothing.
void checkLookUps(const TextureLibrary2& lib) {
    for (int32_t id = -1; id <= content::kTextureSet2Textures + 2; ++id) {
        const int32_t k = content::findTexture2(lib, id);
        FUZZ_CHECK(k >= -1 && k < lib.count && (k < 0 || lib.ids[k] == id));
        FUZZ_CHECK(content::texture2ById(lib, id) == (k < 0 ? nullptr : lib.textures[k]));
    }
}

// The demo banks drawn from the textures: the blitter reads only what the
// texture objects hold, and only inside the clip window.
void drawBanks(core::GameApp& app) {
    content::setClipRect2D(app.spriteSet.canvas, kClipX0, kClipY0, kClipX1 - kClipX0, kClipY1 - kClipY0);
    fuzz::fillBackBuffer();
    for (int32_t i = 0; i < content::kSpriteBankCount; ++i) {
        const content::SpriteBank* bank = content::loadedBank(app.spriteSet, i);
        FUZZ_CHECK(bank != nullptr);
        for (int32_t f = 0; f < std::min(bank->frameCount, kMaxFramesDrawn); ++f) {
            content::drawBankFrame(*bank, f, kClipX0 - 7 + 11 * f, kClipY0 - 5 + 9 * f, static_cast<uint32_t>(f));
        }
        for (int32_t m = 0; m < std::min(bank->moduleCount, kMaxFramesDrawn); ++m) {
            content::drawBankModule(*bank, m, kClipX1 - 4 * m, kClipY1 - 3 * m, 0, 0, static_cast<uint32_t>(m));
        }
    }
    FUZZ_CHECK(fuzz::backBufferUntouchedOutside(kClipX0, kClipY0, kClipX1, kClipY1));
    content::setClipRect2D(app.spriteSet.canvas, 0, 0, app.spriteSet.canvas.width, app.spriteSet.canvas.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::placeDemoDataSet(content::kTextureSet2File);
    fuzz::writeProgramFile(content::kTextureSet2File, data, size);
    fuzz::AppScope scope(fuzz::Screen::kWith);
    core::GameApp& app = scope.app();
    TextureLibrary2& lib = *content::textureLibrary2();
    const int32_t namesBefore = fuzz::textureNamesInUse();

    const int32_t indexed = content::loadTextureLibrary2(lib, content::kTextureSet2File);
    FUZZ_CHECK(indexed == content::kTextures2Ok || indexed == content::kTextures2BadIndex);
    if (indexed != content::kTextures2Ok) {
        checkEmpty(lib);
        FUZZ_CHECK(content::loadAllTextures2(lib) == content::kTexture2NotOpen);
        FUZZ_CHECK(fuzz::textureNamesInUse() == namesBefore);
        return 0;
    }
    FUZZ_CHECK(lib.count > content::kTextureSet2SizeEntry && lib.file == nullptr);
    FUZZ_CHECK(lib.textures != nullptr && lib.defaultTexture != nullptr && lib.sizeBits != nullptr);

    // The textures the banks want, ids 1 to 44, loaded in one pass; a
    // second pass keeps what the first loaded and goes on past a damaged one.
    for (int32_t id = 1; id <= content::kSpriteBankCount; ++id) {
        content::setTexture2Wanted(lib, id, true);
    }
    checkTextures(lib, content::loadAllTextures2(lib));
    checkLookUps(lib);
    std::array<const SpriteTexture*, content::kTextureSet2Textures> first{};
    std::copy(lib.textures, lib.textures + first.size(), first.begin());
    content::loadAllTextures2(lib);
    for (size_t i = 0; i < first.size(); ++i) {
        FUZZ_CHECK(first[i] == nullptr || lib.textures[i] == first[i]);
    }

    // The demo banks, drawn from them.
    app.spriteSet.spriteBankNeeded.fill(1);
    FUZZ_CHECK(content::loadSprites2Banks(app.spriteSet) == content::kBanksOk);
    drawBanks(app);

    // Every bank gone: every texture goes back to the default record, and
    // every name and chunk back to the renderer.
    app.spriteSet.spriteBankNeeded.fill(0);
    FUZZ_CHECK(content::loadSprites2Banks(app.spriteSet) == content::kBanksOk);
    for (int32_t i = 0; i < content::kTextureSet2Textures; ++i) {
        FUZZ_CHECK((lib.wanted[i] & 1) == 0);
    }
    checkTextures(lib, content::kTextures2Ok);
    FUZZ_CHECK(fuzz::textureNamesInUse() == namesBefore && fuzz::texturePoolEmpty());

    // Read again over a library in use: the old one is released first.
    app.spriteSet.spriteBankNeeded.fill(1);
    FUZZ_CHECK(content::loadSprites2Banks(app.spriteSet) == content::kBanksOk);
    FUZZ_CHECK(content::loadTextureLibrary2(lib, content::kTextureSet2File) == content::kTextures2Ok);
    FUZZ_CHECK(fuzz::textureNamesInUse() == namesBefore && fuzz::texturePoolEmpty());
    return 0;
}
