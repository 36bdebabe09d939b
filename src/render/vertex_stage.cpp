#include "render/vertex_stage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/debug_log.h"
#include "render/internal/stages.h"
#include "render/internal/triangle_stage.h"
#include "render/internal/vertex_transform.h"
#include "render/render_context.h"

namespace render {
namespace {

using math::mulQ15;
using math::wrapAdd;
using math::wrapSub;

constexpr int32_t kPositionBytes = 12;
constexpr int32_t kTexCoordBytes = 8;
constexpr uint32_t kHighestKey = kBucketCount - 1;

// The transform every draw call uses: AVX2 where the processor has it.
TransformRoutine chosenTransform() {
    static const TransformRoutine routine = vertexTransformRoutine(true);
    return routine;
}

// What one draw call keeps fixed for all its triangles, read out of the
// context once: copies, so that writing the vertices and records cannot
// make the compiler read any of it again.
struct DrawCall {
    VertexTransform transform;
    TransformRoutine transformVertex;
    RasterState state;
    ScreenSize screen;
    TransformedVertex* cache;  // the cache entry of index 0
    uint16_t stamp;
    uint16_t serial;
    const uint8_t* positions;
    ptrdiff_t positionStride;  // bytes from one position to the next
    const uint8_t* texCoords;  // null: an untextured caller left no array
    ptrdiff_t texCoordStride;
    uint8_t cullMode;

