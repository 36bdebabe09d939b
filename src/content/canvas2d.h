#pragma once
// Canvas2D: the 2D drawing target over the RGB565 back buffer, with a clip
// rectangle and a current colour, and its plain primitives: filled and
// blended rectangles, lines and rectangle outlines.

#include <cstdint>

namespace content {

struct Canvas2D {
    uint16_t* pixels = nullptr;  // the RGB565 back buffer, not owned
    int32_t width = 0;           // pixels per row; also the row pitch. The game screen's
    int32_t height = 0;          // size in the layout in force.
    // Bounds the unblended indexed-image blits; right and bottom exclusive.
    // All six are 0 when the last clip asked for was empty.
    int32_t clipX0 = 0;
    int32_t clipY0 = 0;
    int32_t clipX1 = 0;
    int32_t clipY1 = 0;
    int32_t clipW = 0;
    int32_t clipH = 0;
    uint32_t colour = 0;     // 0xAARRGGBB, what blendRect2D blends
    uint16_t colour565 = 0;  // the opaque primitives' colour
};

// Sets the canvas clip rectangle (limited to the canvas) and the clip
// window of the sprite-bank blitter; an empty result clears the canvas clip
// and leaves the blitter's window as it was.
void setClipRect2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h);

// The primitives clip against the whole canvas (the game screen), not
// against the canvas clip rectangle.
void fillRect2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h);
// Blends `colour` over the pixels by its alpha byte.
void blendRect2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h);
// A line in colour565; the end point is not plotted.
void drawLine2D(Canvas2D& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The four edges of the rectangle covering columns x..x + w and rows y..y + h.
void drawRectOutline2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h);

// Cohen-Sutherland against x 0..width, y 0..height (edges included): 1 and
// the moved ends when part of the line is visible, 0 when it is rejected.
int32_t clipLine2D(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t width, int32_t height);

}  // namespace content
