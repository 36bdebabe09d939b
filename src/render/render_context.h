#pragma once
// The render context, one instance for the program's life: the GL-style
// state that callers set directly, the frame it draws into, and its start
// and end. Callers draw through matrices.h (matrices, viewport, projection),
// vertex_stage.h (arrays, draw calls, flush) and texture.h; the stages'
// working storage stays behind it, in render/internal/.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/fixed_q15.h"
#include "render/gl_enums.h"
#include "render/texture.h"

namespace render {

class RenderSurface;
struct RenderStages;

constexpr int32_t kModelviewCapacity = 48;

// A matrix in GL element order: row r, column c is element c * 4 + r.
using MatrixQ15 = std::array<math::Q15, 16>;

struct RenderContext : base::HookAllocated {
    RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;
    ~RenderContext();

    // Client arrays, set by the draw-call preamble. Strides are the bytes
    // beyond the element: 12 + vertexStride, 8 + texCoordStride.
    int32_t texCoordStride = 0;
    const int32_t* texCoordPointer = nullptr;  // (u, v) Q15 per vertex
    int32_t vertexStride = 0;
    const int32_t* vertexPointer = nullptr;  // (x, y, z) Q15 per vertex
    uint32_t matrixMode = kGlModelview;      // any other value: the matrix operations do nothing

    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t projectionWidth = 0;
    int32_t projectionHeight = 0;
    int32_t centreX = 0;  // Q15 screen centre plus half a pixel
    int32_t centreY = 0;

    uint32_t boundTextureName = 0;
    // The slot of boundTextureName (null for 0); while filed triangles are
    // drawn, the slot of the triangle's texture.
    TextureObject* boundTexture = nullptr;
    uint32_t activeTexture = kGlTexture0;
    uint32_t depthFunc = kGlLess;
    std::array<int32_t, 3> clearColour{};  // red, green, blue, 0 to 255
    uint8_t depthMask = 1;                 // exactly 1 is on
    uint8_t cullEnabled = 0;
    uint8_t depthTestEnabled = 0;
    uint8_t texture2DEnabled = 0;
    uint8_t shadowPass = 0;
    uint16_t tintColour = 0;
    uint8_t tintAmount = 0;  // 255 = the palette itself, 0 = the tint colour
    uint8_t perspectiveCorrection = 0;

    int32_t nearDepth = 0;  // eye units
    int32_t farDepth = 0;
    int32_t focalLength = 0;  // pixels
    int32_t bucketShift = 0;
    math::Q15 xPlaneNormalX = 0;
    math::Q15 xPlaneNormalZ = 0;
    math::Q15 yPlaneNormalY = 0;
    math::Q15 yPlaneNormalZ = 0;

    std::array<MatrixQ15, kModelviewCapacity> modelviewStack{};
    math::Q15* modelviewTop = nullptr;  // always modelviewStack[modelviewDepth]
    int32_t modelviewDepth = 0;
    int32_t modelviewCapacity = kModelviewCapacity;

    std::array<TextureObject, kTextureSlots> textures{};

    uint16_t* colourBuffer = nullptr;  // RGB565, frameWidth pixels a row
    uint32_t* depthBuffer = nullptr;   // one row and four entries more than the frame
    uint8_t* shadowMask = nullptr;     // one row and four entries more than the frame
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    uint32_t depthBufferConfigured = 0;
    uint16_t* surfacePixels = nullptr;

    // The stages' working storage between a draw call and the flush (the
    // vertex cache, the filed triangles, the depth buckets, the routine
    // tables): made with the context by createRenderContext, never null on a
    // context it made, and only the renderer's stages look inside.
    RenderStages* stages = nullptr;
};

// The program's context; null before createRenderContext and after
// destroyRenderContext.
RenderContext* renderContext();

// Makes the context (with its vertex cache, triangle array and routine
// tables) and the texture pool. Null when the context itself cannot be
// allocated; an array that cannot be leaves the context unable to draw.
RenderContext* createRenderContext();
// Binds the context to the surface's pixels as a frame of width by height
// (the game screen of the layout in force; projection clamps to it) and
// makes the depth buffer and shadow mask. Returns 1.
int32_t initRenderSurface(RenderContext& context, RenderSurface& surface, int32_t width, int32_t height);
int32_t createFrameBuffers(RenderContext& context, uint16_t* pixels);
// Clears colour, depth and shadow mask whatever the mask says.
void clearBuffers(RenderContext& context, uint32_t mask);
// Frees the depth buffer and shadow mask (and the colour buffer when it is
// not the surface's own). Returns 1.
int32_t releaseFrameBuffers(RenderContext& context);
// Frees the vertex cache, the triangle array and the reciprocal table.
void releaseRenderArrays(RenderContext& context);
// releaseRenderArrays, then the context itself; clears renderContext().
void destroyRenderContext(RenderContext* context);
// No context and no texture pool: the renderer's program-wide records back
// to their start, for the tests and fuzz harnesses.
void resetRenderer();

}  // namespace render
