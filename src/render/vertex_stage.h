#pragma once
// The one draw call: indexed triangles through the modelview top, culled
// against the view volume and filed by depth; drawn at the next flush.

#include <cstdint>

namespace render {

struct RenderContext;

// What every caller does before each draw call: a fresh stretch of the
// vertex cache and a new cache key, then the client arrays. Strides are the
// bytes beyond the element (12 for positions, 8 for texture coordinates).
void drawCallPreamble(RenderContext& context, const int32_t* positions, int32_t vertexStride, const int32_t* texCoords,
                      int32_t texCoordStride);

// count u16 indices, three to a triangle. The rest of the state (matrices,
// texture, depth, culling) is sampled once, here.
void drawIndexedTriangles(RenderContext& context, uint32_t count, const uint16_t* indices);

// Draws every filed triangle: with a depth buffer and the depth test on,
// opaque near to far then blended far to near; otherwise opaque far to near
// and no blended ones.
void flushDepthBuckets(RenderContext& context);
// Empties the buckets, the triangle array, the vertex cache and the clip areas.
void resetDepthBuckets(RenderContext& context);

}  // namespace render
