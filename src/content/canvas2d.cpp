#include "content/canvas2d.h"

#include <algorithm>
#include <cstddef>

#include "content/blit_state.h"

namespace content {
namespace {

// The area the primitives may draw in: the game screen (W by H), and
// bounded by the canvas itself so that a canvas smaller than the screen is
// never overrun. Empty while the canvas has no pixels.
struct DrawArea {
    int32_t width = 0;
    int32_t height = 0;
};

DrawArea drawArea(const Canvas2D& canvas) {
    if (canvas.pixels == nullptr) {
        return {};
    }
    return {std::max(0, canvas.width), std::max(0, canvas.height)};
}

// A rectangle clipped to columns 0..width - 1 and rows 0..height - 1.
struct Span {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

bool clipRect(int32_t x, int32_t y, int32_t w, int32_t h, const DrawArea& area, Span& out) {
    int64_t x0 = x;
    int64_t y0 = y;
    int64_t x1 = x0 + w;
    int64_t y1 = y0 + h;
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, area.width);
    y1 = std::min<int64_t>(y1, area.height);
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    out = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
           static_cast<int32_t>(y1 - y0)};
    return true;
}

void plot(Canvas2D& canvas, const DrawArea& area, int32_t x, int32_t y) {
    // A pixel in column W or row H (the clip window's far edges) is not written.
    if (x >= 0 && x < area.width && y >= 0 && y < area.height) {
        canvas.pixels[static_cast<std::ptrdiff_t>(y) * canvas.width + x] = canvas.colour565;
    }
}

void horizontalRun(Canvas2D& canvas, int32_t y, int64_t from, int64_t to, const DrawArea& area) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, area.width);
    if (y < 0 || y >= area.height || from >= to) {
        return;
    }
    uint16_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.width;
    std::fill(row + from, row + to, canvas.colour565);
}

void verticalRun(Canvas2D& canvas, int32_t x, int64_t from, int64_t to, const DrawArea& area) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, area.height);
    if (x < 0 || x >= area.width) {
        return;
    }
    for (int64_t y = from; y < to; ++y) {
        canvas.pixels[y * canvas.width + x] = canvas.colour565;
    }
}

enum Outcode : int32_t {
    kBelow = 1,  // y > height
    kAbove = 2,  // y < 0
    kRight = 4,  // x > width
    kLeft = 8,   // x < 0
};

int32_t outcode(int64_t x, int64_t y, int64_t width, int64_t height) {
    int32_t code = 0;
    if (x < 0) {
        code |= kLeft;
    } else if (x > width) {
        code |= kRight;
    }
    if (y < 0) {
        code |= kAbove;
    } else if (y > height) {
        code |= kBelow;
    }
    return code;
}

// (distance x slope) >> 16 with a 16.16 slope. A moved end stays between
// the two ends it had, so the result stays near the 32-bit range; the wide
// product and the limit of +-2^40 only keep the arithmetic defined.
int64_t advance(int64_t distance, int64_t slope) {
    constexpr int64_t kLimit = int64_t{1} << 40;
    const __int128 moved = (static_cast<__int128>(distance) * slope) >> 16;
    return static_cast<int64_t>(std::clamp<__int128>(moved, -kLimit, kLimit));
}

// Moves an end outside the window to the boundary of its highest outcode bit.
void moveToBoundary(int64_t& x, int64_t& y, int32_t code, int64_t width, int64_t height, int64_t slopeYX,
                    int64_t slopeXY) {
    if ((code & kLeft) != 0) {
        y += advance(-x, slopeYX);
        x = 0;
    } else if ((code & kRight) != 0) {
        y += advance(width - x, slopeYX);
        x = width;
    } else if ((code & kAbove) != 0) {
        x += advance(-y, slopeXY);
        y = 0;
    } else if ((code & kBelow) != 0) {
        x += advance(height - y, slopeXY);
        y = height;
    }
}

}  // namespace

void setClipRect2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
    int64_t cx = x;
    int64_t cy = y;
    int64_t cw = w;
    int64_t ch = h;
    if (cx < 0) {
        cw += cx;
        cx = 0;
    }
    if (cy < 0) {
        ch += cy;
        cy = 0;
    }
    if (cx + cw > canvas.width) {
        cw = canvas.width - cx;
    }
    if (cy + ch > canvas.height) {
        ch = canvas.height - cy;
    }
    if (cw < 1 || ch < 1) {
        canvas.clipX0 = canvas.clipY0 = canvas.clipX1 = canvas.clipY1 = canvas.clipW = canvas.clipH = 0;
        return;
    }
    canvas.clipX0 = static_cast<int32_t>(cx);
    canvas.clipY0 = static_cast<int32_t>(cy);
    canvas.clipX1 = static_cast<int32_t>(cx + cw);
    canvas.clipY1 = static_cast<int32_t>(cy + ch);
    canvas.clipW = static_cast<int32_t>(cw);
    canvas.clipH = static_cast<int32_t>(ch);
    BlitState& blit = blitState();
    blit.clipX = canvas.clipX0;
    blit.clipY = canvas.clipY0;
    blit.clipW = std::min(canvas.clipW, blit.targetPitch);
    blit.clipH = std::min(canvas.clipH, blit.targetHeight);
}

