// Triangle set-up: orders the corners by row and makes the left and right
// edges in fixed point; the rows routine of the triangle's span slot
// (triangle_rows.h) walks them one row at a time and draws each row as the
// span routine of that slot would. Corners are whole pixels and every edge
// starts exactly at its upper corner, so there is no sub-pixel correction.

#include <algorithm>
#include <array>

#include "math/tables.h"
#include "render/internal/raster_routines.h"
#include "render/internal/span_common.h"
#include "render/internal/stages.h"
#include "render/internal/triangle_rows.h"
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

// Adds to one coordinate of the three pairs the amount that brings the
// smallest into 32768..65535; textures repeat every 32768, so the image is
// unchanged. The amount is 32768 less the smallest with its low 15 bits
// cleared, in 32-bit words that wrap.
void biasAxis(TriangleRecord& r, int32_t axis) {
    const int32_t smallest = std::min({r.uv[0][axis], r.uv[1][axis], r.uv[2][axis]});
    const int32_t bias = wrapSub(32768, smallest & ~32767);
    for (auto& uv : r.uv) {
        uv[axis] = wrapAdd(uv[axis], bias);
    }
}

void biasTextureCoordinates(TriangleRecord& r) {
    biasAxis(r, 0);
    biasAxis(r, 1);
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

// The corners' places in the record top to bottom; corners on one row keep
// their order.
std::array<int32_t, 3> rowOrder(const TriangleRecord& r) {
    std::array<int32_t, 3> k{0, 1, 2};
    const auto y = [&r](int32_t i) { return r.vertex[i]->screenY; };
    if (y(k[1]) < y(k[0])) {
        std::swap(k[0], k[1]);
    }
    if (y(k[2]) < y(k[1])) {
        std::swap(k[1], k[2]);
        if (y(k[1]) < y(k[0])) {
            std::swap(k[0], k[1]);
        }
    }
    return k;
}

bool allOnOneRow(const TriangleRecord& r) {
    const int32_t y = r.vertex[0]->screenY;
    return r.vertex[1]->screenY == y && r.vertex[2]->screenY == y;
}

template <Carry What>
void fillTriangle(RenderContext& c, TriangleRecord& r) {
    biasTextureCoordinates(r);
    if (allOnOneRow(r)) {
        return;  // no rows: nothing more to work out
    }
    const uint32_t slot = spanRoutineIndex(r.rasterState);
    c.stages->currentSpanRoutine = c.stages->spanRoutines[slot];
    const RowsRoutine drawRows = c.stages->rowsRoutines[slot];
    const uint32_t* reciprocal = math::reciprocalTable();
    if (drawRows == nullptr || c.colourBuffer == nullptr || reciprocal == nullptr) {
        return;
    }
    const std::array<int32_t, 3> order = rowOrder(r);
    const Corner a = cornerOf<What>(r, order[0]);
    const Corner b = cornerOf<What>(r, order[1]);
    const Corner cc = cornerOf<What>(r, order[2]);
    TriangleRows rows;
    rows.top = a.y;
    rows.middle = b.y;
    rows.bottom = cc.y;
    const Edge longEdge = makeEdge(a, cc, reciprocal);
    if (a.y == b.y) {
        // Flat top: no upper part; the edge from B takes B's side at once.
        rows.left = rows.right = longEdge;
        rows.lower = makeEdge(b, cc, reciprocal);
        rows.lowerOnLeft = b.x < a.x;
    } else {
        const Edge upper = makeEdge(a, b, reciprocal);
        // Equal steps put the middle corner on the right.
        rows.lowerOnLeft = static_cast<int32_t>(upper.dx) < static_cast<int32_t>(longEdge.dx);
        rows.left = rows.lowerOnLeft ? upper : longEdge;
        rows.right = rows.lowerOnLeft ? longEdge : upper;
        if (b.y != cc.y) {
            rows.lower = makeEdge(b, cc, reciprocal);
        }
    }
    drawRows(c, rows);
}

}  // namespace

namespace span {

int32_t collectRows(const TriangleRows& t, RowLimits window, int32_t frameWidth, RowSpan* out) {
    return collectRowsWith<EdgePair>(t, window, frameWidth, out);
}

}  // namespace span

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
