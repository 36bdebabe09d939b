#pragma once
// The steps of the vertex stage and the clipper that are shared inside the
// renderer and used nowhere else.

#include <cstdint>

#include "render/internal/screen_size.h"
#include "render/internal/stages.h"

namespace render {

struct RenderContext;
struct TransformedVertex;
struct TriangleRecord;

// Screen position, depth and reciprocal depth of a vertex from its eye
// position, clamped to the game screen.
void projectToScreen(const RenderContext& context, TransformedVertex& vertex, ScreenSize screen);
// Cuts a filed triangle that crosses the near plane or a side plane into
// pieces inside the view volume and draws each one at once.
void clipAndDrawTriangle(RenderContext& context, const TriangleRecord& record);

}  // namespace render
