#include "core/display.h"

#include <algorithm>
#include <cstddef>

#include "content/blit_state.h"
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
void turnQuarter(uint16_t* __restrict dst, const uint16_t* __restrict src) {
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

// Doubles `pairs` pairs of source pixels of rows r0 and r1 (r1 follows r0)
// into destination rows d0 and d1, two source pixels per step. The right
// neighbour of a row's last pixel is the pixel that follows it in memory.
void doubleRowPairs(uint16_t* __restrict d0, uint16_t* __restrict d1, const uint16_t* __restrict r0,
                    const uint16_t* __restrict r1, int32_t pairs) {
    for (int32_t i = 0; i < pairs; ++i) {
        const uint32_t a = r0[2 * i];
        const uint32_t b = r0[2 * i + 1];
        const uint32_t bRight = r0[2 * i + 2];
        const uint32_t c = r1[2 * i];
        const uint32_t d = r1[2 * i + 1];
        const uint32_t dRight = r1[2 * i + 2];
        d0[4 * i] = static_cast<uint16_t>(a);
        d0[4 * i + 1] = static_cast<uint16_t>(avg565(a, b));
        d0[4 * i + 2] = static_cast<uint16_t>(b);
        d0[4 * i + 3] = static_cast<uint16_t>(avg565(b, bRight));
        d1[4 * i] = static_cast<uint16_t>(avg565(a, c));
        d1[4 * i + 1] = static_cast<uint16_t>(avg4565(a, b, c, d));
        d1[4 * i + 2] = static_cast<uint16_t>(avg565(b, d));
        d1[4 * i + 3] = static_cast<uint16_t>(avg4565(b, bRight, d, dRight));
    }
}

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
    if (dst == nullptr || src == nullptr || w < 2 || (w & 1) != 0 || h < 2) {
        return;
    }
    const int32_t pairs = w / 2;
    const std::ptrdiff_t dstPitch = 2 * static_cast<std::ptrdiff_t>(w);
    // The last source row is not doubled: the last two destination rows keep
    // what they hold.
    for (int32_t y = 0; y + 1 < h; ++y) {
        const uint16_t* r0 = src + static_cast<std::ptrdiff_t>(y) * w;
        const uint16_t* r1 = r0 + w;
        uint16_t* d0 = dst + 2 * static_cast<std::ptrdiff_t>(y) * dstPitch;
        uint16_t* d1 = d0 + dstPitch;
        if (y + 2 < h) {
            doubleRowPairs(d0, d1, r0, r1, pairs);
            continue;
        }
        // The last doubled row: the last pixel's right neighbour in the row
        // below would lie one beyond the source; the pixel itself stands in.
        doubleRowPairs(d0, d1, r0, r1, pairs - 1);
        const uint32_t a = r0[w - 2];
        const uint32_t b = r0[w - 1];
        const uint32_t bRight = r1[0];
        const uint32_t c = r1[w - 2];
        const uint32_t dd = r1[w - 1];
        uint16_t* o0 = d0 + dstPitch - 4;
        uint16_t* o1 = d1 + dstPitch - 4;
        o0[0] = static_cast<uint16_t>(a);
        o0[1] = static_cast<uint16_t>(avg565(a, b));
        o0[2] = static_cast<uint16_t>(b);
        o0[3] = static_cast<uint16_t>(avg565(b, bRight));
        o1[0] = static_cast<uint16_t>(avg565(a, c));
        o1[1] = static_cast<uint16_t>(avg4565(a, b, c, dd));
        o1[2] = static_cast<uint16_t>(avg565(b, dd));
        o1[3] = static_cast<uint16_t>(avg4565(b, bRight, dd, dd));
    }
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
