#pragma once
// A triangle as its set-up hands it to the span kind that draws it: the two
// edges of its upper part and the edge that takes over at its middle corner,
// walked one row at a time. Each span kind instantiates the walk with its
// row inlined, so a row costs no call, and the set-up's per-triangle work
// (span_common.h's SpanSetup) is done once a triangle.

#include <algorithm>
#include <cstdint>

#include "render/internal/raster_state.h"
#include "render/internal/span_common.h"
#include "render/render_context.h"

namespace render {

// Running values in 32-bit words that wrap; x in 16.15 fixed point.
struct Edge {
    uint32_t x, z, u, v;
    uint32_t dx, dz, du, dv;

    void advance(int32_t rows) {
        const auto n = static_cast<uint32_t>(rows);
        x += dx * n;
        z += dz * n;
        u += du * n;
        v += dv * n;
    }
    void step() {
        x += dx;
        z += dz;
        u += du;
        v += dv;
    }
};

// Rows top to middle - 1 between left and right; then, with `lower` in
// place of the left edge (lowerOnLeft) or the right one, rows middle to
// bottom - 1. A flat top has no upper part: top = middle.
struct TriangleRows {
    int32_t top;
    int32_t middle;
    int32_t bottom;
    Edge left;
    Edge right;
    Edge lower;
    bool lowerOnLeft;
};

namespace span {

// The rows a triangle may draw.
// bounded: rows stop at the frame's last row as well as the viewport's end
// row: the portrait layout's viewport is taller than the frame.
struct RowLimits {
    int32_t first;
    int32_t end;
};

inline RowLimits rowLimits(const RenderContext& c) {
    return {std::max(c.viewportY, 0), std::min(c.viewportHeight, c.frameHeight)};
}

// Rows y0 to y1 - 1 between two edges; false once the end row is reached.
// A row whose ends share a whole pixel draws nothing and is not handed on.
template <class Kind>
bool walkPart(const SpanSetup& s, RowLimits rows, int32_t y0, int32_t y1, Edge& left, Edge& right) {
    if (y0 >= rows.end) {
        return false;
    }
    int32_t y = y0;
    if (y < rows.first) {
        const int32_t skipped = std::min(rows.first, y1) - y;
        left.advance(skipped);
        right.advance(skipped);
        y += skipped;
    }
    const int32_t stop = std::min(y1, rows.end);
    uint16_t* row = s.colourBuffer + static_cast<ptrdiff_t>(y) * s.frameWidth;
    for (; y < stop; ++y) {
        if ((static_cast<int32_t>(right.x) >> 15) > (static_cast<int32_t>(left.x) >> 15)) {
            const SpanRecord record{static_cast<int32_t>(left.x), static_cast<int32_t>(right.x),
                                    static_cast<int32_t>(left.z), static_cast<int32_t>(right.z),
                                    static_cast<int32_t>(left.u), static_cast<int32_t>(right.u),
                                    static_cast<int32_t>(left.v), static_cast<int32_t>(right.v)};
            Kind::row(s, row, record);
        }
        row += s.frameWidth;
        left.step();
        right.step();
    }
    return y1 < rows.end;
}

// The table's routine for every row of a triangle.
template <class Kind>
void triangleRows(RenderContext& c, const TriangleRows& t) {
    SpanSetup setup;
    if (!Kind::prepare(c, setup)) {
        return;
    }
    const RowLimits rows = rowLimits(c);
    Edge left = t.left;
    Edge right = t.right;
    if (!walkPart<Kind>(setup, rows, t.top, t.middle, left, right) || t.middle == t.bottom) {
        return;
    }
    (t.lowerOnLeft ? left : right) = t.lower;
    walkPart<Kind>(setup, rows, t.middle, t.bottom, left, right);
}

}  // namespace span
}  // namespace render
