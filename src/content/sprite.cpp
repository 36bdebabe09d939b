/*
 * Draws composed frames of indexed images and flat rectangles onto a canvas, and sets up and frees
 * the sprites that hold them. drawSpriteFrame places one record, recurses when that record is
 * itself a frame, and otherwise passes its module to the clipped or the plain draw, which ends in
 * a colour rectangle or in the blitter selected for the image. Canvas and blit state are borrowed
 * through initSprite and must outlive the drawing. The blit state's limits are opened again after
 * a clipped draw, so plain draws can rely on them.
 */
#include "content/sprite.h"

#include <algorithm>
#include <climits>

#include "content/canvas2d.h"
#include "content/internal/frame_records.h"
#include "content/sprite_set.h"

namespace content {
namespace {

// Above any module side, which is a byte and so at most 255; as a cap it leaves the module's own
// size.
constexpr int32_t kUnlimited = 32767;

// Drops the alpha and the low bits of each channel: 0xFF8040 gives 0xF800 | 0x0400 | 0x0008 =
// 0xFC08.
uint16_t opaque565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 16) & 0xF8) << 8 | ((argb >> 8) & 0xFC) << 3 | (argb & 0xFF) >> 3);
}

// A flat colour rectangle: filled when its alpha is 0, else blended by it.
void drawColourModule(Sprite& sprite, uint32_t argb, int32_t x, int32_t y, int32_t w, int32_t h) {
    Canvas2D* canvas = sprite.canvas;
    if (canvas == nullptr) {
        return;
    }
    // The rectangle calls take their colour from the canvas, so its current one is borrowed here
    // and put back for whoever draws next.
    const uint32_t savedColour = canvas->colour;
    const uint16_t savedColour565 = canvas->colour565;
    canvas->colour = argb;
    canvas->colour565 = opaque565(argb);
    if ((argb >> 24) == 0) {
        fillRect2D(*canvas, x, y, w, h);
    } else {
        blendRect2D(*canvas, x, y, w, h);
    }
    canvas->colour = savedColour;
    canvas->colour565 = savedColour565;
}

void drawImage(Sprite& sprite, int32_t module, int32_t w, int32_t h, int32_t x, int32_t y, uint32_t flags) {
    SpriteBlitState* state = sprite.blitState;
    if (state == nullptr || sprite.canvas == nullptr) {
        return;
    }
    SpriteImage& image = sprite.images[module];
    // Bound at each draw, so a change of currentPalette shows from the next draw on without
    // touching the images.
    image.palette = sprite.currentPalette;
    state->canvas = sprite.canvas;
    state->destPixels = sprite.canvas->pixels;
    // Two bytes per RGB565 pixel: a canvas 240 wide has a pitch of 480.
    state->destPitchBytes = 2 * sprite.canvas->width;
    selectSpriteBlitter(*state, image, flags);
    if (image.blit != nullptr) {
        image.blit(*state, image, 0, 0, w, h, x, y, flags & 0xFF);
    }
}

// Sizes are stored as width, height pairs: module 3 has its width at byte 6 and its height at byte
// 7.
int32_t moduleWidth(const Sprite& sprite, int32_t m) {
    return sprite.moduleSize[2 * m];
}

int32_t moduleHeight(const Sprite& sprite, int32_t m) {
    return sprite.moduleSize[2 * m + 1];
}

}  // namespace

SpriteTable::~SpriteTable() {
    for (Sprite*& sprite : sprites) {
        // Sprite declares no destructor of its own, so its arrays are released through freeSprite
        // before the record is deleted.
        if (sprite != nullptr) {
            freeSprite(*sprite);
            delete sprite;
            sprite = nullptr;
        }
    }
}

void initSprite(Sprite& sprite, Canvas2D* canvas, SpriteBlitState* blitState) {
    // Overwrites the array pointers without freeing them, so a sprite that still owns arrays must
    // go through freeSprite first.
    sprite = Sprite{};
    sprite.spriteClipX1 = canvas != nullptr ? canvas->width : 0;
    sprite.spriteClipY1 = canvas != nullptr ? canvas->height : 0;
    sprite.canvas = canvas;
    sprite.blitState = blitState;
}

