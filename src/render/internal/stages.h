#pragma once
// The renderer's working storage between a draw call and the flush: the
// vertex cache, the filed triangles, the clip areas, the depth buckets and
// the routine tables. Only the renderer's own stages (and its tests) look in.

#include <array>
#include <cstdint>

#include "render/internal/raster_state.h"
#include "render/render_context.h"

namespace render {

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
    // The transform runs whole when the stamp is set; its x, y and side bits
    // count only once xyDone is set, and only for the drawIndexedTriangles
    // call that made them (a second call with the same stamp may have moved
    // positions or matrix).
    uint8_t sideBits;
    uint16_t transformSerial;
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
    // Bit key % 64 of word key / 64 set exactly when heads[key] is not null,
    // so that the walk and the emptying visit only the keys in use.
    std::array<uint64_t, kBucketCount / 64> used{};
};

constexpr uint32_t kVertexCacheEntries = 16000;
constexpr uint32_t kTriangleCapacity = 10000;
constexpr uint32_t kClipVertexCapacity = 512;
constexpr uint32_t kClipTexCoordCapacity = 16384;
constexpr uint32_t kClipPieceCapacity = 128;

struct RenderStages {
    RenderStages();
    RenderStages(const RenderStages&) = delete;
    RenderStages& operator=(const RenderStages&) = delete;
    ~RenderStages();

    uint16_t drawStamp = 0;                    // +1 by every draw-call preamble, wrapping
    uint16_t transformSerial = 0;              // +1 by every drawIndexedTriangles, wrapping past 0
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
    RowsRoutineTable rowsRoutines{};  // what the triangle set-up calls, once a triangle
    SpanRoutine currentSpanRoutine = nullptr;
};

// The context and its stages' storage in one allocation, so that every
// context the program makes has its stages: createRenderContext makes these.
struct ContextWithStages final : RenderContext {
    ContextWithStages();
    RenderStages storage;
};

}  // namespace render
