#pragma once
// The two bytes that say how a triangle is drawn, and the tables of triangle
// set-up and span routines they select.

#include <array>
#include <cstdint>

namespace render {

struct RenderContext;
struct TriangleRecord;
struct TriangleRows;

// Byte 0: mapping kind (bits 0-1: 0 affine, 2 perspective), depth mode
// (bits 2-4: 0 none, 1 test, 2 write, 3 test and write), shading kind
// (bits 5-6, always 0), colour key (bit 7). Byte 1: the blend mode (bits 0-3).
using RasterState = std::array<uint8_t, 2>;

enum class SpanBlendMode : uint8_t {
    Normal = 0,
    Shadow = 1,
    OffsetBlend = 2,
    Additive = 3,
    OffsetAdditive = 4,
    TexelBrighten = 5,
    IntensityAdd = 6,
    VertexAlpha = 7,
    IndexAlpha = 8,
};

constexpr uint32_t mappingKind(const RasterState& s) {
    return s[0] & 3u;
}
constexpr uint32_t depthMode(const RasterState& s) {
    return (s[0] >> 2) & 7u;
}
constexpr uint32_t shadingKind(const RasterState& s) {
    return (s[0] >> 5) & 3u;
}
constexpr uint32_t colourKeyBit(const RasterState& s) {
    return s[0] >> 7;
}
constexpr uint32_t blendMode(const RasterState& s) {
    return s[1] & 15u;
}

// One row of a triangle as the set-up hands it to a span routine: x in
// 16.15 fixed point, z the reciprocal depth times 8, u and v the texture
// coordinates (or their products with z in perspective mapping).
struct SpanRecord {
    int32_t xLeft;
    int32_t xRight;
    int32_t zLeft;
    int32_t zRight;
    int32_t uLeft;
    int32_t uRight;
    int32_t vLeft;
    int32_t vRight;
};

using TriangleRoutine = void (*)(RenderContext& context, TriangleRecord& record);
using SpanRoutine = void (*)(RenderContext& context, uint16_t* row, const SpanRecord& span);
// Every row of a set-up triangle (triangle_rows.h), drawn as one call of
// the span routine of the same slot for each row would draw it.
using RowsRoutine = void (*)(RenderContext& context, const TriangleRows& rows);

// 3 mapping kinds x 5 depth modes x 3 shading kinds.
constexpr int32_t kTriangleRoutineCount = 45;
// ... x 2 colour keys x 9 blend modes.
constexpr int32_t kSpanRoutineCount = 810;
using TriangleRoutineTable = std::array<TriangleRoutine, kTriangleRoutineCount>;
using SpanRoutineTable = std::array<SpanRoutine, kSpanRoutineCount>;
using RowsRoutineTable = std::array<RowsRoutine, kSpanRoutineCount>;

// Table slots of a state; every state that computeRasterState makes lies
// inside both tables.
constexpr uint32_t triangleRoutineIndex(const RasterState& s) {
    return (mappingKind(s) * 5 + depthMode(s)) * 3 + shadingKind(s);
}
constexpr uint32_t spanRoutineIndex(const RasterState& s) {
    return (triangleRoutineIndex(s) * 2 + colourKeyBit(s)) * 9 + blendMode(s);
}

// The state of the context as the next draw call samples it.
RasterState computeRasterState(const RenderContext& context);

// Fills the tables; only slots that no raster state reaches stay null, and
// the rows table has an entry exactly where the span table has one.
void fillRoutineTables(RenderContext& context);

}  // namespace render
