#pragma once
// The modelview stack, the viewport and the projection.

#include <cstdint>

#include "math/fixed_q15.h"

namespace render {

struct RenderContext;

// These three act only while matrixMode is GL_MODELVIEW. A push onto a full
// stack and a pop of its last entry are refused.
void loadMatrix(RenderContext& context, const math::Q15* m);
void pushMatrix(RenderContext& context);
void popMatrix(RenderContext& context);

void setViewport(RenderContext& context, int32_t x, int32_t y, int32_t w, int32_t h);
// fov: the full vertical field of view in degrees, Q15; near and far in eye
// units (Q15 >> 10). Needs the sine table of Engine3D.
void setPerspective(RenderContext& context, math::Q15 fov, int32_t nearDepth, int32_t farDepth);

}  // namespace render