    DrawCall(const RenderContext& c)
        : transformVertex(chosenTransform()),
          state(computeRasterState(c)),
          screen(gameScreenSize(c)),
          cache(c.stages->vertexCache + c.stages->vertexBase),
          stamp(c.stages->drawStamp),
          serial(c.stages->transformSerial),
          positions(reinterpret_cast<const uint8_t*>(c.vertexPointer)),
          positionStride(kPositionBytes + c.vertexStride),
          texCoords(reinterpret_cast<const uint8_t*>(c.texCoordPointer)),
          texCoordStride(kTexCoordBytes + c.texCoordStride),
          cullMode(c.cullEnabled ? 1 : 0) {
        const math::Q15* m = c.modelviewTop;
        for (int32_t column = 0; column < 4; ++column) {
            for (int32_t row = 0; row < 3; ++row) {
                transform.rows[column][row] = m[column * 4 + row];
            }
            transform.rows[column][3] = 0;
        }
        transform.planes[0] = c.yPlaneNormalY;
        transform.planes[1] = c.yPlaneNormalZ;
        transform.planes[2] = c.xPlaneNormalX;
        transform.planes[3] = c.xPlaneNormalZ;
        transform.nearDepth = c.nearDepth;
        transform.farDepth = c.farDepth;
    }
};

const uint8_t* positionOf(const DrawCall& call, uint32_t i) {
    return call.positions + static_cast<ptrdiff_t>(i) * call.positionStride;
}

void readTexCoords(const DrawCall& call, const uint16_t* idx, TriangleRecord& r) {
    if (call.texCoords == nullptr) {
        r.uv = {};  // bounded: an untextured caller may leave no array
        return;
    }
    for (int32_t k = 0; k < 3; ++k) {
        std::memcpy(r.uv[k].data(), call.texCoords + static_cast<ptrdiff_t>(idx[k]) * call.texCoordStride,
                    sizeof(r.uv[k]));
    }
}

// The side bits join the outcode, and x and y count, once a triangle of the
// vertex passes the near/far test. A vertex transformed by an earlier call
// with the same stamp takes its x and y from this call's positions.
void finishVertexXY(const DrawCall& call, uint32_t i, TransformedVertex& v) {
    v.xyDone = 1;
    if (v.transformSerial != call.serial) {
        transformVertexXY(call.transform, positionOf(call, i), v);
    }
    v.depth = 0;
    v.outcode |= v.sideBits;
}

// One vertex to the screen: inlined where the draw call files its triangles.
inline void projectVertex(const RenderContext& c, TransformedVertex& v, ScreenSize screen) {
    if (v.eyeZ == 0) {
        v.screenX = 0;
        v.screenY = 0;
        v.depth = 1;
        v.invDepth = 1;
        return;
    }
    const int32_t n = math::wrapNeg(v.eyeZ);
    v.invDepth = static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(n)) >> 2;
    const int32_t s = math::wrapMul(c.focalLength, v.invDepth);
    v.depth = n;
    const int32_t x = wrapAdd(mulQ15(v.eyeX, s), c.centreX) >> 15;
    const int32_t y = wrapAdd(mulQ15(math::wrapNeg(v.eyeY), s), c.centreY) >> 15;
    // The far edges stay at the width and height themselves, not one less.
    v.screenX = static_cast<int16_t>(std::clamp(x, 0, screen.width));
    v.screenY = static_cast<int16_t>(std::clamp(y, 0, screen.height));
}

// Files a record at the head of its chain: opaque or blended by the blend
// mode of its state.
void fileRecord(RenderContext& c, TriangleRecord& r, uint32_t key) {
    // bounded: keys stay below 65536 while the depth limits and the shift
    // come from setPerspective; one that does not goes to the last bucket.
    key = std::min(key, kHighestKey);
    DepthBucketList& list = blendMode(r.rasterState) == 0 ? c.stages->opaqueBuckets : c.stages->blendedBuckets;
    r.nextInBucket = list.heads[key];
    list.heads[key] = &r;
    list.used[key / 64] |= uint64_t{1} << (key % 64);
    list.lowestKey = std::min(list.lowestKey, key);
    list.highestKey = std::max(list.highestKey, key);
}

// Sorted by its nearest corner; a record with no corner at or beyond the
// near limit is left unfiled.
void bucketTriangle(RenderContext& c, TriangleRecord& r) {
    int32_t k = wrapSub(std::min({r.vertex[0]->depth, r.vertex[1]->depth, r.vertex[2]->depth}), c.nearDepth);
    if (k < 0) {
        const TransformedVertex* const* found =
            std::find_if(r.vertex.begin(), r.vertex.end(),
                         [&](const TransformedVertex* v) { return wrapSub(v->depth, c.nearDepth) >= 0; });
        if (found == r.vertex.end()) {
            return;
        }
        k = wrapSub((*found)->depth, c.nearDepth);
    }
    r.textureName = static_cast<uint16_t>(c.boundTextureName);
    r.clipFlags = 0;
    fileRecord(c, r, static_cast<uint32_t>(k >> c.bucketShift));
}

// Sorted by its farthest corner, which the vertex stage has not projected.
void newClippedTriangle(RenderContext& c, TriangleRecord& r, uint8_t clipFlags, const RasterState& state) {
    const int32_t d = math::wrapNeg(std::min({r.vertex[0]->eyeZ, r.vertex[1]->eyeZ, r.vertex[2]->eyeZ}));
    r.textureName = static_cast<uint16_t>(c.boundTextureName);
    r.clipFlags = clipFlags;
    r.rasterState = state;
    fileRecord(c, r, static_cast<uint32_t>(wrapSub(d, c.nearDepth) >> c.bucketShift));
}

// Calls visit(key) for every key in use, lowest first or highest first.
template <bool Ascending, class Visit>
void forEachUsedKey(const DepthBucketList& list, Visit visit) {
    if (list.lowestKey == kNoLowestKey) {
        return;
    }
    const uint32_t first = list.lowestKey / 64, last = list.highestKey / 64;
    for (uint32_t i = 0; i <= last - first; ++i) {
        const uint32_t word = Ascending ? first + i : last - i;
        for (uint64_t bits = list.used[word]; bits != 0;) {
            const uint32_t bit = Ascending ? std::countr_zero(bits) : 63 - std::countl_zero(bits);
            bits &= ~(uint64_t{1} << bit);
            visit(word * 64 + bit);
        }
    }
}

void emptyBucketList(DepthBucketList& list) {
    forEachUsedKey<true>(list, [&list](uint32_t key) { list.heads[key] = nullptr; });
    if (list.lowestKey != kNoLowestKey) {
        std::fill(list.used.begin() + list.lowestKey / 64, list.used.begin() + list.highestKey / 64 + 1, 0);
    }
    list.lowestKey = kNoLowestKey;
    list.highestKey = 0;
}

// Everything filed goes; the vertex cache stays as it is.
void emptyTriangles(RenderContext& c) {
    emptyBucketList(c.stages->opaqueBuckets);
    emptyBucketList(c.stages->blendedBuckets);
    c.stages->triangleCount = 0;
    c.stages->clipVertexCount = 0;
    c.stages->clipTexCoordCount = 0;
}

// The next record of the triangle array.
// bounded: a frame that fills the array draws what it has filed and starts
// the array again, as a full vertex cache does.
TriangleRecord& takeRecord(RenderContext& c) {
    if (c.stages->triangleCount >= kTriangleCapacity) {
        flushDepthBuckets(c);
        emptyTriangles(c);
    }
    return c.stages->triangles[c.stages->triangleCount++];
}

// What the walk over the buckets carries from one triangle to the next:
// the texture slot last bound and the one last tinted. Tinting is the same
// for every triangle of a walk, so a texture tinted once is tinted.
struct BucketWalk {
    ScreenSize screen;
    uint32_t boundName = UINT32_MAX;  // none yet
    const TextureObject* tinted = nullptr;
};

void drawTriangleUnclipped(RenderContext& c, TriangleRecord& r, BucketWalk& walk) {
    if (c.boundTexture != walk.tinted) {
        tintTexturePalette(c.boundTexture, c.tintColour, c.tintAmount);
        walk.tinted = c.boundTexture;
    }
    if (r.cullMode == 1) {
        const TransformedVertex& v0 = *r.vertex[0];
        const TransformedVertex& v1 = *r.vertex[1];
        const TransformedVertex& v2 = *r.vertex[2];
        const int32_t area = (v1.screenX - v0.screenX) * (v2.screenY - v0.screenY) -
                             (v2.screenX - v0.screenX) * (v1.screenY - v0.screenY);
        if (area < 0) {
            return;  // y grows downward: a negative area runs anticlockwise
        }
    }
    if (c.stages->currentTriangleRoutine != nullptr) {
        c.stages->currentTriangleRoutine(c, r);
    }
}

void drawBucketedTriangle(RenderContext& c, TriangleRecord& r, BucketWalk& walk) {
    if (r.textureName != walk.boundName) {
        c.boundTexture = &textureSlot(c, r.textureName);
        walk.boundName = r.textureName;
    }
    const uint32_t slot = triangleRoutineIndex(r.rasterState);
    c.stages->currentTriangleRoutine = slot < kTriangleRoutineCount ? c.stages->triangleRoutines[slot] : nullptr;
    if (r.clipFlags == 0) {
        drawTriangleUnclipped(c, r, walk);
        return;
    }
    for (TransformedVertex* v : r.vertex) {
        v->depth = 0;
        projectToScreen(c, *v, walk.screen);
    }
    clipAndDrawTriangle(c, r);
}

template <bool NearFirst>
void drawBuckets(RenderContext& c, const DepthBucketList& list, BucketWalk& walk) {
    forEachUsedKey<NearFirst>(list, [&](uint32_t key) {
        for (TriangleRecord* r = list.heads[key]; r != nullptr; r = r->nextInBucket) {
            drawBucketedTriangle(c, *r, walk);
        }
    });
}

// A cache entry this call has not transformed yet: out of line, so that the
// walk over the indices keeps its registers for the entries already done.
[[gnu::noinline]] void startVertex(const DrawCall& call, uint32_t i, TransformedVertex& v) {
    v.drawStamp = call.stamp;
    v.xyDone = 0;
    v.transformSerial = call.serial;
    call.transformVertex(call.transform, positionOf(call, i), v);
}

// A triangle whose corners share no outcode bit yet, from its three indices
// and cache entries to a filed record.
void fileTriangle(RenderContext& c, const DrawCall& call, const uint16_t* idx, TransformedVertex* const (&v)[3]) {
    for (int32_t k = 0; k < 3; ++k) {
        if (!v[k]->xyDone) {
            finishVertexXY(call, idx[k], *v[k]);
        }
    }
    const uint8_t any = v[0]->outcode | v[1]->outcode | v[2]->outcode;
    if ((any & kOutFar) != 0 || (v[0]->outcode & v[1]->outcode & v[2]->outcode) != 0) {
        return;
    }
    TriangleRecord& r = takeRecord(c);
    r.vertex = {v[0], v[1], v[2]};
    if (any != 0) {
        newClippedTriangle(c, r, any, call.state);
        r.cullMode = 0;
    } else {
        for (TransformedVertex* corner : v) {
            if (corner->depth == 0) {
                projectVertex(c, *corner, call.screen);
            }
        }
        r.rasterState = call.state;
        bucketTriangle(c, r);
        r.cullMode = call.cullMode;
    }
    readTexCoords(call, idx, r);
}

// Every triangle of a draw call: its corners transformed once per call, in
// order, and the triangle dropped while their outcodes share a bit.
void submitTriangles(RenderContext& c, const DrawCall& call, uint32_t count, const uint16_t* indices) {
    TransformedVertex* const cache = call.cache;  // in registers across the walk
    const uint16_t stamp = call.stamp;
    for (const uint16_t* idx = indices; idx != indices + count; idx += 3) {
        TransformedVertex* const v[3] = {cache + idx[0], cache + idx[1], cache + idx[2]};
        for (int32_t k = 0; k < 3; ++k) {
            if (v[k]->drawStamp != stamp) {
                startVertex(call, idx[k], *v[k]);
            }
        }
        if ((v[0]->outcode & v[1]->outcode & v[2]->outcode) == 0) {
            fileTriangle(c, call, idx, v);
        }
    }
}

}  // namespace