void freeSprite(Sprite& sprite) {
    // The inner arrays go first: the outer arrays and the counts are still needed to reach them.
    if (sprite.palettes != nullptr) {
        for (int32_t p = 0; p < sprite.paletteCount; ++p) {
            base::freeArray(sprite.palettes[p]);
        }
    }
    if (sprite.modulePixels != nullptr) {
        for (int32_t m = 0; m < sprite.moduleCount; ++m) {
            base::freeArray(sprite.modulePixels[m]);
        }
    }
    base::freeArray(sprite.palettes);
    base::freeArray(sprite.modulePixels);
    base::freeArray(sprite.moduleSize);
    base::freeArray(sprite.moduleIsColour);
    base::freeArray(sprite.moduleColour);
    freeFrameTables(sprite);
    base::freeArray(sprite.frameRects);
    base::freeArray(sprite.moduleDataSize);
    base::freeArray(sprite.images);
    // Points into one of the palettes just freed and owns nothing, so it is only cleared.
    sprite.currentPalette = nullptr;
    sprite.moduleCount = 0;
    sprite.paletteCount = 0;
    sprite.paletteSize = 0;
    sprite.loaded = 0;
}

Sprite* loadedSprite(const SpriteSet& set, int32_t i) {
    if (!set.sprites || i < 0 || i >= kSpriteCount) {
        return nullptr;
    }
    Sprite* sprite = set.sprites->sprites[i];
    return sprite != nullptr && sprite->loaded != 0 ? sprite : nullptr;
}

void drawSpriteFrame(Sprite& sprite, int32_t frame, int32_t index, int32_t x, int32_t y, uint32_t flags) {
    // A sprite that did not load completely is never drawn from.
    if (sprite.loaded == 0 || frame < 0 || frame >= sprite.frameCount || index < 0 ||
        index >= sprite.frameModuleCounts[frame]) {
        return;
    }
    // A frame's records lie one after another from frameFirst: with a first of 40, index 2 is
    // record 42.
    const FrameModule r = frameModuleAt(sprite.frameModules, sprite.frameFirst[frame] + index);
    // Mirroring turns the record's offset round the anchor: x = 100 and dx = 10 give 90 instead of
    // 110.
    const int32_t px = (flags & kSpriteMirrorX) != 0 ? x - r.dx : x + r.dx;
    const int32_t py = (flags & kSpriteMirrorY) != 0 ? y - r.dy : y + r.dy;
    // Exclusive or, so a mirror asked for by both the record and the caller cancels out.
    const uint32_t combined = static_cast<uint32_t>(r.transform()) ^ flags;
    if (r.nested()) {
        // Frames that nest themselves were refused at load, so this ends.
        if (r.module < sprite.frameCount) {
            // Here the module field holds a frame number; its records are drawn around this
            // record's position with the combined flags.
            for (int32_t j = 0; j < sprite.frameModuleCounts[r.module]; ++j) {
                drawSpriteFrame(sprite, r.module, j, px, py, combined);
            }
        }
        return;
    }
    if (r.module >= sprite.moduleCount) {
        return;
    }
    // Only the caller's mirror moves the module, by its own width, so that it reflects about the
    // anchor: from px = 90, a width of 16 covers 74 to 89. The record's own mirror flips the image
    // in place.
    const int32_t mx = (flags & kSpriteMirrorX) != 0 ? px - moduleWidth(sprite, r.module) : px;
    const int32_t my = (flags & kSpriteMirrorY) != 0 ? py - moduleHeight(sprite, r.module) : py;
    if ((flags & kSpriteClipped) != 0) {
        drawSpriteModuleClipped(sprite, r.module, mx, my, combined);
    } else {
        drawSpriteModule(sprite, r.module, mx, my, kUnlimited, kUnlimited, combined);
    }
}

