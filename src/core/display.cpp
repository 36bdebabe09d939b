#include "core/display.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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
constexpr size_t kFrameSize = kFramePixels;  // pixels, as a size

// The first pixel at which the back buffer differs from the frame the
// window shows, compared a run at a time; kFrameSize when they are equal.
size_t firstChangedPixel(const uint16_t* now, const uint16_t* shown) {
    constexpr size_t kRun = 2048;  // pixels
    for (size_t at = 0; at < kFrameSize; at += kRun) {
        const size_t n = std::min(kRun, kFrameSize - at);
        if (std::memcmp(now + at, shown + at, n * sizeof(uint16_t)) != 0) {
            return at;
        }
    }
    return kFrameSize;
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
    turnQuarter565(true, d.turnedFrame.data(), d.backBuffer.data(), kLandscapeWidth, kLandscapeHeight);
}

void rotateFrame270() {
    Display& d = display();
    if (d.backBuffer.size() != kFramePixels || d.turnedFrame.size() != kFramePixels) {
        return;
    }
    turnQuarter565(false, d.turnedFrame.data(), d.backBuffer.data(), kPortraitWidth, kPortraitHeight);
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
    const bool sameView = d.presentedFrame.size() == kFramePixels && d.presentedOrientation == orientation &&
                          d.presentedPortrait == portrait;
    const size_t changed = sameView ? firstChangedPixel(d.backBuffer.data(), d.presentedFrame.data()) : 0;
    if (changed == kFrameSize) {
        platform::keepLastFrame();
        return;
    }
    // Only what follows the first change needs copying; the part before it
    // is the same.
    d.presentedFrame.resize(kFrameSize);  // the capacity is there: no allocation
    std::memcpy(d.presentedFrame.data() + changed, d.backBuffer.data() + changed,
                (kFrameSize - changed) * sizeof(uint16_t));
    d.presentedOrientation = orientation;
    d.presentedPortrait = portrait;
    // The quarter turn is taken with the doubling, in one pass: the bytes of
    // rotateFrame90 (or rotateFrame270) followed by upscale2x565.
    const DoublingForm form = widestDoublingForm();
    if (orientation == kDisplayUpright) {
        // Window 480 by 800: the landscape frame is turned first; the
        // portrait frame already stands upright.
        if (portrait) {
            upscale2x565(d.uprightFrame.data(), d.backBuffer.data(), kPortraitWidth, kPortraitHeight);
        } else {
            turnAndDouble565In(form, true, d.uprightFrame.data(), d.backBuffer.data(), kLandscapeWidth,
                               kLandscapeHeight);
        }
        platform::presentFrame(d.uprightFrame.data(), 2 * kPortraitWidth, 2 * kPortraitHeight);
        return;
    }
    // Window 800 by 480: the portrait frame is turned back a quarter turn
    // so that it stands upright for a handset held upright.
    if (portrait) {
        turnAndDouble565In(form, false, d.landscapeFrame.data(), d.backBuffer.data(), kPortraitWidth, kPortraitHeight);
    } else {
        upscale2x565(d.landscapeFrame.data(), d.backBuffer.data(), kLandscapeWidth, kLandscapeHeight);
    }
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
