#pragma once
// What the renderer draws into: a pixel buffer behind a small interface.

#include <cstdint>

#include "base/alloc_hooks.h"

namespace render {

class RenderSurface : public base::HookAllocated {
public:
    virtual ~RenderSurface() = default;
    virtual int32_t surfaceKind() const = 0;
    virtual uint16_t* surfacePixels() const = 0;
};

// A surface over a 16-bit pixel buffer, which it frees through the
// allocation hooks only when it owns it.
class BufferSurface : public RenderSurface {
public:
    ~BufferSurface() override;
    int32_t surfaceKind() const override { return 1; }
    uint16_t* surfacePixels() const override { return pixels; }

    uint8_t bitsPerPixel = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t pitch = 0;  // bytes a row
    uint8_t ownsPixels = 0;
    uint16_t* pixels = nullptr;

protected:
    BufferSurface() = default;
};

// The back buffer as the renderer sees it: 16 bits, pitch twice the width,
// pixels owned by the display.
class WindowSurface : public BufferSurface {
public:
    WindowSurface(uint16_t* backBuffer, uint16_t screenWidth, uint16_t screenHeight);
    int32_t surfaceKind() const override { return 2; }
};

}  // namespace render
