#pragma once
// A triangle as its set-up hands it to the span kind that draws it: the two
// edges of its upper part and the edge that takes over at its middle corner.
// The set-up's walk (triangle_setup.cpp) turns them into the rows that have
// pixels to draw, each with its span record; the span kind then draws those
// rows one after another with its row inlined and its per-triangle work
// (span_common.h's SpanSetup) done once. Walk and drawing are two loops so
// that each keeps its own few values in registers.

#include <algorithm>
#include <cstdint>

#include "render/internal/raster_state.h"
#include "render/internal/span_common.h"
#include "render/render_context.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Rows first to end - 1 of the frame.
struct RowLimits {
    int32_t first;
    int32_t end;
};

// One row of a triangle with pixels to draw: its first pixel's offset from
// the frame's (in the colour, depth and mask buffers alike) and its span
// record.
struct RowSpan {
    ptrdiff_t offset;
    SpanRecord record;
};

// The rows a triangle's walk hands over at once; a triangle taller than
// this is walked in windows of as many rows.
constexpr int32_t kRowWindow = 256;

// The two edges a walk steps, one value at a time.
class PlainEdgePair {
public:
    PlainEdgePair(const Edge& left, const Edge& right) : left_(left), right_(right) {}
    int32_t leftX() const { return static_cast<int32_t>(left_.x); }
    int32_t rightX() const { return static_cast<int32_t>(right_.x); }
    void step() {
        left_.step();
        right_.step();
    }
    void advance(int32_t rows) {
        left_.advance(rows);
        right_.advance(rows);
    }
    void replace(bool left, const Edge& e) { (left ? left_ : right_) = e; }
    void record(SpanRecord& r) const {
        r = {static_cast<int32_t>(left_.x),  static_cast<int32_t>(right_.x), static_cast<int32_t>(left_.z),
             static_cast<int32_t>(right_.z), static_cast<int32_t>(left_.u),  static_cast<int32_t>(right_.u),
             static_cast<int32_t>(left_.v),  static_cast<int32_t>(right_.v)};
    }

private:
    Edge left_, right_;
};

#if defined(__SSE2__)
// The same with each edge's x, z, u and v in one register: a row's step is
// two adds, and its record two interleaves of the two edges.
class VectorEdgePair {
public:
    VectorEdgePair(const Edge& left, const Edge& right) {
        replace(true, left);
        replace(false, right);
    }
    int32_t leftX() const { return _mm_cvtsi128_si32(left_); }
    int32_t rightX() const { return _mm_cvtsi128_si32(right_); }
    void step() {
        left_ = _mm_add_epi32(left_, dLeft_);
        right_ = _mm_add_epi32(right_, dRight_);
    }
    // Rarely: the rows above a window or the viewport.
    void advance(int32_t rows) {
        const __m128i n = _mm_set1_epi32(rows);
        left_ = _mm_add_epi32(left_, times(dLeft_, n));
        right_ = _mm_add_epi32(right_, times(dRight_, n));
    }
    void replace(bool left, const Edge& e) {
        const auto* words = reinterpret_cast<const __m128i*>(&e);
        (left ? left_ : right_) = _mm_loadu_si128(words);
        (left ? dLeft_ : dRight_) = _mm_loadu_si128(words + 1);
    }
    void record(SpanRecord& r) const {
        auto* words = reinterpret_cast<__m128i*>(&r);
        _mm_storeu_si128(words, _mm_unpacklo_epi32(left_, right_));
        _mm_storeu_si128(words + 1, _mm_unpackhi_epi32(left_, right_));
    }

private:
    static_assert(sizeof(Edge) == 32 && sizeof(SpanRecord) == 32);
    // Each 32-bit lane times n, wrapping.
    static __m128i times(__m128i a, __m128i n) {
        const __m128i even = _mm_mul_epu32(a, n);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(n, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }

    __m128i left_, right_, dLeft_, dRight_;
};
using EdgePair = VectorEdgePair;
#else
using EdgePair = PlainEdgePair;
#endif

// Rows y0 to y1 - 1 of the window between the pair's edges, into out from
// n on; false once the window's end row is reached.
template <class Pair>
bool collectPart(RowLimits window, int32_t y0, int32_t y1, Pair& edges, int32_t frameWidth, RowSpan* out, int32_t& n) {
    if (y0 >= window.end) {
        return false;
    }
    int32_t y = y0;
    if (y < window.first) {
        const int32_t skipped = std::min(window.first, y1) - y;
        edges.advance(skipped);
        y += skipped;
    }
    const int32_t stop = std::min(y1, window.end);
    ptrdiff_t offset = static_cast<ptrdiff_t>(y) * frameWidth;
    for (; y < stop; ++y, offset += frameWidth, edges.step()) {
        if ((edges.rightX() >> 15) > (edges.leftX() >> 15)) {
            out[n].offset = offset;
            edges.record(out[n].record);
            ++n;
        }
    }
    return y1 < window.end;
}

// The rows of `window` that the triangle draws, top to bottom, into `out`
// (kRowWindow entries); their count. Rows whose ends share a whole pixel
// draw nothing and are left out. The edges are stepped one row at a time
// and advanced over the rows above the window, as the walk of the whole
// frame steps them.
template <class Pair>
int32_t collectRowsWith(const TriangleRows& t, RowLimits window, int32_t frameWidth, RowSpan* out) {
    int32_t n = 0;
    Pair edges(t.left, t.right);
    if (!collectPart(window, t.top, t.middle, edges, frameWidth, out, n) || t.middle == t.bottom) {
        return n;
    }
    edges.replace(t.lowerOnLeft, t.lower);
    collectPart(window, t.middle, t.bottom, edges, frameWidth, out, n);
    return n;
}

// collectRowsWith<EdgePair>, compiled once.
int32_t collectRows(const TriangleRows& t, RowLimits window, int32_t frameWidth, RowSpan* out);

}  // namespace span

// What each compilation of the span code (span_common.h) has of its own.
namespace span::inline OSTRAVEL_SPAN_LANES {

// The rows a triangle may draw.
// bounded: rows stop at the frame's last row as well as the viewport's end
// row: the portrait layout's viewport is taller than the frame.
inline RowLimits rowLimits(const RenderContext& c) {
    return {std::max(c.viewportY, 0), std::min(c.viewportHeight, c.frameHeight)};
}

// The table's routine for every row of a triangle.
template <class Kind>
void triangleRows(RenderContext& c, const TriangleRows& t) {
    SpanSetup setup;
    if (!Kind::prepare(c, setup)) {
        return;
    }
    const RowLimits rows = rowLimits(c);
    const int32_t end = std::min(rows.end, t.bottom);
    RowSpan spans[kRowWindow];
    for (int32_t first = std::max(rows.first, t.top); first < end; first += kRowWindow) {
        const int32_t n = collectRows(t, {first, std::min(end, first + kRowWindow)}, c.frameWidth, spans);
        for (int32_t i = 0; i < n; ++i) {
            const SpanRecord& r = spans[i].record;
            // The walk left out the rows without pixels: the row's own test
            // for them can go.
            if ((r.xRight >> 15) <= (r.xLeft >> 15)) {
                __builtin_unreachable();
            }
            Kind::row(setup, spans[i].offset, r);
        }
    }
}

}  // namespace span::inline OSTRAVEL_SPAN_LANES
}  // namespace render
