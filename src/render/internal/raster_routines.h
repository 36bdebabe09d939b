#pragma once
// The triangle set-up and span routines that fill the routine tables; used
// only by the tables and, in tests, to reach a routine by its slot.

#include <cstdint>

#include "render/internal/raster_state.h"
#include "render/internal/stages.h"

namespace render {

// Affine set-up: x, u and v along the edges; the depth member adds z.
void fillTriangleAffine(RenderContext& context, TriangleRecord& record);
void fillTriangleAffineDepth(RenderContext& context, TriangleRecord& record);
// Perspective set-up: x, z, u times z and v times z along the edges.
void fillTrianglePerspective(RenderContext& context, TriangleRecord& record);
void fillTrianglePerspectiveDepth(RenderContext& context, TriangleRecord& record);

// The span routine and the rows routine of each filled slot; null for a
// combination that has none.
struct SpanRoutines {
    SpanRoutine span;
    RowsRoutine rows;
};
// Blend mode 0: with `wide`, a build that made them and a processor that
// has AVX2, the routines whose texel and colour reads are gathered; the
// same pixels and depths either way.
SpanRoutines spanNormal(uint32_t mapping, uint32_t depth, uint32_t colourKey, bool wide);
SpanRoutines spanNormalWide(uint32_t mapping, uint32_t depth, uint32_t colourKey);
// True when the build has AVX2 routines and the processor runs them.
bool wideSpansAvailable();
// True when the build has the gathered span routines and the processor
// runs them.
bool gatherSpansAvailable();
SpanRoutines spanShadow();
SpanRoutines spanIndexAlpha(uint32_t mapping, uint32_t depth);

}  // namespace render
