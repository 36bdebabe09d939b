#include "core/display.h"

#include "platform/platform.h"

namespace core {

Display& display() {
    static Display d;
    return d;
}

void windowSizeFor(uint32_t rotation, int32_t& width, int32_t& height) {
    const bool upright = rotation == 0;
    width = upright ? 2 * kLandscapeHeight : 2 * kLandscapeWidth;
    height = upright ? 2 * kLandscapeWidth : 2 * kLandscapeHeight;
}

bool createScreenBuffers() {
    Display& d = display();
    d.backBuffer.assign(static_cast<size_t>(kLandscapeWidth * kLandscapeHeight), 0);
    d.windowFrame.assign(static_cast<size_t>(4 * kLandscapeWidth * kLandscapeHeight), 0);
    return true;
}

void releaseScreenBuffers() {
    Display& d = display();
    d.backBuffer = {};
    d.windowFrame = {};
}

void presentFrame() {
    // Stand-in until presentation is built: a black frame of the window's size.
    Display& d = display();
    if (d.displayOrientation != 0 && d.displayOrientation != 1 && d.displayOrientation != 4) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    windowSizeFor(d.displayOrientation, width, height);
    platform::presentFrame(d.windowFrame.data(), width, height);
}

}  // namespace core
