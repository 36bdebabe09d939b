#include "core/display.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "content/blit_state.h"
#include "core/frame_doubling.h"
#include "core/game_app.h"
#include "core/render_setup.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "scene/engine3d.h"

namespace core {
namespace {

constexpr int32_t kPortraitWidth = kLandscapeHeight;
constexpr int32_t kPortraitHeight = kLandscapeWidth;
constexpr int32_t kWindowPixels = 4 * kFramePixels;
// The quarter turn walks both buffers in 80 by 80 tiles, each tile column by
// column, so that both are read and written in short runs.
constexpr int32_t kTile = 80;

// Turns a srcWidth by srcHeight frame a quarter turn into an srcHeight by
// srcWidth one, clockwise or anticlockwise.
template <int32_t srcWidth, int32_t srcHeight, bool clockwise>
void turnQuarterPlain(uint16_t* __restrict dst, const uint16_t* __restrict src) {
    static_assert(srcWidth % kTile == 0 && srcHeight % kTile == 0);
    for (int32_t tileY = 0; tileY < srcHeight; tileY += kTile) {
        for (int32_t tileX = 0; tileX < srcWidth; tileX += kTile) {
            for (int32_t x = tileX; x < tileX + kTile; ++x) {
                const uint16_t* in = src + tileY * srcWidth + x;
                if (clockwise) {
                    // Column x becomes row x, read from its right end.
                    uint16_t* out = dst + x * srcHeight + (srcHeight - 1 - tileY);
                    for (int32_t i = 0; i < kTile; ++i) {
                        out[-i] = in[i * srcWidth];
                    }
                } else {
                    // Column x becomes row srcWidth - 1 - x, read from its left end.
                    uint16_t* out = dst + (srcWidth - 1 - x) * srcHeight + tileY;
                    for (int32_t i = 0; i < kTile; ++i) {
                        out[i] = in[i * srcWidth];
                    }
                }
            }
        }
    }
}

#if defined(__SSE2__)

// Eight rows of eight pixels turned into the eight columns they make.
[[gnu::always_inline]] inline void transpose8x8(__m128i r[8]) {
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    r[0] = _mm_unpacklo_epi64(u0, u4);
    r[1] = _mm_unpackhi_epi64(u0, u4);
    r[2] = _mm_unpacklo_epi64(u1, u5);
    r[3] = _mm_unpackhi_epi64(u1, u5);
    r[4] = _mm_unpacklo_epi64(u2, u6);
    r[5] = _mm_unpackhi_epi64(u2, u6);
    r[6] = _mm_unpacklo_epi64(u3, u7);
    r[7] = _mm_unpackhi_epi64(u3, u7);
}

// Eight by eight blocks: eight source rows read (clockwise from the bottom
// up), turned into columns, each column written as eight pixels of its
// destination row. Eight destination rows are written from left to right
// before the next eight.
template <int32_t srcWidth, int32_t srcHeight, bool clockwise>
void turnQuarter(uint16_t* __restrict dst, const uint16_t* __restrict src) {
    static_assert(srcWidth % 8 == 0 && srcHeight % 8 == 0);
    for (int32_t x = 0; x < srcWidth; x += 8) {
        for (int32_t column = 0; column < srcHeight; column += 8) {
            // The source rows that make destination columns column to column + 7.
            const int32_t y = clockwise ? srcHeight - 8 - column : column;
            __m128i block[8];
            for (int32_t i = 0; i < 8; ++i) {
                const int32_t row = clockwise ? y + 7 - i : y + i;
                block[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + row * srcWidth + x));
            }
            transpose8x8(block);
            for (int32_t j = 0; j < 8; ++j) {
                // Source column x + j becomes row x + j (clockwise) or row
                // srcWidth - 1 - x - j.
                const int32_t row = clockwise ? x + j : srcWidth - 1 - x - j;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + row * srcHeight + column), block[j]);
            }
        }
    }
}

#else

template <int32_t srcWidth, int32_t srcHeight, bool clockwise>
void turnQuarter(uint16_t* __restrict dst, const uint16_t* __restrict src) {
    turnQuarterPlain<srcWidth, srcHeight, clockwise>(dst, src);
}

#endif

void clearFrame(std::vector<uint16_t>& frame) {
    std::fill(frame.begin(), frame.end(), uint16_t{0});
}

}  // namespace

Display& display() {
    static Display d;
    return d;
}

void windowSizeFor(uint32_t rotation, int32_t& width, int32_t& height) {
    const bool upright = rotation == kDisplayUpright;
    width = upright ? 2 * kLandscapeHeight : 2 * kLandscapeWidth;
    height = upright ? 2 * kLandscapeWidth : 2 * kLandscapeHeight;
}

bool createScreenBuffers() {
    Display& d = display();
    // Made once; a second call keeps the buffers it finds.
    if (d.backBuffer.empty()) {
        d.backBuffer.assign(kFramePixels, 0);
        d.turnedFrame.assign(kFramePixels, 0);
        d.uprightFrame.assign(kWindowPixels, 0);
        d.landscapeFrame.assign(kWindowPixels, 0);
        d.presentedFrame.reserve(kFramePixels);  // so that presenting allocates nothing
    }
    content::BlitState& blit = content::blitState();
    blit.target = d.backBuffer.data();
    blit.targetPitch = d.gameWidth;
    blit.targetHeight = d.gameHeight;
    blit.clipX = 0;
    blit.clipY = 0;
    blit.clipW = d.gameWidth;
    blit.clipH = d.gameHeight;
    blit.globalAlpha = 255;
    blit.tintRed = 255;
    blit.tintGreen = 255;
    blit.tintBlue = 255;
    blit.blendBase = 0;
    return createRenderer();
}

