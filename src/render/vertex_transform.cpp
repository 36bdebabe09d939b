/*
 * Takes a model position to eye space and sets a bit for each side plane it lies on or beyond, in
 * wrapping Q15 arithmetic. The full form works out depth first, because the side tests read it;
 * the short form fills in x, y and the side bits around a depth already stored. The selector at
 * the end hands out the full form or its AVX2 counterpart.
 */
#include "render/internal/vertex_transform.h"

#include "render/internal/raster_routines.h"

namespace render {
namespace {

using math::mulQ15;
using math::wrapAdd;
using math::wrapSub;

// Sum of three Q15 products and a translation, wrapping in 32 bits, then
// shifted to eye units.
int32_t transformRow(const VertexTransform& t, int32_t row, const int32_t p[3]) {
    const auto at = [&](int32_t column) { return static_cast<int32_t>(t.rows[column][row]); };
    int32_t sum = wrapAdd(mulQ15(at(0), p[0]), mulQ15(at(1), p[1]));
    sum = wrapAdd(sum, mulQ15(at(2), p[2]));
    // The translation joins before the shift, so it carries the same ten extra bits as the
    // products. The shift rounds down: 1025 gives 1, -1 gives -1.
    return wrapAdd(sum, at(3)) >> 10;
}

uint8_t sideBits(const VertexTransform& t, const TransformedVertex& v) {
    const int32_t a = mulQ15(static_cast<int32_t>(t.planes[0]), v.eyeY);
    const int32_t b = mulQ15(static_cast<int32_t>(t.planes[1]), v.eyeZ);
    const int32_t c = mulQ15(static_cast<int32_t>(t.planes[2]), v.eyeX);
    const int32_t d = mulQ15(static_cast<int32_t>(t.planes[3]), v.eyeZ);
    // A sum of exactly 0 counts as outside, here and in the three tests below.
    uint8_t sides = wrapAdd(b, a) >= 0 ? kOutBottom : 0;
    sides |= wrapSub(b, a) >= 0 ? kOutTop : 0;
    sides |= wrapAdd(c, d) >= 0 ? kOutLeft : 0;
    sides |= wrapSub(d, c) >= 0 ? kOutRight : 0;
    return sides;
}

void transformXY(const VertexTransform& t, const int32_t p[3], TransformedVertex& v) {
    v.eyeX = transformRow(t, 0, p);
    v.eyeY = transformRow(t, 1, p);
    v.sideBits = sideBits(t, v);
}

}  // namespace

void transformVertexPlain(const VertexTransform& t, const uint8_t* position, TransformedVertex& v) {
    int32_t p[3];
    readPosition(position, p);
    v.eyeZ = transformRow(t, 2, p);
    v.outcode = nearFarBit(t, v.eyeZ);
    transformXY(t, p, v);
}

// Needs v.eyeZ from an earlier transform of the same position; the outcode is left as it was.
void transformVertexXY(const VertexTransform& t, const uint8_t* position, TransformedVertex& v) {
    int32_t p[3];
    readPosition(position, p);
    transformXY(t, p, v);
}

TransformRoutine vertexTransformRoutine(bool wide) {
#if defined(OSTRAVEL_WIDE_SPANS)
    if (wide && wideSpansAvailable()) {
        return transformVertexWide;
    }
#else
    (void)wide;
#endif
    return transformVertexPlain;
}

}  // namespace render
