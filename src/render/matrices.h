#pragma once
// The modelview stack, the viewport and the projection, and the two table
// square roots.

#include <cstdint>

#include "scene/fixed_q15.h"

namespace render {

struct RenderContext;

// These three act only while matrixMode is GL_MODELVIEW. A push onto a full
// stack and a pop of its last entry are refused.
void loadMatrix(RenderContext& context, const scene::Q15* m);
void pushMatrix(RenderContext& context);
void popMatrix(RenderContext& context);

void setViewport(RenderContext& context, int32_t x, int32_t y, int32_t w, int32_t h);
// fov: the full vertical field of view in degrees, Q15; near and far in eye
// units (Q15 >> 10). Needs the sine table of Engine3D.
void setPerspective(RenderContext& context, scene::Q15 fov, int32_t nearDepth, int32_t farDepth);

// About 256 sqrt(v): the root of a 16.16 value in 16.16.
uint32_t fixedSqrt(uint32_t v);
// About sqrt(v).
uint32_t fixedSqrtFine(uint32_t v);

}  // namespace render