void drawSpriteModule(Sprite& sprite, int32_t module, int32_t x, int32_t y, int32_t maxW, int32_t maxH,
                      uint32_t flags) {
    if (sprite.loaded == 0 || module < 0 || module >= sprite.moduleCount) {
        return;
    }
    const int32_t w = std::min(maxW, moduleWidth(sprite, module));
    const int32_t h = std::min(maxH, moduleHeight(sprite, module));
    const int32_t screenW = sprite.canvas != nullptr ? sprite.canvas->width : 0;
    const int32_t screenH = sprite.canvas != nullptr ? sprite.canvas->height : 0;
    // The sums are 64-bit so that an x or y near the int32_t limit cannot overflow. Without a
    // canvas the screen counts as 0 by 0, and the helpers below check for it again.
    if (w <= 0 || h <= 0 || int64_t{x} + w < 0 || int64_t{y} + h < 0 || x >= screenW || y >= screenH) {
        return;
    }
    if (sprite.moduleIsColour[module] != 0) {
        drawColourModule(sprite, sprite.moduleColour[module], x, y, w, h);
        return;
    }
    drawImage(sprite, module, w, h, x, y, flags);
}

void drawSpriteModuleClipped(Sprite& sprite, int32_t module, int32_t x, int32_t y, uint32_t flags) {
    if (sprite.loaded == 0 || module < 0 || module >= sprite.moduleCount) {
        return;
    }
    const int32_t w = moduleWidth(sprite, module);
    const int32_t h = moduleHeight(sprite, module);
    if (w < 1 || h < 1 || int64_t{x} + w < sprite.spriteClipX0 || int64_t{y} + h < sprite.spriteClipY0 ||
        x >= sprite.spriteClipX1 || y >= sprite.spriteClipY1) {
        return;
    }
    if (sprite.moduleIsColour[module] != 0) {
        // The rectangle calls are not given the sprite's clip, so the cut is made here: x = -4, w
        // = 10 and a left clip of 0 leave 0 to 6. A module that only touches the clip's edge
        // passes the test above and ends here with no width.
        const int64_t x0 = std::max<int64_t>(x, sprite.spriteClipX0);
        const int64_t y0 = std::max<int64_t>(y, sprite.spriteClipY0);
        const int64_t x1 = std::min<int64_t>(int64_t{x} + w, sprite.spriteClipX1);
        const int64_t y1 = std::min<int64_t>(int64_t{y} + h, sprite.spriteClipY1);
        if (x1 > x0 && y1 > y0) {
            drawColourModule(sprite, sprite.moduleColour[module], static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                             static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0));
        }
        return;
    }
    SpriteBlitState* state = sprite.blitState;
    if (state == nullptr) {
        return;
    }
    // The cut to the clip rectangle is left to the blitter, which keeps the
    // part of a mirrored or turned image that lands inside it.
    state->limitX0 = sprite.spriteClipX0;
    state->limitY0 = sprite.spriteClipY0;
    state->limitX1 = sprite.spriteClipX1;
    state->limitY1 = sprite.spriteClipY1;
    drawImage(sprite, module, w, h, x, y, flags);
    // The state outlives this call and drawSpriteModule sets no limits of its own; left in place,
    // these would cut later plain draws.
    state->limitX0 = INT32_MIN;
    state->limitY0 = INT32_MIN;
    state->limitX1 = INT32_MAX;
    state->limitY1 = INT32_MAX;
}

uint16_t spritePaletteColour(uint32_t argb) {
    if ((argb >> 24) == 0) {
        return 0;
    }
    const uint16_t c = opaque565(argb);
    // Also catches dark colours whose channels all round down to 0, such as 0xFF070307; 0x0020 is
    // the lowest green bit.
    return c != 0 ? c : 0x0020;
}

uint32_t widenArgb4444(uint16_t v) {
    uint32_t out = 0;
    // Goes from the top nibble down, which keeps the channel order: 0x8C3F becomes 0x88CC33FF.
    for (int32_t shift = 12; shift >= 0; shift -= 4) {
        out = (out << 8) | (((v >> shift) & 0xF) * 0x11u);
    }
    return out;
}

}  // namespace content