void fillRect2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
    Span r;
    if (!clipRect(x, y, w, h, drawArea(canvas), r)) {
        return;
    }
    for (int32_t row = r.y; row < r.y + r.h; ++row) {
        uint16_t* p = canvas.pixels + static_cast<std::ptrdiff_t>(row) * canvas.width + r.x;
        std::fill(p, p + r.w, canvas.colour565);
    }
}

void blendRect2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
    Span r;
    if (!clipRect(x, y, w, h, drawArea(canvas), r)) {
        return;
    }
    // kept: no shortcut for alpha 0 or 255 (255 with red 255 gives 31).
    const uint32_t a = canvas.colour >> 24;
    const uint32_t keep = 255 - a;
    const uint32_t red = ((canvas.colour >> 16) & 255) * a;
    const uint32_t green = ((canvas.colour >> 8) & 255) * a;
    const uint32_t blue = (canvas.colour & 255) * a;
    for (int32_t row = r.y; row < r.y + r.h; ++row) {
        uint16_t* p = canvas.pixels + static_cast<std::ptrdiff_t>(row) * canvas.width + r.x;
        for (int32_t i = 0; i < r.w; ++i) {
            const uint32_t d = p[i];
            const uint32_t r5 = (red + keep * ((d >> 11) << 3)) >> 11;
            const uint32_t g6 = (green + keep * (((d >> 5) & 63) << 2)) >> 10;
            const uint32_t b5 = (blue + keep * ((d & 31) << 3)) >> 11;
            p[i] = static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
        }
    }
}

int32_t clipLine2D(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t width, int32_t height) {
    // One end moves per pass and the codes are tested again after each move:
    // moving both ends before the test can swap them across a corner for
    // ever, as (383, -103) to (923, 227) does. Four moves settle any line;
    // the bound only guards the loop.
    constexpr int kMaxMoves = 8;
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    const int64_t w = width;
    const int64_t h = height;
    int32_t codeA = outcode(ax, ay, w, h);
    int32_t codeB = outcode(bx, by, w, h);
    const int64_t slopeYX = ax != bx ? ((by - ay) * 65536) / (bx - ax) : 0;  // 16.16
    const int64_t slopeXY = ay != by ? ((bx - ax) * 65536) / (by - ay) : 0;
    for (int moves = 0;; ++moves) {
        if ((codeA & codeB) != 0 || moves > kMaxMoves) {
            return 0;
        }
        if ((codeA | codeB) == 0 || ax == bx || ay == by) {
            break;
        }
        if (codeA != 0) {
            moveToBoundary(ax, ay, codeA, w, h, slopeYX, slopeXY);
            codeA = outcode(ax, ay, w, h);
        } else {
            moveToBoundary(bx, by, codeB, w, h, slopeYX, slopeXY);
            codeB = outcode(bx, by, w, h);
        }
    }
    // A vertical line has its y values clamped to 0..height, a horizontal one
    // its x values to 0..width; for the others the clamp changes nothing.
    x0 = static_cast<int32_t>(std::clamp<int64_t>(ax, 0, w));
    y0 = static_cast<int32_t>(std::clamp<int64_t>(ay, 0, h));
    x1 = static_cast<int32_t>(std::clamp<int64_t>(bx, 0, w));
    y1 = static_cast<int32_t>(std::clamp<int64_t>(by, 0, h));
    return 1;
}

void drawLine2D(Canvas2D& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const DrawArea area = drawArea(canvas);
    if (area.width == 0 || area.height == 0 || clipLine2D(x0, y0, x1, y1, area.width, area.height) == 0) {
        return;
    }
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    const int32_t stepX = dx < 0 ? -1 : 1;
    const int32_t stepY = dy < 0 ? -1 : 1;
    const int32_t extentX = dx < 0 ? -dx : dx;
    const int32_t extentY = dy < 0 ? -dy : dy;
    // Bresenham along the major axis; the end point is not plotted, so a
    // line of one point draws nothing.
    const bool yMajor = extentY >= extentX;
    const int32_t major = yMajor ? extentY : extentX;
    const int32_t minor = yMajor ? extentX : extentY;
    int32_t x = x0;
    int32_t y = y0;
    int32_t error = 0;
    for (int32_t i = 0; i < major; ++i) {
        plot(canvas, area, x, y);
        if (yMajor) {
            y += stepY;
        } else {
            x += stepX;
        }
        error += 2 * minor;
        if (error > major) {
            error -= 2 * major;
            if (yMajor) {
                x += stepX;
            } else {
                y += stepY;
            }
        }
    }
}

void drawRectOutline2D(Canvas2D& canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
    const DrawArea area = drawArea(canvas);
    const int64_t right = int64_t{x} + w;
    const int64_t bottom = int64_t{y} + h;
    horizontalRun(canvas, y, x, right + 1, area);
    if (bottom >= 0 && bottom < area.height) {
        horizontalRun(canvas, static_cast<int32_t>(bottom), x, right + 1, area);
    }
    verticalRun(canvas, x, y, bottom + 1, area);
    if (right >= 0 && right < area.width) {
        verticalRun(canvas, static_cast<int32_t>(right), y, bottom + 1, area);
    }
}

}  // namespace content
