#pragma once
// The renderer's whole state, one instance for the program's life. Other
// subsystems set its GL-style members directly and call the operations of
// matrices.h, vertex_stage.h and texture.h.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/fixed_q15.h"
#include "render/gl_enums.h"
#include "render/raster_state.h"
#include "render/texture.h"

namespace render {

class RenderSurface;

// Outcode bits of a transformed vertex.
constexpr uint8_t kOutBottom = 1;
constexpr uint8_t kOutTop = 2;
constexpr uint8_t kOutLeft = 4;
constexpr uint8_t kOutRight = 8;
constexpr uint8_t kOutNear = 16;
constexpr uint8_t kOutFar = 32;

// One vertex of the vertex cache (or made by clipping).
struct TransformedVertex {
    int16_t screenX;   // whole pixels, clamped to 0..game-screen width
    int16_t screenY;   // clamped to 0..game-screen height
    int32_t depth;     // -eyeZ once projected; 0 while not projected
    int32_t invDepth;  // about 2^30 / -eyeZ, larger is nearer
    int32_t eyeX;      // eye units: Q15 >> 10; eyeZ is negative in front of the eye
    int32_t eyeY;
    int32_t eyeZ;
    uint8_t outcode;
    uint16_t drawStamp;  // the cache key: the draw call that filled the entry
    uint8_t xyDone;      // eyeX, eyeY and the side bits are computed
};

// One filed triangle.
struct TriangleRecord {
    std::array<TransformedVertex*, 3> vertex;  // in submission order; null marks a dead clip piece
    std::array<std::array<int32_t, 2>, 3> uv;  // Q15, 32768 = one texture width or height
    uint16_t textureName;
    uint8_t clipFlags;  // OR of the outcodes; 0 = wholly inside
    RasterState rasterState;
    TriangleRecord* nextInBucket;
    uint8_t cullMode;  // 1: drawn only when its screen corners run clockwise
};

constexpr uint32_t kBucketCount = 65536;
constexpr uint32_t kNoLowestKey = 0x10001;

// Triangle chains by depth key; empty when lowestKey is kNoLowestKey.
struct DepthBucketList {
    std::array<TriangleRecord*, kBucketCount> heads{};
    uint32_t lowestKey = kNoLowestKey;
    uint32_t highestKey = 0;
};

constexpr int32_t kModelviewCapacity = 48;
constexpr uint32_t kVertexCacheEntries = 16000;
constexpr uint32_t kTriangleCapacity = 10000;
constexpr uint32_t kClipVertexCapacity = 512;
constexpr uint32_t kClipTexCoordCapacity = 16384;
constexpr uint32_t kClipPieceCapacity = 128;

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
    uint32_t* depthBuffer = nullptr;   // one row more than the frame
    uint8_t* shadowMask = nullptr;     // one row more than the frame
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    uint32_t depthBufferConfigured = 0;
    uint16_t* surfacePixels = nullptr;

    uint16_t drawStamp = 0;                    // +1 by every draw-call preamble, wrapping
    TransformedVertex* vertexCache = nullptr;  // kVertexCacheEntries; null: nothing is drawn
    uint32_t vertexBase = 0;                   // cache entry of index 0 in the current draw call
    uint32_t highestIndex = 0;
    TriangleRecord* triangles = nullptr;  // kTriangleCapacity; null: nothing is drawn
    uint32_t triangleCount = 0;

    std::array<TransformedVertex, kClipVertexCapacity> clipVertices{};
    uint32_t clipVertexCount = 0;
    std::array<std::array<int32_t, 2>, kClipTexCoordCapacity> clipTexCoords{};
    uint32_t clipTexCoordCount = 0;
    std::array<TriangleRecord, kClipPieceCapacity> clipPieces{};
    uint32_t clipPieceCount = 0;

    DepthBucketList blendedBuckets;
    DepthBucketList opaqueBuckets;

    TriangleRoutine currentTriangleRoutine = nullptr;
    TriangleRoutineTable triangleRoutines{};
    SpanRoutineTable spanRoutines{};
    SpanRoutine currentSpanRoutine = nullptr;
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

}  // namespace render
