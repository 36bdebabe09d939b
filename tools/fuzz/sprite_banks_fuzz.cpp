// The decompressed data of "sprites2.bar" over the rest of the demo data
// set, whose "textureslib2.bar" the banks are cut from: every bank needed
// and loaded as the game loads them, then each entry read on its own. What
// loads must hold together and keep its texture wanted; what does not must
// leave nothing in use and draw nothing. Every frame, module and text of
// what loads is drawn inside a clip window that nothing may cross, and a
// frame's rectangle covers each of its modules.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "content/bank_text.h"
#include "content/blit_state.h"
#include "content/canvas2d.h"
#include "content/internal/frame_records.h"
#include "content/pack_stream.h"
#include "content/sprite_bank.h"
#include "content/texture_library2.h"
#include "core/game_app.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/load_checks.h"

namespace {

using content::kSpriteBankCount;
using content::SpriteBank;

// The clip window of every draw, right and bottom exclusive: small, so
// that a large module costs the fuzzer little of its pace.
constexpr int32_t kClipX0 = 168;
constexpr int32_t kClipY0 = 96;
constexpr int32_t kClipX1 = 232;
constexpr int32_t kClipY1 = 144;
// bounded: enough frames, records and modules to reach every path of the
// draw calls, whatever the bank holds.
constexpr int32_t kMaxFramesDrawn = 24;
constexpr int32_t kMaxRecordsDrawn = 8;
constexpr int32_t kMaxModulesDrawn = 32;
constexpr int32_t kBankHeaderBytes = 6;

constexpr uint32_t kDrawFlags[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x10};
// Across every edge and corner of the clip window, and far outside it.
constexpr std::array<int32_t, 2> kPlaces[] = {{kClipX0 - 5, kClipY0 - 4}, {200, 120},  {kClipX1 - 3, kClipY1 - 2},
                                              {kClipX0 + 9, kClipY1 - 1}, {-300, 130}, {kClipX1 - 1, 70000}};
constexpr uint32_t kTints[] = {content::kNoTint, 0x80FF4020};

// Texts with every escape of the bank fonts, the last cut short.
constexpr const char* kTexts[] = {"Ag 09?\\x12\\x.8 \x7F\xE9\n\tline\\ntwo\r\\x",
                                  "wrap these words\nat a narrow width\\"};

// What a loaded bank promises its draw calls.
void checkLoaded(const SpriteBank& b) {
    FUZZ_CHECK(b.loaded == 1 && b.moduleCount >= 1 && b.moduleWidth != nullptr && b.moduleU != nullptr);
    for (int32_t f = 0; f < b.frameCount; ++f) {
        FUZZ_CHECK(b.frameFirst[f] + b.frameModuleCounts[f] <= b.frameModuleTotal);
    }
    for (int32_t a = 0; a < b.animationCount; ++a) {
        FUZZ_CHECK(b.animationFirst[a] + b.animationFrameCounts[a] <= b.animationFrameTotal);
    }
}

// Every module of a record that names one lies inside its frame's rectangle.
void checkFrameRects(const SpriteBank& b) {
    for (int32_t f = 0; f < std::min(b.frameCount, kMaxFramesDrawn); ++f) {
        int32_t frame[4] = {};
        content::getBankFrameRect(b, frame, f, 0, 0);
        for (int32_t j = 0; j < b.frameModuleCounts[f]; ++j) {
            int32_t module[4] = {};
            const content::FrameModule r = content::frameModuleAt(b.frameModules, b.frameFirst[f] + j);
            const bool named = content::getBankFrameModuleRect(b, module, f, j);
            FUZZ_CHECK(named == (!r.nested() && r.module < b.moduleCount));
            // The frame rectangle reads byte 0 alone as the module.
            if (named && r.module == r.lowModule) {
                FUZZ_CHECK(frame[0] <= module[0] && frame[1] <= module[1]);
                FUZZ_CHECK(module[2] <= frame[2] && module[3] <= frame[3]);
            }
        }
    }
}

void drawTexts(SpriteBank& b) {
    for (const char* text : kTexts) {
        int32_t w = -1;
        int32_t h = -1;
        content::measureText(b, text, &w, &h, 0, 1000);
        content::measureText(b, text, nullptr, &h, 4, 2);
        content::drawText(b, text, 200, 150, content::kAnchorCentreX | content::kAnchorBottom, 0);
        content::drawTextRange(b, text, 230, 120, content::kAnchorRight | content::kAnchorCentreY, 2, 30, 1);
        content::drawCentredLines(b, text, 190, 110);
        std::array<int16_t, 9> table{};
        content::wrapText(b, text, table, 50);
        FUZZ_CHECK(table[0] >= 0);
        content::drawWrappedText(b, text, table, 170, 90, 0, 0);
        content::drawWrappedLine(b, text, 165, 130, 1, 20, 2);
    }
}

// Every draw call of the bank, tinted and plain, inside the clip window.
void drawEverything(core::GameApp& app, SpriteBank& b) {
    checkFrameRects(b);
    content::setClipRect2D(app.spriteSet.canvas, kClipX0, kClipY0, kClipX1 - kClipX0, kClipY1 - kClipY0);
    fuzz::fillBackBuffer();
    size_t turn = 0;
    const auto place = [&turn] { return kPlaces[turn % std::size(kPlaces)]; };
    const auto flags = [&turn] { return kDrawFlags[turn % std::size(kDrawFlags)]; };
    for (int32_t f = 0; f < std::min(b.frameCount, kMaxFramesDrawn); ++f, ++turn) {
        b.colour = kTints[f % std::size(kTints)];
        content::drawBankFrame(b, f, place()[0], place()[1], flags());
        for (int32_t j = 0; j < std::min<int32_t>(b.frameModuleCounts[f], kMaxRecordsDrawn); ++j) {
            content::drawBankFrameModule(b, f, j, place()[1], place()[0], flags());
        }
    }
    for (int32_t m = 0; m < std::min(b.moduleCount, kMaxModulesDrawn); ++m, ++turn) {
        b.colour = kTints[m % std::size(kTints)];
        content::drawBankModule(b, m, place()[0], place()[1], 0, 0, flags());
        content::drawBankFirstFrameModule(b, 0, m, place()[1], place()[0]);
    }
    drawTexts(b);
    FUZZ_CHECK(fuzz::backBufferUntouchedOutside(kClipX0, kClipY0, kClipX1, kClipY1));
    content::setClipRect2D(app.spriteSet.canvas, 0, 0, app.spriteSet.canvas.width, app.spriteSet.canvas.height);
}

// A bank that did not load draws nothing, has no rectangles and measures
// nothing.
void checkDrawsNothing(SpriteBank& b) {
    FUZZ_CHECK(b.loaded == 0);
    fuzz::fillBackBuffer();
    for (int32_t f = 0; f < std::min(b.frameCount, kMaxFramesDrawn); ++f) {
        content::drawBankFrame(b, f, 100, 100, 0);
        int32_t rect[4] = {};
        content::getBankFrameRect(b, rect, f, 0, 0);
        FUZZ_CHECK(rect[0] == 1000 && rect[1] == 1000 && rect[2] == 1000 && rect[3] == 1000);
        FUZZ_CHECK(!content::getBankFrameModuleRect(b, rect, f, 0));
    }
    for (int32_t m = 0; m < kMaxModulesDrawn; ++m) {
        content::drawBankModule(b, m, 100, 100, 0, 0, 0);
        content::drawBankFirstFrameModule(b, 0, m, 100, 100);
    }
    int32_t w = -1;
    int32_t h = -1;
    content::measureText(b, kTexts[0], &w, &h, 0, 1000);
    FUZZ_CHECK(w == 0 && h == 0);
    content::drawText(b, kTexts[0], 200, 120, 0, 0);
    FUZZ_CHECK(fuzz::backBufferUntouched());
}

// One entry as the loader reads it: the header words, then its sections.
int32_t readBank(SpriteBank& bank, content::PackStream& ps) {
    if (content::skipPack(ps, kBankHeaderBytes) != content::kPackOk) {
        return content::kBankBadModules;
    }
    int32_t result = content::loadBankModules(bank, ps);
    if (result == content::kBankReadOk) {
        result = content::loadBankFrames(bank, ps);
    }
    if (result == content::kBankReadOk) {
        result = content::loadBankAnimations(bank, ps);
    }
    return result;
}

// Each entry read on its own: true when it loads and stays inside its entry.
std::array<bool, kSpriteBankCount> readEachEntry(core::GameApp& app, const content::PackOffsetTable& index) {
    const content::TextureLibrary2& lib = *content::textureLibrary2();
    std::array<bool, kSpriteBankCount> loads{};
    content::PackStream* ps = content::openPack(content::kSpriteBanksFile);
    FUZZ_CHECK(ps != nullptr);
    for (int32_t i = 0; i < kSpriteBankCount; ++i) {
        auto bank = std::make_unique<SpriteBank>();
        bank->textureIndex = i;
        bank->textureWidth = 1 << (lib.sizeBits[i] & 15);
        bank->textureHeight = 1 << (lib.sizeBits[i] >> 4);
        const int32_t result = content::seekPack(*ps, index.offset[i]) == content::kPackOk ? readBank(*bank, *ps)
                                                                                           : content::kBankBadModules;
        FUZZ_CHECK(result <= content::kBankReadOk && result >= content::kBankBadAnimationFirsts);
        loads[i] = result == content::kBankReadOk && ps->position <= index.offset[i + 1];
        if (loads[i]) {
            bank->loaded = 1;
            checkLoaded(*bank);
            drawEverything(app, *bank);
        } else {
            checkDrawsNothing(*bank);
        }
        content::freeSpriteBank(*bank);
        // A read that failed spends the stream; the loader opens it afresh.
        if (!loads[i]) {
            content::closePack(ps);
            ps = content::openPack(content::kSpriteBanksFile);
            FUZZ_CHECK(ps != nullptr);
        }
    }
    content::closePack(ps);
    return loads;
}

// The table after a load that ended with `result`: what the loader kept is
// whole, is exactly what the need bytes and the entries allow, and the
// textures of the banks kept, and of no others, are wanted.
void checkTable(const core::GameApp& app, int32_t result, const std::array<bool, kSpriteBankCount>& loads) {
    const content::TextureLibrary2& lib = *content::textureLibrary2();
    const std::array<bool, kSpriteBankCount> kept =
        fuzz::entriesKept(app.spriteSet.spriteBankNeeded, loads, result == content::kBanksOk);
    for (int32_t i = 0; i < kSpriteBankCount; ++i) {
        const SpriteBank* held = app.spriteSet.spriteBanks->banks[i];
        FUZZ_CHECK((held != nullptr) == kept[i]);
        FUZZ_CHECK(content::loadedBank(app.spriteSet, i) == held);
        if (held != nullptr) {
            checkLoaded(*held);
        }
        const int32_t texture = content::findTexture2(lib, i + 1);
        FUZZ_CHECK(texture >= 0 && (lib.wanted[texture] & 1) == (held != nullptr ? 1 : 0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::placeDemoDataSet(content::kSpriteBanksFile);
    fuzz::writePackFile(content::kSpriteBanksFile, data, size);
    fuzz::AppScope scope(fuzz::Screen::kWith);
    core::GameApp& app = scope.app();
    content::TextureLibrary2& lib = *content::textureLibrary2();
    FUZZ_CHECK(content::loadTextureLibrary2(lib, content::kTextureSet2File) == content::kTextures2Ok);

    app.spriteSet.spriteBankNeeded.fill(1);
    const int32_t result = content::loadSprites2Banks(app.spriteSet);
    auto index = std::make_unique<content::PackOffsetTable>();
    if (!fuzz::readEntryIndex(content::kSpriteBanksFile, kSpriteBankCount, *index)) {
        FUZZ_CHECK(result == content::kBanksBadPack);
        FUZZ_CHECK(!app.spriteSet.spriteBanks ||
                   std::all_of(app.spriteSet.spriteBanks->banks.begin(), app.spriteSet.spriteBanks->banks.end(),
                               [](const SpriteBank* b) { return b == nullptr; }));
        return 0;
    }
    const std::array<bool, kSpriteBankCount> loads = readEachEntry(app, *index);
    const bool all = std::all_of(loads.begin(), loads.end(), [](bool l) { return l; });
    FUZZ_CHECK(result == (all ? content::kBanksOk : content::kBanksBadBank));
    checkTable(app, result, loads);

    // Every other bank no longer needed: those go with their textures, the
    // rest stay as they were, and a bank that failed is tried again and
    // fails again.
    std::array<const SpriteBank*, kSpriteBankCount> before{};
    std::copy(app.spriteSet.spriteBanks->banks.begin(), app.spriteSet.spriteBanks->banks.end(), before.begin());
    for (int32_t i = 0; i < kSpriteBankCount; i += 2) {
        app.spriteSet.spriteBankNeeded[i] = 0;
    }
    const int32_t again = content::loadSprites2Banks(app.spriteSet);
    FUZZ_CHECK(again == (fuzz::oddEntriesLoad(loads) ? content::kBanksOk : content::kBanksBadBank));
    checkTable(app, again, loads);
    for (int32_t i = 1; i < kSpriteBankCount; i += 2) {
        FUZZ_CHECK(before[i] == nullptr || app.spriteSet.spriteBanks->banks[i] == before[i]);
    }
    return 0;
}
