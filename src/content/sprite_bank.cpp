/*
 * Measures and draws the frames of a loaded sprite bank, and frees banks. A frame is a run of
 * records starting at frameFirst[frame] in one shared record list; each record names a module or,
 * when nested, another frame. Drawing walks those records, recursing through nested frames while
 * it accumulates offsets and flags, until drawBankModule binds the bank's texture, puts the tint
 * into the shared BlitState and hands the pixels to blitWithBlend. The queries and draw calls
 * check the bank's loaded mark first, so an unloaded or freed bank draws nothing.
 */
#include "content/sprite_bank.h"

#include <algorithm>

#include "content/blit_state.h"
#include "content/internal/frame_records.h"
#include "content/sprite_set.h"
#include "content/texture_library2.h"
#include "render/render_context.h"

namespace content {
namespace {

// Fills the width and height arguments of drawBankModule, which ignores them and blits the
// module's stored size.
constexpr int32_t kUnlimited = 32767;

// A texture coordinate turned back into pixels; kept within what the
// blitter can refuse.
int32_t toPixels(double value) {
    // Casting a double outside the int32_t range is undefined behaviour, so the value is clamped
    // to bounds inside that range before the cast.
    return static_cast<int32_t>(std::clamp(value, -2.0e9, 2.0e9));
}

}  // namespace

// The table owns its banks through raw pointers, and the arrays inside a bank are released by
// freeSpriteBank, so that call has to come before the delete.
SpriteBankTable::~SpriteBankTable() {
    for (SpriteBank*& bank : banks) {
        if (bank != nullptr) {
            freeSpriteBank(*bank);
            delete bank;
            bank = nullptr;
        }
    }
}

void freeSpriteBank(SpriteBank& bank) {
    base::freeArray(bank.moduleWidth);
    base::freeArray(bank.moduleHeight);
    base::freeArray(bank.moduleU);
    base::freeArray(bank.moduleV);
    base::freeArray(bank.moduleUSize);
    base::freeArray(bank.moduleVSize);
    freeFrameTables(bank);
    // The SpriteBank object itself survives; with loaded at 0 the draw and query functions turn it
    // away before touching the freed arrays.
    bank.moduleCount = 0;
    bank.loaded = 0;
}

// Null covers four cases alike: no table yet, an index outside 0..43, an empty slot, and a bank
// whose loading has not finished.
SpriteBank* loadedBank(const SpriteSet& set, int32_t i) {
    if (!set.spriteBanks || i < 0 || i >= kSpriteBankCount) {
        return nullptr;
    }
    SpriteBank* bank = set.spriteBanks->banks[i];
    return bank != nullptr && bank->loaded != 0 ? bank : nullptr;
}

void getBankFrameRect(const SpriteBank& bank, int32_t rect[4], int32_t frame, int32_t x, int32_t y) {
    // All four edges start equal, so an unloaded bank, a frame out of range or a frame whose
    // records name no existing module also gives a rectangle of zero size.
    constexpr int32_t kEmpty = 1000;
    int32_t minX = kEmpty;
    int32_t minY = kEmpty;
    int32_t maxX = kEmpty;
    int32_t maxY = kEmpty;
    if (bank.loaded != 0 && frame >= 0 && frame < bank.frameCount) {
        // The first usable record sets all four edges outright; taking the maximum against the
        // starting 1000 would leave the right edge stuck there. Records at dx 5, width 10 and dx
        // -3, width 4 give minX 5, then -3, and maxX 15, which stays 15 against 1.
        bool any = false;
        for (int32_t j = 0; j < bank.frameModuleCounts[frame]; ++j) {
            // Byte 0 names the module; nesting and flags are not looked at.
            const FrameModule r = frameModuleAt(bank.frameModules, bank.frameFirst[frame] + j);
            if (r.lowModule >= bank.moduleCount) {
                continue;
            }
            const int32_t right = r.dx + bank.moduleWidth[r.lowModule];
            const int32_t bottom = r.dy + bank.moduleHeight[r.lowModule];
            // The rectangle covers every module, whatever their order.
            minX = any ? std::min(minX, r.dx) : r.dx;
            minY = any ? std::min(minY, r.dy) : r.dy;
            maxX = any ? std::max(maxX, right) : right;
            maxY = any ? std::max(maxY, bottom) : bottom;
            any = true;
        }
    }
    rect[0] = x + minX;
    rect[1] = y + minY;
    rect[2] = x + maxX;
    rect[3] = y + maxY;
}

bool getBankFrameModuleRect(const SpriteBank& bank, int32_t rect[4], int32_t frame, int32_t index) {
    if (bank.loaded == 0 || frame < 0 || frame >= bank.frameCount || index < 0 ||
        index >= bank.frameModuleCounts[frame]) {
        return false;
    }
    const FrameModule r = frameModuleAt(bank.frameModules, bank.frameFirst[frame] + index);
    if (r.nested() || r.module >= bank.moduleCount) {
        return false;
    }
    rect[0] = r.dx;
    rect[1] = r.dy;
    rect[2] = r.dx + bank.moduleWidth[r.module];
    rect[3] = r.dy + bank.moduleHeight[r.module];
    return true;
}

void drawBankFrame(const SpriteBank& bank, int32_t frame, int32_t x, int32_t y, uint32_t flags) {
    if (bank.loaded == 0 || frame < 0 || frame >= bank.frameCount) {
        return;
    }
    // Records are drawn in ascending order, so later ones land on top. The loop must stop at the
    // frame's own count, because drawBankFrameModule would run on into the records of the next
    // frame.
    for (int32_t j = 0; j < bank.frameModuleCounts[frame]; ++j) {
        drawBankFrameModule(bank, frame, j, x, y, flags);
    }
}

void drawBankFrameModule(const SpriteBank& bank, int32_t frame, int32_t index, int32_t x, int32_t y, uint32_t flags) {
    // A bank that did not load completely is never drawn from.
    if (bank.loaded == 0 || frame < 0 || frame >= bank.frameCount || index < 0) {
        return;
    }
    // bounded: the fonts reach their glyphs as records of frame 0 by number,
    // so only the record's existence is checked, not the frame's count.
    const int32_t k = bank.frameFirst[frame] + index;
    if (k >= bank.frameModuleTotal) {
        return;
    }
    const FrameModule r = frameModuleAt(bank.frameModules, k);
    const bool mirrorX = (flags & 1) != 0;
    const bool mirrorY = (flags & 2) != 0;
    const bool swap = (flags & 4) != 0;
    int32_t px = 0;
    int32_t py = 0;
    // The caller's flags act on the offset. With x 100, dx 10 and a module 20 wide, flag 1 gives
    // px 90 and the later size shift 70, so the span 110..129 becomes 70..89, its mirror image
    // about 100. With flag 4 alone, dy moves x and dx moves y.
    if (!swap) {
        px = mirrorX ? x - r.dx : x + r.dx;
        py = mirrorY ? y - r.dy : y + r.dy;
    } else {
        px = mirrorY ? x - r.dy : x + r.dy;
        py = mirrorX ? y - r.dx : y + r.dx;
    }
    // Exclusive or makes a mirror inside a mirror cancel out: 1 ^ 1 is 0. The combined flags
    // orient what the record names, while its position has already followed from the caller's
    // flags alone.
    const uint32_t combined = flags ^ static_cast<uint32_t>(r.transform());
    if (r.nested()) {
        // Frames that nest themselves were refused at load, so this ends.
        if (r.module < bank.frameCount) {
            // The shifted point becomes the nested frame's anchor and the combined flags its
            // caller's flags. No size is subtracted here, as that happens at each module reached.
            for (int32_t j = 0; j < bank.frameModuleCounts[r.module]; ++j) {
                drawBankFrameModule(bank, r.module, j, px, py, combined);
            }
        }
        return;
    }
    if (r.module >= bank.moduleCount) {
        return;
    }
    // Mirrored, the module is shifted back by its own size so that it turns
    // about the anchor.
    const int32_t w = bank.moduleWidth[r.module];
    const int32_t h = bank.moduleHeight[r.module];
    // The choice follows the caller's flags, not the combined ones, so a record's own mirror bit
    // does not move its module.
    if (!swap) {
        px -= mirrorX ? w : 0;
        py -= mirrorY ? h : 0;
    } else {
        py -= mirrorX ? w : 0;
        px -= mirrorY ? h : 0;
    }
    drawBankModule(bank, r.module, px, py, kUnlimited, kUnlimited, combined);
}

void drawBankFirstFrameModule(const SpriteBank& bank, int32_t, int32_t index, int32_t x, int32_t y) {
    if (bank.loaded == 0 || bank.frameCount < 1 || index < 0) {
        return;
    }
    const int32_t k = bank.frameFirst[0] + index;
    if (k >= bank.frameModuleTotal) {
        return;
    }
    const FrameModule r = frameModuleAt(bank.frameModules, k);
    // The frame argument is ignored. A nested record passes its transform on as the flags of the
    // whole frame, so the offsets inside that frame turn with it.
    if (r.nested()) {
        drawBankFrame(bank, r.module, x + r.dx, y + r.dy, static_cast<uint32_t>(r.transform()));
    } else {
        drawBankModule(bank, r.module, x + r.dx, y + r.dy, kUnlimited, kUnlimited,
                       static_cast<uint32_t>(r.transform()));
    }
}

void drawBankModule(const SpriteBank& bank, int32_t module, int32_t x, int32_t y, int32_t, int32_t, uint32_t flags) {
    if (bank.loaded == 0 || module < 0 || module >= bank.moduleCount) {
        return;
    }
    const TextureLibrary2* lib = textureLibrary2();
    const SpriteTexture* texture = lib != nullptr ? texture2ById(*lib, bank.textureIndex + 1) : nullptr;
    render::RenderContext* context = render::renderContext();
    if (texture == nullptr || texture->nameCount < 1 || texture->names == nullptr || context == nullptr) {
        return;
    }
    // Binding comes before the lookup because the 16-bit pixels and the real texture size are read
    // through context->boundTexture.
    render::bindTexture(*context, 0, texture->names[0]);
    const render::TextureObject* object = context->boundTexture;
    if (object == nullptr || object->pixels16 == nullptr) {
        return;
    }
    BlitState& state = blitState();
    // A colour of 0x80FF4000 gives alpha 128, red 255, green 64 and blue 0. All five fields are
    // written for each module, so the tint of a bank drawn earlier does not carry over.
    const uint32_t c = bank.colour;
    state.tintRed = static_cast<int32_t>((c >> 16) & 255);
    state.tintGreen = static_cast<int32_t>((c >> 8) & 255);
    state.tintBlue = static_cast<int32_t>(c & 255);
    state.globalAlpha = static_cast<int32_t>(c >> 24);
    state.blendBase = c == kNoTint ? 0 : 4;
    const auto W = static_cast<int32_t>(object->width);
    const auto H = static_cast<int32_t>(object->height);
    // Undoes the division made at load. In a texture 256 high, a module with its top at row 64 has
    // V 0.75, and 256 - 0.75 * 256 is 64 again.
    const int32_t srcX = toPixels(bank.moduleU[module] * static_cast<float>(W));
    const int32_t srcY = toPixels(static_cast<float>(H) - bank.moduleV[module] * static_cast<float>(H));
    // The blitter refuses a source rectangle that leaves the texture.
    blitWithBlend(static_cast<int32_t>(object->format), x, y, static_cast<int32_t>(flags), object->pixels16, W, H, srcX,
                  srcY, bank.moduleWidth[module], bank.moduleHeight[module]);
}

}  // namespace content