void releaseScreenBuffers() {
    Display& d = display();
    d.presentedFrame = {};
    d.backBuffer = {};
    d.turnedFrame = {};
    d.uprightFrame = {};
    d.landscapeFrame = {};
    content::BlitState& blit = content::blitState();
    blit.target = nullptr;
    blit.targetPitch = 0;
    blit.targetHeight = 0;
    if (GameApp* app = getApp()) {
        app->spriteSet.canvas.pixels = nullptr;
    }
}

void bindScreenCanvas(GameApp& app) {
    // The renderer takes the frame size of the layout in force.
    bindRenderer();
    Display& d = display();
    const int32_t w = d.gameWidth;
    const int32_t h = d.gameHeight;
    content::Canvas2D& canvas = app.spriteSet.canvas;
    // The canvas follows the layout: 400 by 240, or 240 by 400 in the
    // portrait layout, over the same back buffer.
    canvas.pixels = d.backBuffer.empty() ? nullptr : d.backBuffer.data();
    canvas.width = w;
    canvas.height = h;
    canvas.clipX0 = 0;
    canvas.clipY0 = 0;
    canvas.clipX1 = w;
    canvas.clipY1 = h;
    canvas.clipW = w;
    canvas.clipH = h;
    content::BlitState& blit = content::blitState();
    blit.clipX = 0;
    blit.clipY = 0;
    blit.clipW = std::min(w, blit.targetPitch);
    blit.clipH = std::min(h, blit.targetHeight);
}

void rotateFrame90() {
    Display& d = display();
    if (d.backBuffer.size() != kFramePixels || d.turnedFrame.size() != kFramePixels) {
        return;
    }
    turnQuarter<kLandscapeWidth, kLandscapeHeight, true>(d.turnedFrame.data(), d.backBuffer.data());
}

void rotateFrame270() {
    Display& d = display();
    if (d.backBuffer.size() != kFramePixels || d.turnedFrame.size() != kFramePixels) {
        return;
    }
    turnQuarter<kPortraitWidth, kPortraitHeight, false>(d.turnedFrame.data(), d.backBuffer.data());
}

void upscale2x565(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h) {
    upscale2x565In(widestDoublingForm(), dst, src, w, h);
}

void presentFrame() {
    Display& d = display();
    const uint32_t orientation = d.displayOrientation;
    const bool buffersMade = d.backBuffer.size() == kFramePixels;
    if (!buffersMade || (orientation != kDisplayUpright && orientation != kDisplayQuarterTurn &&
                         orientation != kDisplayThreeQuarters)) {
        platform::keepLastFrame();  // a half turn or an unknown value: the window keeps its picture
        return;
    }
    const bool portrait = d.portraitLayout();
    if (!d.presentedFrame.empty() && d.presentedOrientation == orientation && d.presentedPortrait == portrait &&
        d.presentedFrame == d.backBuffer) {
        platform::keepLastFrame();
        return;
    }
    d.presentedFrame = d.backBuffer;
    d.presentedOrientation = orientation;
    d.presentedPortrait = portrait;
    if (orientation == kDisplayUpright) {
        // Window 480 by 800: the landscape frame is turned first; the
        // portrait frame already stands upright.
        const uint16_t* frame = d.backBuffer.data();
        if (!portrait) {
            rotateFrame90();
            frame = d.turnedFrame.data();
        }
        upscale2x565(d.uprightFrame.data(), frame, kPortraitWidth, kPortraitHeight);
        platform::presentFrame(d.uprightFrame.data(), 2 * kPortraitWidth, 2 * kPortraitHeight);
        return;
    }
    // Window 800 by 480: the portrait frame is turned back a quarter turn
    // so that it stands upright for a handset held upright.
    const uint16_t* frame = d.backBuffer.data();
    if (portrait) {
        rotateFrame270();
        frame = d.turnedFrame.data();
    }
    upscale2x565(d.landscapeFrame.data(), frame, kLandscapeWidth, kLandscapeHeight);
    platform::presentFrame(d.landscapeFrame.data(), 2 * kLandscapeWidth, 2 * kLandscapeHeight);
}

bool isPortrait(const GameApp& app) {
    return app.orientationMode == 1 || app.orientationMode == 4;
}

void setScreenOrientation(GameApp& app, int32_t mode) {
    getSettings().orientationMode = static_cast<uint8_t>(mode);
    app.orientationMode = mode;
    Display& d = display();
    const bool portrait = isPortrait(app);
    const int32_t w = portrait ? kPortraitWidth : kLandscapeWidth;
    const int32_t h = portrait ? kPortraitHeight : kLandscapeHeight;
    if (w != d.gameWidth || h != d.gameHeight) {
        d.gameWidth = w;
        d.gameHeight = h;
        // The old picture read at the new row length would be noise.
        clearFrame(d.backBuffer);
        // The blitter and the canvas walk the same back buffer at the new
        // row length and clip to the new screen.
        content::BlitState& blit = content::blitState();
        blit.targetPitch = w;
        blit.targetHeight = h;
        bindScreenCanvas(app);
    }
    // The projection and both viewports follow the layout.
    if (scene::Engine3D* engine = scene::engine3D()) {
        engine->setScreenSize(w, h);
        engine->setFieldOfView(engine->fieldOfView, static_cast<float>(w) / static_cast<float>(h));
        engine->setViewport(0, 0, w, h);
    }
    if (GameState* top = app.states.top()) {
        const uint64_t token = app.states.topToken();
        top->relayout();
        if (app.states.topToken() == token && (top->isKind(kKindMenuScreen) || top->isKind(kKindPauseMenu))) {
            top->resume();
        }
    }
}

}  // namespace core
