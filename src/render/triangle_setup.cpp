// Triangle set-up: orders the corners by row, walks the left and right edges
// one row at a time in fixed point and hands each row to the triangle's span
// routine. Corners are whole pixels and every edge starts exactly at its
// upper corner, so there is no sub-pixel correction.

#include <algorithm>
#include <array>

#include "math/tables.h"
#include "render/internal/raster_routines.h"
#include "render/internal/span_common.h"
#include "render/internal/stages.h"
#include "render/render_context.h"

namespace render {
namespace {

using math::wrapAdd;
using math::wrapMul;
using math::wrapSub;

// What the edges carry besides x.
enum class Carry {
    TextureOnly,  // u and v
    Depth,        // z, u and v
    Perspective,  // z, u times z and v times z
};

// One corner with the values its edges carry.
struct Corner {
    int32_t x, y;
    int32_t z, u, v;
};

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

// The edge from p down to q (q.y > p.y). Its x step is a 32-bit product
// with the truncated reciprocal, so an edge falls slightly short of its
// lower corner, never beyond it.
Edge makeEdge(const Corner& p, const Corner& q, const uint32_t* reciprocal) {
    const uint32_t r = reciprocal[q.y - p.y] >> 15;
    Edge e{};
    e.x = static_cast<uint32_t>(p.x) << 15;
    e.z = static_cast<uint32_t>(p.z);
    e.u = static_cast<uint32_t>(p.u);
    e.v = static_cast<uint32_t>(p.v);
    e.dx = static_cast<uint32_t>(wrapMul(q.x - p.x, static_cast<int32_t>(r)));
    e.dz = span::step64(p.z, q.z, r);
    e.du = span::step64(p.u, q.u, r);
    e.dv = span::step64(p.v, q.v, r);
    return e;
}

// The amount that brings the smallest coordinate into 32768..65535; textures
// repeat every 32768, so the image is unchanged.
int32_t textureBias(int32_t smallest) {
    constexpr int32_t kWhole = ~32767;
    if (smallest >= 0) {
        return 32768 - (smallest & kWhole);
    }
    return wrapAdd(32768, wrapSub(32767, smallest) & kWhole);
}

void biasTextureCoordinates(TriangleRecord& r) {
    for (int32_t axis = 0; axis < 2; ++axis) {
        const int32_t smallest = std::min({r.uv[0][axis], r.uv[1][axis], r.uv[2][axis]});
        const int32_t bias = textureBias(smallest);
        for (auto& uv : r.uv) {
            uv[axis] = wrapAdd(uv[axis], bias);
        }
    }
}

template <Carry What>
Corner cornerOf(const TriangleRecord& r, int32_t k) {
    const TransformedVertex& vertex = *r.vertex[k];
    Corner c{vertex.screenX, vertex.screenY, 0, r.uv[k][0], r.uv[k][1]};
    if constexpr (What != Carry::TextureOnly) {
        c.z = wrapMul(vertex.invDepth, 8);
    }
    if constexpr (What == Carry::Perspective) {
        c.u = static_cast<int32_t>((static_cast<int64_t>(c.u) * c.z) >> 15);
        c.v = static_cast<int32_t>((static_cast<int64_t>(c.v) * c.z) >> 15);
    }
    return c;
}

// Top to bottom; corners on one row keep their order.
void sortByRow(std::array<Corner, 3>& k) {
    if (k[1].y < k[0].y) {
        std::swap(k[0], k[1]);
    }
    if (k[2].y < k[1].y) {
        std::swap(k[1], k[2]);
        if (k[1].y < k[0].y) {
            std::swap(k[0], k[1]);
        }
    }
}

// The rows a triangle may draw.
// bounded: rows stop at the frame's last row as well as the viewport's end
// row: the portrait layout's viewport is taller than the frame.
struct RowLimits {
    int32_t first;
    int32_t end;
};

RowLimits rowLimits(const RenderContext& c) {
    return {std::max(c.viewportY, 0), std::min(c.viewportHeight, c.frameHeight)};
}

struct Walk {
    RenderContext& context;
    SpanRoutine routine;
    RowLimits rows;
    SpanRecord record;
};

// Rows y0 to y1 - 1 between two edges; false once the end row is reached.
bool walkPart(Walk& w, int32_t y0, int32_t y1, Edge& left, Edge& right) {
    if (y0 >= w.rows.end) {
        return false;
    }
    int32_t y = y0;
    if (y < w.rows.first) {
        const int32_t skipped = std::min(w.rows.first, y1) - y;
        left.advance(skipped);
        right.advance(skipped);
        y += skipped;
    }
    const int32_t stop = std::min(y1, w.rows.end);
    RenderContext& c = w.context;
    uint16_t* row = c.colourBuffer + static_cast<ptrdiff_t>(y) * c.frameWidth;
    SpanRecord& s = w.record;
    for (; y < stop; ++y) {
        s.xLeft = static_cast<int32_t>(left.x);
        s.xRight = static_cast<int32_t>(right.x);
        s.zLeft = static_cast<int32_t>(left.z);
        s.zRight = static_cast<int32_t>(right.z);
        s.uLeft = static_cast<int32_t>(left.u);
        s.uRight = static_cast<int32_t>(right.u);
        s.vLeft = static_cast<int32_t>(left.v);
        s.vRight = static_cast<int32_t>(right.v);
        w.routine(c, row, s);
        row += c.frameWidth;
        left.step();
        right.step();
    }
    return y1 < w.rows.end;
}

template <Carry What>
void fillTriangle(RenderContext& c, TriangleRecord& r) {
    biasTextureCoordinates(r);
    std::array<Corner, 3> k{cornerOf<What>(r, 0), cornerOf<What>(r, 1), cornerOf<What>(r, 2)};
    sortByRow(k);
    const Corner& a = k[0];
    const Corner& b = k[1];
    const Corner& cc = k[2];
    if (cc.y == a.y) {
        return;
    }
    c.stages->currentSpanRoutine = c.stages->spanRoutines[spanRoutineIndex(r.rasterState)];
    const uint32_t* reciprocal = math::reciprocalTable();
    if (c.stages->currentSpanRoutine == nullptr || c.colourBuffer == nullptr || reciprocal == nullptr) {
        return;
    }
    Walk w{c, c.stages->currentSpanRoutine, rowLimits(c), SpanRecord{}};
    Edge longEdge = makeEdge(a, cc, reciprocal);
    if (a.y == b.y) {
        // Flat top: no upper part.
        Edge shortEdge = makeEdge(b, cc, reciprocal);
        if (b.x >= a.x) {
            walkPart(w, b.y, cc.y, longEdge, shortEdge);
        } else {
            walkPart(w, b.y, cc.y, shortEdge, longEdge);
        }
        return;
    }
    Edge upper = makeEdge(a, b, reciprocal);
    // Equal steps put the middle corner on the right.
    const bool middleOnLeft = static_cast<int32_t>(upper.dx) < static_cast<int32_t>(longEdge.dx);
    Edge& left = middleOnLeft ? upper : longEdge;
    Edge& right = middleOnLeft ? longEdge : upper;
    if (!walkPart(w, a.y, b.y, left, right) || b.y == cc.y) {
        return;
    }
    Edge lower = makeEdge(b, cc, reciprocal);
    if (middleOnLeft) {
        walkPart(w, b.y, cc.y, lower, longEdge);
    } else {
        walkPart(w, b.y, cc.y, longEdge, lower);
    }
}

}  // namespace

void fillTriangleAffine(RenderContext& c, TriangleRecord& r) {
    fillTriangle<Carry::TextureOnly>(c, r);
}

void fillTriangleAffineDepth(RenderContext& c, TriangleRecord& r) {
    fillTriangle<Carry::Depth>(c, r);
}

void fillTrianglePerspective(RenderContext& c, TriangleRecord& r) {
    fillTriangle<Carry::Perspective>(c, r);
}

void fillTrianglePerspectiveDepth(RenderContext& c, TriangleRecord& r) {
    fillTriangle<Carry::Perspective>(c, r);
}

}  // namespace render
