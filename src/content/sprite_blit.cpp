#include "content/sprite_blit.h"

#include <algorithm>
#include <cstddef>

#include "content/canvas2d.h"

namespace content {
namespace {

constexpr uint32_t kSpreadMask = 0x07E0F81Fu;

// A window of target pixels, right and bottom exclusive.
struct Window {
    int64_t x0, y0, x1, y1;
};

// Where a blit walks: destination rows r0..r1 - 1 and columns c0..c1 - 1 of
// the (possibly turned) destination rectangle placed at (dstX, dstY), and
// the source index of each, reached by colStep along a row and rowStep from
// one row to the next.
struct Walk {
    uint16_t* dest = nullptr;
    std::ptrdiff_t pitch = 0;
    int32_t dstX = 0, dstY = 0;
    int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    std::ptrdiff_t start = 0;  // source index of (c0, r0)
    std::ptrdiff_t colStep = 0;
    std::ptrdiff_t rowStep = 0;
};

bool imageHolds(const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h) {
    // bounded: the part asked for must lie wholly in the image, not only
    // start inside it.
    return image.pixels != nullptr && image.palette != nullptr && w > 0 && h > 0 && srcX >= 0 && srcY >= 0 &&
           int64_t{srcX} + w <= image.width && int64_t{srcY} + h <= image.height;
}

// The target window of a blit: the given area, the state's limit and the
// canvas itself. False when there is nothing to draw into.
bool targetWindow(const SpriteBlitState& state, Window area, Window& out, std::ptrdiff_t& pitch) {
    const Canvas2D* canvas = state.canvas;
    pitch = state.destPitchBytes / 2;
    // bounded: rows wider than the canvas would walk past its last row.
    if (canvas == nullptr || state.destPixels == nullptr || pitch <= 0 || pitch > canvas->width) {
        return false;
    }
    out.x0 = std::max({area.x0, int64_t{state.limitX0}, int64_t{0}});
    out.y0 = std::max({area.y0, int64_t{state.limitY0}, int64_t{0}});
    out.x1 = std::min({area.x1, int64_t{state.limitX1}, int64_t{pitch}});
    out.y1 = std::min({area.y1, int64_t{state.limitY1}, int64_t{canvas->height}});
    return out.x1 > out.x0 && out.y1 > out.y0;
}

// Sets up the walk of the w by h part at (srcX, srcY) drawn at (dstX, dstY)
// with the transform of the flags' low bits, cut to the window. Source
// coordinates (sx, sy) inside the part follow from the destination column c
// and row r; with a turn the destination is h wide and w tall.
bool setUpWalk(const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h, int32_t dstX, int32_t dstY,
               uint32_t flags, const Window& window, std::ptrdiff_t pitch, uint16_t* dest, Walk& walk) {
    const bool turned = (flags & (kSpriteTurnClockwise | kSpriteTurnAnticlockwise)) != 0;
    const bool mirrorX = (flags & kSpriteMirrorX) != 0;
    const bool mirrorY = (flags & kSpriteMirrorY) != 0;
    const int32_t destW = turned ? h : w;
    const int32_t destH = turned ? w : h;
    // sx = ax + bx c + cx r, sy = ay + by c + cy r.
    int32_t ax = 0, bx = 1, cx = 0, ay = 0, by = 0, cy = 1;
    if ((flags & kSpriteTurnClockwise) != 0) {
        // The top edge becomes the right edge; mirrored, the left edge.
        ax = 0, bx = 0, cx = 1;
        ay = mirrorX ? 0 : h - 1, by = mirrorX ? 1 : -1, cy = 0;
    } else if ((flags & kSpriteTurnAnticlockwise) != 0) {
        // The top edge becomes the left edge, read from its right end.
        ax = w - 1, bx = 0, cx = -1;
        ay = mirrorX ? h - 1 : 0, by = mirrorX ? -1 : 1, cy = 0;
    } else {
        if (mirrorX) {
            ax = w - 1, bx = -1;
        }
        if (mirrorY) {
            ay = h - 1, cy = -1;
        }
    }
    walk.c0 = static_cast<int32_t>(std::max<int64_t>(0, window.x0 - dstX));
    walk.c1 = static_cast<int32_t>(std::min<int64_t>(destW, window.x1 - dstX));
    walk.r0 = static_cast<int32_t>(std::max<int64_t>(0, window.y0 - dstY));
    walk.r1 = static_cast<int32_t>(std::min<int64_t>(destH, window.y1 - dstY));
    if (walk.c0 >= walk.c1 || walk.r0 >= walk.r1) {
        return false;
    }
    const std::ptrdiff_t W = image.width;
    const int32_t sx = ax + bx * walk.c0 + cx * walk.r0;
    const int32_t sy = ay + by * walk.c0 + cy * walk.r0;
    walk.start = (std::ptrdiff_t{srcY} + sy) * W + srcX + sx;
    walk.colStep = bx + by * W;
    walk.rowStep = cx + cy * W;
    walk.dest = dest;
    walk.pitch = pitch;
    walk.dstX = dstX;
    walk.dstY = dstY;
    return true;
}

// The source is walked by index: after the last pixel of a row the next
// position may lie outside the image, and is never read.
template <bool kKeyed>
void copyIndexed(const Walk& walk, const uint8_t* pixels, const uint16_t* palette) {
    for (int32_t r = walk.r0; r < walk.r1; ++r) {
        std::ptrdiff_t src = walk.start + (r - walk.r0) * walk.rowStep;
        uint16_t* dst = walk.dest + (std::ptrdiff_t{walk.dstY} + r) * walk.pitch + walk.dstX;
        for (int32_t c = walk.c0; c < walk.c1; ++c, src += walk.colStep) {
            const uint8_t index = pixels[src];
            if (!kKeyed || index != 0) {
                dst[c] = palette[index];
            }
        }
    }
}

void blendIndexed(const Walk& walk, const uint8_t* pixels, const uint16_t* palette, uint32_t level, uint32_t inverse) {
    for (int32_t r = walk.r0; r < walk.r1; ++r) {
        std::ptrdiff_t src = walk.start + (r - walk.r0) * walk.rowStep;
        uint16_t* dst = walk.dest + (std::ptrdiff_t{walk.dstY} + r) * walk.pitch + walk.dstX;
        for (int32_t c = walk.c0; c < walk.c1; ++c, src += walk.colStep) {
            const uint8_t index = pixels[src];
            if (index != 0) {
                const uint32_t s = (palette[index] | uint32_t{palette[index]} << 16) & kSpreadMask;
                const uint32_t d = (dst[c] | uint32_t{dst[c]} << 16) & kSpreadMask;
                const uint32_t x = ((d * inverse + s * level) >> 5) & kSpreadMask;
                dst[c] = static_cast<uint16_t>(x | x >> 16);
            }
        }
    }
}

// The unblended blit into the canvas clip rectangle.
template <bool kKeyed>
void blitUnblended(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                   int32_t dstX, int32_t dstY, uint32_t flags) {
    if (!imageHolds(image, srcX, srcY, w, h) || state.canvas == nullptr) {
        return;
    }
    const Canvas2D& canvas = *state.canvas;
    Window window;
    std::ptrdiff_t pitch = 0;
    Walk walk;
    const Window clip{canvas.clipX0, canvas.clipY0, std::min(canvas.clipX1, canvas.width),
                      std::min(canvas.clipY1, canvas.height)};
    if (!targetWindow(state, clip, window, pitch) ||
        !setUpWalk(image, srcX, srcY, w, h, dstX, dstY, flags & 0xFF, window, pitch, state.destPixels, walk)) {
        return;
    }
    copyIndexed<kKeyed>(walk, image.pixels, image.palette);
}

}  // namespace

void selectSpriteBlitter(SpriteBlitState& state, SpriteImage& image, uint32_t flags) {
    state.alphaLevel = 15;
    state.alphaInverse = 31 - state.alphaLevel;
    state.destPitchBytes = state.canvas != nullptr ? 2 * state.canvas->width : 0;
    const int32_t level = static_cast<int32_t>((flags & kSpriteAlphaMask) >> kSpriteAlphaShift);
    const bool keyChoice = (flags & kSpriteKeyChoice) != 0;
    if (level == 0) {
        image.blit = !keyChoice ? blitImageIndexed : (image.hasTransparent != 0 ? blitImageKeyed : blitImageNoKey);
        return;
    }
    if (keyChoice) {
        image.blit = blitImageAlphaKeyed;
        return;
    }
    state.alphaLevel = level;
    state.alphaInverse = 31 - level;
    image.blit = blitImageAlpha;
}

void blitImageIndexed(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w,
                      int32_t h, int32_t dstX, int32_t dstY, uint32_t flags) {
    blitUnblended<true>(state, image, srcX, srcY, w, h, dstX, dstY, flags);
}

void blitImageKeyed(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t dstX, int32_t dstY, uint32_t flags) {
    blitUnblended<true>(state, image, srcX, srcY, w, h, dstX, dstY, flags);
}

void blitImageNoKey(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t dstX, int32_t dstY, uint32_t flags) {
    // bounded: skipping the index-0 test is only safe for an image without
    // index 0; any other keeps the test. Turned images always keep it.
    const bool turned = (flags & (kSpriteTurnClockwise | kSpriteTurnAnticlockwise)) != 0;
    if (image.hasTransparent != 0 || turned) {
        blitUnblended<true>(state, image, srcX, srcY, w, h, dstX, dstY, flags);
    } else {
        blitUnblended<false>(state, image, srcX, srcY, w, h, dstX, dstY, flags);
    }
}

void blitImageAlpha(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t dstX, int32_t dstY, uint32_t flags) {
    if (state.alphaLevel <= 0) {
        return;
    }
    if (state.alphaLevel >= 31) {
        blitImageIndexed(state, image, srcX, srcY, w, h, dstX, dstY, flags);
        return;
    }
    if (!imageHolds(image, srcX, srcY, w, h)) {
        return;
    }
    // The blended blit clips to the game screen, not to the canvas clip.
    Window window;
    std::ptrdiff_t pitch = 0;
    Walk walk;
    const Window screen{0, 0, state.canvas != nullptr ? state.canvas->width : 0,
                        state.canvas != nullptr ? state.canvas->height : 0};
    if (!targetWindow(state, screen, window, pitch) ||
        !setUpWalk(image, srcX, srcY, w, h, dstX, dstY, flags & (kSpriteMirrorX | kSpriteMirrorY), window, pitch,
                   state.destPixels, walk)) {
        return;
    }
    blendIndexed(walk, image.pixels, image.palette, static_cast<uint32_t>(state.alphaLevel),
                 static_cast<uint32_t>(31 - state.alphaLevel));
}

void blitImageAlphaKeyed(SpriteBlitState& state, const SpriteImage& image, int32_t srcX, int32_t srcY, int32_t w,
                         int32_t h, int32_t dstX, int32_t dstY, uint32_t flags) {
    // kept: with the key choice the level is ignored and the image drawn unblended
    if (image.hasTransparent != 0) {
        blitImageKeyed(state, image, srcX, srcY, w, h, dstX, dstY, flags);
    } else {
        blitImageNoKey(state, image, srcX, srcY, w, h, dstX, dstY, flags);
    }
}

}  // namespace content
