#pragma once
// The 16-bit blitter of the sprite banks: BlitState, the eight per-pixel
// blend operators and blitWithBlend, which copies a rectangle of texture
// pixels onto the RGB565 back buffer, mirrored, clipped and blended.

#include <array>
#include <cstdint>

namespace content {

// Texture pixel formats (the texture object's format code).
enum PixelFormat : int32_t {
    kFormatRgb565 = 0,
    kFormatRgba5551 = 1,  // red 15-11, green 10-6, blue 5-1, alpha bit 0
    kFormatRgba4444 = 2,  // red 15-12, green 11-8, blue 7-4, alpha 3-0
};

// Blit flags: bit 0 mirrors left to right, bit 1 top to bottom.
enum BlitFlags : int32_t {
    kMirrorLeftRight = 0x1,
    kMirrorTopBottom = 0x2,
};

// The one record of the sprite-bank blitter.
struct BlitState {
    uint16_t* target = nullptr;  // RGB565 pixels drawn into: the back buffer
    int32_t targetPitch = 0;     // pixels per row of the target; also its width
    int32_t targetHeight = 0;
    // A blit is confined to columns clipX .. clipX + clipW - 1 and rows
    // clipY .. clipY + clipH - 1, and always to the target itself.
    int32_t clipX = 0;
    int32_t clipY = 0;
    int32_t clipW = 0;
    int32_t clipH = 0;
    int32_t blendBase = 0;    // 0 or 4: added to the pixel format to pick the operator
    int32_t globalAlpha = 0;  // 0..255: fades RGBA4444 pixels under a tint
    int32_t tintRed = 0;      // 0..255 each
    int32_t tintGreen = 0;
    int32_t tintBlue = 0;
    // Per blit, set by setupBlitSteps: indexes into the target and source
    // pixels and the steps that walk them.
    int32_t dstStart = 0;
    int32_t dstStepX = 0;  // +1, or -1 along a left-right mirror
    int32_t dstRowStep = 0;
    int32_t srcStart = 0;
    int32_t srcRowStep = 0;
};

// The program's blit state.
BlitState& blitState();

// A per-pixel operator: blends the source pixel into the destination pixel.
using BlendOp = void (*)(uint16_t* dst, const uint16_t* src, const BlitState& state);
constexpr int32_t kBlendOpCount = 8;
// Indexed by blend base + pixel format: 0..3 plain, 4..7 tinted; 3 and 7 do nothing.
extern const std::array<BlendOp, kBlendOpCount> kBlendOps;

void blendCopy565(uint16_t* dst, const uint16_t* src, const BlitState& state);
void blendKey5551(uint16_t* dst, const uint16_t* src, const BlitState& state);
void blendAlpha4444(uint16_t* dst, const uint16_t* src, const BlitState& state);
void blendTint565(uint16_t* dst, const uint16_t* src, const BlitState& state);
void blendKeyTint5551(uint16_t* dst, const uint16_t* src, const BlitState& state);
void blendAlphaTint4444(uint16_t* dst, const uint16_t* src, const BlitState& state);
void blendNone(uint16_t* dst, const uint16_t* src, const BlitState& state);

// Draws the w by h rectangle at (srcX, srcY) of srcPixels (rows srcPitch
// pixels apart, srcHeight rows) with its top-left corner at (dx, dy) of the
// target, through the operator of the format.
void blitWithBlend(int32_t format, int32_t dx, int32_t dy, int32_t flags, const uint16_t* srcPixels, int32_t srcPitch,
                   int32_t srcHeight, int32_t srcX, int32_t srcY, int32_t w, int32_t h);

// Clips a blit to the clip window (and the target); true when something is
// left to draw. Mirroring keeps the part of the source that lands inside.
bool clipBlit(int32_t& dx, int32_t& dy, int32_t flags, int32_t& srcX, int32_t& srcY, int32_t& w, int32_t& h);
// Fills the per-blit steps of the blit state for a clipped blit.
void setupBlitSteps(int32_t dx, int32_t dy, int32_t flags, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t srcPitch);

}  // namespace content