void projectToScreen(const RenderContext& c, TransformedVertex& v, ScreenSize screen) {
    projectVertex(c, v, screen);
}

void drawCallPreamble(RenderContext& c, const int32_t* positions, int32_t vertexStride, const int32_t* texCoords,
                      int32_t texCoordStride) {
    c.stages->vertexBase = c.stages->vertexBase + c.stages->highestIndex + 1;
    c.stages->highestIndex = 0;
    // bounded: the stamp is 16 bits; when it wraps, every entry stamped
    // 65,536 calls ago would match again, so the entries forget their stamps
    // (0, which no call is given) and the count starts at 1.
    if (++c.stages->drawStamp == 0) {
        for (uint32_t i = 0; c.stages->vertexCache != nullptr && i < kVertexCacheEntries; ++i) {
            c.stages->vertexCache[i].drawStamp = 0;
        }
        c.stages->drawStamp = 1;
    }
    c.vertexPointer = positions;
    c.vertexStride = vertexStride;
    c.texCoordPointer = texCoords;
    c.texCoordStride = texCoordStride;
}

void drawIndexedTriangles(RenderContext& c, uint32_t count, const uint16_t* indices) {
    if (c.stages->vertexCache == nullptr || c.stages->triangles == nullptr || c.vertexPointer == nullptr ||
        indices == nullptr) {
        return;  // a renderer without its arrays draws nothing
    }
    count -= count % 3;
    const uint32_t highest = count == 0 ? 0 : *std::max_element(indices, indices + count);
    // bounded: the highest index is tested as well as the count; a call
    // that cannot fit even an empty cache is refused.
    if (highest >= kVertexCacheEntries) {
        base::reportMisuse("drawIndexedTriangles: index %u is past the vertex cache\n", highest);
        return;
    }
    if (c.stages->vertexBase + count >= kVertexCacheEntries || c.stages->vertexBase + highest >= kVertexCacheEntries) {
        flushDepthBuckets(c);
        resetDepthBuckets(c);
    }
    c.stages->highestIndex = std::max(c.stages->highestIndex, highest);
    // bounded: as with the stamp, a wrapped serial would match entries of a
    // call 65,536 calls ago, so they forget theirs.
    if (++c.stages->transformSerial == 0) {
        for (uint32_t i = 0; i < kVertexCacheEntries; ++i) {
            c.stages->vertexCache[i].transformSerial = 0;
        }
        c.stages->transformSerial = 1;
    }
    const DrawCall call(c);
    submitTriangles(c, call, count, indices);
}

void flushDepthBuckets(RenderContext& c) {
    BucketWalk walk{gameScreenSize(c)};
    if (c.depthBufferConfigured && c.depthTestEnabled) {
        // Near first, so the depth test turns hidden pixels away early.
        drawBuckets<true>(c, c.stages->opaqueBuckets, walk);
        drawBuckets<false>(c, c.stages->blendedBuckets, walk);
    } else {
        drawBuckets<false>(c, c.stages->opaqueBuckets, walk);
    }
    // The walk binds each triangle's texture; the caller's binding comes
    // back, so that a call which flushed for room files its own records with
    // its own texture's state, and an upload reaches the texture it names.
    c.boundTexture = c.boundTextureName == 0 ? nullptr : &textureSlot(c, c.boundTextureName);
}

void resetDepthBuckets(RenderContext& c) {
    emptyTriangles(c);
    c.stages->vertexBase = 0;
    c.stages->highestIndex = 0;
}

}  // namespace render
