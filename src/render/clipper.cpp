// Triangles that cross the near plane or a side plane are cut in eye space
// when they are drawn; the pieces are drawn at once and never filed.

#include <algorithm>

#include "render/internal/stages.h"
#include "render/internal/triangle_stage.h"
#include "render/render_context.h"

namespace render {
namespace {

using math::mulQ15;
using math::wrapAdd;
using math::wrapNeg;
using math::wrapSub;

using TexCoord = std::array<int32_t, 2>;

// The planes in the order they are cut by, after the near plane.
constexpr uint8_t kSidePlanes[] = {kOutBottom, kOutTop, kOutLeft, kOutRight};

// Distance of a vertex from a plane: inside at 0 or less. The same
// expressions as the outcode tests, so a flagged corner is always outside.
int32_t planeDistance(const RenderContext& c, uint8_t plane, const TransformedVertex& v) {
    switch (plane) {
        case kOutNear:
            return wrapAdd(v.eyeZ, c.nearDepth);
        case kOutBottom:
            return wrapAdd(mulQ15(c.yPlaneNormalY, v.eyeY), mulQ15(c.yPlaneNormalZ, v.eyeZ));
        case kOutTop:
            return wrapAdd(mulQ15(wrapNeg(c.yPlaneNormalY), v.eyeY), mulQ15(c.yPlaneNormalZ, v.eyeZ));
        case kOutLeft:
            return wrapAdd(mulQ15(c.xPlaneNormalX, v.eyeX), mulQ15(c.xPlaneNormalZ, v.eyeZ));
        default:
            return wrapAdd(mulQ15(wrapNeg(c.xPlaneNormalX), v.eyeX), mulQ15(c.xPlaneNormalZ, v.eyeZ));
    }
}

int32_t lerpQ15(int32_t a, int32_t b, int32_t t) {
    return wrapAdd(a, mulQ15(wrapSub(b, a), t));
}

// The vertex and texture coordinates where an edge meets the plane, from the
// inside end a toward the outside end b. False when the work areas are full.
bool cutEdge(RenderContext& c, const TransformedVertex& a, const TexCoord& uvA, int32_t dA, const TransformedVertex& b,
             const TexCoord& uvB, int32_t dB, TransformedVertex*& n, TexCoord& uvN) {
    // bounded: one triangle makes at most 62 new vertices, so this never
    // fills; a full area loses the rest of the triangle, never memory.
    if (c.stages->clipVertexCount >= kClipVertexCapacity) {
        return false;
    }
    // bounded: the pairs are copied into the pieces and never read again
    // once a piece is drawn, so a full area starts over.
    if (c.stages->clipTexCoordCount >= kClipTexCoordCapacity) {
        c.stages->clipTexCoordCount = 0;
    }
    // Never 32768: the new vertex never lands on the outside end.
    const int64_t span = static_cast<int64_t>(dB) - dA;
    const int32_t t = static_cast<int32_t>(std::min<int64_t>((-static_cast<int64_t>(dA) << 15) / span, 32767));
    n = &c.stages->clipVertices[c.stages->clipVertexCount++];
    *n = TransformedVertex{};
    n->eyeX = lerpQ15(a.eyeX, b.eyeX, t);
    n->eyeY = lerpQ15(a.eyeY, b.eyeY, t);
    n->eyeZ = lerpQ15(a.eyeZ, b.eyeZ, t);
    n->depth = 0;
    TexCoord& pair = c.stages->clipTexCoords[c.stages->clipTexCoordCount++];
    pair = {lerpQ15(uvA[0], uvB[0], t), lerpQ15(uvA[1], uvB[1], t)};
    uvN = pair;
    return true;
}

void setCorner(TriangleRecord& piece, int32_t k, TransformedVertex* v, const TexCoord& uv) {
    piece.vertex[k] = v;
    piece.uv[k] = uv;
}

// A new piece with the given corners.
void addPiece(RenderContext& c, const TriangleRecord& from, TransformedVertex* v0, const TexCoord& uv0,
              TransformedVertex* v1, const TexCoord& uv1, TransformedVertex* v2, const TexCoord& uv2) {
    // bounded: at most 32 pieces come of one triangle; without room the
    // second half would be lost, never memory.
    if (c.stages->clipPieceCount >= kClipPieceCapacity) {
        return;
    }
    TriangleRecord& piece = c.stages->clipPieces[c.stages->clipPieceCount++];
    piece = TriangleRecord{};
    piece.rasterState = from.rasterState;
    piece.textureName = from.textureName;
    piece.cullMode = from.cullMode;
    setCorner(piece, 0, v0, uv0);
    setCorner(piece, 1, v1, uv1);
    setCorner(piece, 2, v2, uv2);
}

void killPiece(TriangleRecord& piece) {
    piece.vertex[0] = nullptr;
}

// Cuts one piece by one plane: it may shrink, gain a neighbour or die.
// Takes the piece by index, since a new piece may be added behind it.
void clipTriangleToPlane(RenderContext& c, uint32_t index, const int32_t d[3], const RasterState& state) {
    TriangleRecord& piece = c.stages->clipPieces[index];
    piece.rasterState = state;
    const bool in0 = d[0] <= 0, in1 = d[1] <= 0, in2 = d[2] <= 0;
    if (in0 == in1 && in1 == in2) {
        if (!in0) {
            killPiece(piece);
        }
        return;
    }
    TransformedVertex* c0 = piece.vertex[0];
    TransformedVertex* c1 = piece.vertex[1];
    TransformedVertex* c2 = piece.vertex[2];
    const TexCoord uv0 = piece.uv[0], uv1 = piece.uv[1], uv2 = piece.uv[2];
    TransformedVertex* n[3] = {};
    TexCoord uvN[3] = {};
    // Edge k runs from corner k to corner k + 1; visited 2, 1, 0.
    TransformedVertex* const corner[3] = {c0, c1, c2};
    const TexCoord* const cornerUv[3] = {&uv0, &uv1, &uv2};
    for (int32_t k = 2; k >= 0; --k) {
        const int32_t j = (k + 1) % 3;
        if ((d[k] <= 0) == (d[j] <= 0)) {
            continue;
        }
        const int32_t a = d[k] <= d[j] ? k : j;  // the inside end
        const int32_t b = a == k ? j : k;
        if (!cutEdge(c, *corner[a], *cornerUv[a], d[a], *corner[b], *cornerUv[b], d[b], n[k], uvN[k])) {
            killPiece(piece);
            return;
        }
    }
    // Every case keeps the winding of the piece it came from.
    if (in0 && !in1 && !in2) {
        setCorner(piece, 1, n[0], uvN[0]);
        setCorner(piece, 2, n[2], uvN[2]);
    } else if (in0 && !in1 && in2) {
        addPiece(c, piece, c0, uv0, n[1], uvN[1], c2, uv2);
        setCorner(piece, 1, n[0], uvN[0]);
        setCorner(piece, 2, n[1], uvN[1]);
    } else if (!in0 && in1 && in2) {
        addPiece(c, piece, n[0], uvN[0], c2, uv2, n[2], uvN[2]);
        setCorner(piece, 0, n[0], uvN[0]);
    } else if (!in0 && in1 && !in2) {
        setCorner(piece, 0, n[0], uvN[0]);
        setCorner(piece, 2, n[1], uvN[1]);
    } else if (in0 && in1 && !in2) {
        addPiece(c, piece, c0, uv0, n[1], uvN[1], n[2], uvN[2]);
        setCorner(piece, 2, n[1], uvN[1]);
    } else {  // corner 2 alone inside
        setCorner(piece, 0, n[1], uvN[1]);
        setCorner(piece, 1, c2, uv2);
        setCorner(piece, 2, n[2], uvN[2]);
    }
}

void cutByPlane(RenderContext& c, uint8_t plane, const RasterState& state) {
    const uint32_t pieces = c.stages->clipPieceCount;  // pieces added by this pass are not cut again by it
    for (uint32_t i = 0; i < pieces; ++i) {
        const TriangleRecord& piece = c.stages->clipPieces[i];
        if (piece.vertex[0] == nullptr) {
            continue;
        }
        const int32_t d[3] = {planeDistance(c, plane, *piece.vertex[0]), planeDistance(c, plane, *piece.vertex[1]),
                              planeDistance(c, plane, *piece.vertex[2])};
        clipTriangleToPlane(c, i, d, state);
    }
}

}  // namespace

void clipAndDrawTriangle(RenderContext& c, const TriangleRecord& record) {
    c.stages->clipVertexCount = 0;
    c.stages->clipPieceCount = 1;
    TriangleRecord& first = c.stages->clipPieces[0];
    first = TriangleRecord{};
    first.vertex = record.vertex;
    first.uv = record.uv;
    first.textureName = record.textureName;
    first.cullMode = record.cullMode;
    first.rasterState = record.rasterState;
    if ((record.clipFlags & kOutNear) != 0) {
        cutByPlane(c, kOutNear, record.rasterState);
    }
    for (const uint8_t plane : kSidePlanes) {
        if ((record.clipFlags & plane) != 0) {
            cutByPlane(c, plane, record.rasterState);
        }
    }
    const ScreenSize screen = gameScreenSize(c);
    for (uint32_t i = 0; i < c.stages->clipPieceCount; ++i) {
        TriangleRecord& piece = c.stages->clipPieces[i];
        if (piece.vertex[0] == nullptr) {
            continue;
        }
        for (TransformedVertex* v : piece.vertex) {
            if (v->depth == 0) {
                projectToScreen(c, *v, screen);
            }
        }
        tintTexturePalette(c.boundTexture, c.tintColour, c.tintAmount);
        if (c.stages->currentTriangleRoutine != nullptr) {
            c.stages->currentTriangleRoutine(c, piece);
        }
    }
}

}  // namespace render
