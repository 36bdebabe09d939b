#pragma once
// The blitters of the indexed sprite images: 8-bit palette indices drawn
// onto the RGB565 canvas, index 0 transparent, mirrored on either axis or
// given a quarter turn, and optionally blended at one of 31 alpha levels.

#include <cstdint>

namespace content {

struct Canvas2D;
struct SpriteImage;

// The one record of the indexed-image blitters, owned by the application.
struct SpriteBlitState {
    Canvas2D* canvas = nullptr;  // the target; its clip rectangle bounds the unblended blits
    uint16_t* destPixels = nullptr;
    int32_t destPitchBytes = 0;  // bytes per target row: game screen width x 2
    int32_t alphaLevel = 0;      // 0..31
    int32_t alphaInverse = 0;    // 31 - alphaLevel
    // Right and bottom exclusive. A further bound on every blit, besides the
    // canvas clip or the screen: the sprite's own clip rectangle while a
    // clipped module draw runs, otherwise unlimited.
    int32_t limitX0 = INT32_MIN;
    int32_t limitY0 = INT32_MIN;
    int32_t limitX1 = INT32_MAX;
    int32_t limitY1 = INT32_MAX;
};

// Draws the w by h part of the image at (srcX, srcY) with its top-left
// corner at (dstX, dstY) (the turned part is h wide and w tall).
using SpriteBlitRoutine = void (*)(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY,
                                   int32_t w, int32_t h, int32_t dstX, int32_t dstY, uint32_t flags);

struct SpriteImage {
    SpriteBlitRoutine blit = nullptr;
    const uint8_t* pixels = nullptr;    // width x height palette indices, row by row; not owned
    const uint16_t* palette = nullptr;  // RGB565 colours indexed by the pixel bytes; not owned
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t hasTransparent = 0;  // 1 when any pixel is index 0
};

// Drawing flags of the sprite calls.
enum SpriteDrawFlags : uint32_t {
    kSpriteMirrorX = 0x1,
    kSpriteMirrorY = 0x2,
    kSpriteTurnClockwise = 0x4,
    kSpriteTurnAnticlockwise = 0x8,
    kSpriteClipped = 0x20,  // the clipped module draw
    kSpriteAlphaShift = 16,
    kSpriteAlphaMask = 0x1F << kSpriteAlphaShift,
    kSpriteKeyChoice = 0x80000000u,
};

// Chooses the image's routine from the whole flags word and sets the alpha
// level and the target pitch of the state.
void selectSpriteBlitter(SpriteBlitState& state, SpriteImage& image, uint32_t flags);

// The routines. Only the low byte of the flags is read; turns apply to the
// unblended routines.
void blitImageIndexed(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w,
                      int32_t h, int32_t dstX, int32_t dstY, uint32_t flags);
void blitImageKeyed(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t dstX, int32_t dstY, uint32_t flags);
void blitImageNoKey(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t dstX, int32_t dstY, uint32_t flags);
void blitImageAlpha(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t dstX, int32_t dstY, uint32_t flags);
void blitImageAlphaKeyed(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w,
                         int32_t h, int32_t dstX, int32_t dstY, uint32_t flags);

}  // namespace content
