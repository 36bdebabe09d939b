// Turning a simple model's display lists into one array of unique Q15
// vertices and triangle index ranges.

#include <cstring>

#include "scene/internal/display_list_walk.h"
#include "scene/internal/triangle_runs.h"
#include "scene/simple_model.h"

namespace scene {
namespace {

// Either source gives the vertex a normal, because the first vector of a tangent frame serves as
// one.
bool hasNormalSource(const SimpleModel& m) {
    return (m.attributeFlags & (kModelHasNormals | kModelHasTangentFrames)) != 0;
}

// Plain normals win. With both flags set the loader fills normals and leaves nbtData null, so
// binormals and tangents must not be read then.
bool hasTangentFrames(const SimpleModel& m) {
    return (m.attributeFlags & kModelHasNormals) == 0 && (m.attributeFlags & kModelHasTangentFrames) != 0;
}

// bounded: every index that the vertex is built from must lie inside its
// table (the binormal and tangent are read one and two vectors further on).
bool insideTables(const SimpleModel& m, const VertexKey& key) {
    if (key.position >= m.vertexCount) {
        return false;
    }
    // normalDataCount counts vectors, not floats, in whichever of normals and nbtData was loaded.
    if (hasNormalSource(m) && key.normal >= m.normalDataCount) {
        return false;
    }
    // With 9 vectors the last frame starts at 6, with its binormal at 7 and its tangent at 8. A
    // tangent index of 7 would reach vector 9 and is refused.
    if (hasTangentFrames(m) && (key.binormal + 1 >= m.normalDataCount || key.tangent + 2 >= m.normalDataCount)) {
        return false;
    }
    if ((m.attributeFlags & kModelHasColours) != 0 && key.colour >= m.colourCount) {
        return false;
    }
    for (int32_t k = 0; k < m.texSetCount; ++k) {
        if (key.sets[k] >= m.texSetSizes[k]) {
            return false;
        }
    }
    return true;
}

// Only the two out-of-memory codes keep a meaning of their own; any other failure is reported as a
// bad vertex.
int32_t mergeCode(int32_t code) {
    return code == kMergeNoBuckets  ? kConvertNoBuckets
           : code == kMergeNoRecord ? kConvertNoVertexRecord
                                    : kConvertBadVertex;
}

// Counts the batch's runs and vertices over its whole buffer, then reads
// each vertex into the batch's index list.
int32_t readBatch(SimpleModel& m, SimpleBatch& batch, const DisplayListLayout& layout, VertexMerger& merger) {
    const uint32_t capacity = static_cast<uint32_t>(batch.displayListCapacity);
    uint64_t runs = 0;
    uint64_t vertices = 0;
    // The merge below writes into arrays sized from this count. The walk covers the padded buffer
    // to its end, so it may count more than the merge writes.
    walkDisplayList(batch.displayList, capacity, layout.vertexSize, false, [&](uint32_t, uint32_t count) {
        ++runs;
        vertices += count;
        return true;
    });
    // The extra entry holds the end of the last run.
    batch.runStarts = base::allocArray<uint32_t>(runs + 1);
    if (batch.runStarts == nullptr) {
        return kConvertNoRuns;
    }
    // A null list is a failure only when vertices were counted.
    batch.batchIndices = base::allocArray<uint16_t>(vertices);
    if (vertices > 0 && batch.batchIndices == nullptr) {
        return kConvertNoIndices;
    }
    // The reading walk ends at the first filler byte.
    const MergedVertices merged = mergeBatchVertices(
        batch.displayList, capacity, layout, merger, [&](const VertexKey& key) { return insideTables(m, key); },
        batch.batchIndices, batch.runStarts, batch.primitiveKind);
    // bounded: runs after a filler byte inside the list are not read, so
    // they are not counted either.
    batch.runCount = merged.runs;
    batch.batchIndexCount = static_cast<int32_t>(merged.written);
    if (merged.failure == kMergeOutside) {
        return kConvertBadVertex;
    }
    if (merged.failure < 0) {
        return mergeCode(merged.failure);
    }
    // A merge that reports no failure code but is not whole still fails the model.
    return merged.whole ? 0 : kConvertBadVertex;
}

// Lays out vertexData: matrix slots, positions, normals, binormals and
// tangents, colours, texture sets, one array after the other.
void layOutVertexData(SimpleModel& m) {
    // The arrays lie one after another, not interleaved, so vertexStride is just the sum of the
    // element sizes and gives the allocation size. For 100 vertices with normals and one texture
    // set, the slots start at 0, positions at 400, normals at 1600 and the set at 2800, ending at
    // 3600, which is 100 x 36.
    const int32_t v = m.uniqueVertexCount;
    m.arrayOffsets.fill(kNoArray);
    int32_t at = 0;
    auto place = [&](int32_t array, int32_t bytesPerVertex) {
        m.arrayOffsets[array] = at;
        at += v * bytesPerVertex;
        m.vertexStride += bytesPerVertex;
    };
    m.vertexStride = 0;
    place(kArrayMatrixSlots, 4);
    place(kArrayPositions, 12);
    if (hasNormalSource(m)) {
        place(kArrayNormals, 12);
        if (hasTangentFrames(m)) {
            place(kArrayBinormals, 12);
            place(kArrayTangents, 12);
        }
    }
    if ((m.attributeFlags & kModelHasColours) != 0) {
        // Four bytes even when the loaded colours have three, since writeVertex widens them.
        place(kArrayColours, 4);
    }
    for (int32_t k = 0; k < m.texSetCount; ++k) {
        place(kArrayTextureSet0 + k, 8);
    }
}

// Gathers one unique vertex from the loaded arrays into its place in each converted array. It
// checks no index itself: it relies on the insideTables test that readBatch hands to the merge,
// and on layOutVertexData having set the offsets.
void writeVertex(SimpleModel& m, int32_t v, const VertexKey& key) {
    uint8_t* data = m.vertexData;
    const int32_t slot = key.matrixSlot;
    std::memcpy(data + m.arrayOffsets[kArrayMatrixSlots] + v * 4, &slot, 4);
    floatsToQ15Array(reinterpret_cast<math::Q15*>(data + m.arrayOffsets[kArrayPositions]) + v * 3,
                     m.positions + key.position * 3, 3);
    if (hasNormalSource(m)) {
        const float* source = m.normals != nullptr ? m.normals : m.nbtData;
        // Copied bit for bit, so normals, binormals and tangents stay floats while positions and
        // texture coordinates become Q15.
        std::memcpy(data + m.arrayOffsets[kArrayNormals] + v * 12, source + key.normal * 3, 12);
        if (hasTangentFrames(m)) {
            std::memcpy(data + m.arrayOffsets[kArrayBinormals] + v * 12, m.nbtData + (key.binormal + 1) * 3, 12);
            std::memcpy(data + m.arrayOffsets[kArrayTangents] + v * 12, m.nbtData + (key.tangent + 2) * 3, 12);
        }
    }
    if ((m.attributeFlags & kModelHasColours) != 0) {
        // A 3-byte colour keeps the alpha of 255.
        uint8_t colour[4] = {255, 255, 255, 255};
        std::memcpy(colour, m.colours + key.colour * m.colourSize, m.colourSize);
        std::memcpy(data + m.arrayOffsets[kArrayColours] + v * 4, colour, 4);
    }
    for (int32_t k = 0; k < m.texSetCount; ++k) {
        floatsToQ15Array(reinterpret_cast<math::Q15*>(data + m.arrayOffsets[kArrayTextureSet0 + k]) + v * 2,
                         m.texSets[k] + key.sets[k] * 2, 2);
    }
}

}  // namespace

// Builds the new list and its starts beside the old ones and swaps them in only when both exist.
// For 3 triangles the list has 9 indices and runStarts becomes {0, 9}.
bool stripsToTriangles(SimpleBatch& batch) {
    const uint64_t triangles = countRunTriangles(batch.runStarts, batch.runCount, batch.primitiveKind);
    uint16_t* list = base::allocArray<uint16_t>(3 * triangles);
    auto* starts = base::allocArray<uint32_t>(2);
    // One of the two allocations may have succeeded, so both are released; the batch still owns
    // its old arrays.
    if ((triangles > 0 && list == nullptr) || starts == nullptr) {
        base::hookFree(list);
        base::hookFree(starts);
        return false;
    }
    // Has to run before the old arrays are freed and primitiveKind changes, as it reads all of
    // them.
    writeRunTriangles(batch.batchIndices, batch.runStarts, batch.runCount, batch.primitiveKind, list);
    base::freeArray(batch.batchIndices);
    base::freeArray(batch.runStarts);
    batch.batchIndices = list;
    batch.batchIndexCount = static_cast<int32_t>(3 * triangles);
    batch.primitiveKind = kPrimitiveTriangles;
    batch.runCount = 1;
    starts[0] = 0;
    starts[1] = static_cast<uint32_t>(3 * triangles);
    batch.runStarts = starts;
    return true;
}

// Works in three passes: merge the vertices of all batches, turn each batch into a triangle list,
// then join the lists. After a failure the arrays made so far stay with the model, whose
// destructor frees them.
int32_t convertDisplayLists(SimpleModel& m) {
    const std::span<const DisplayListAttribute> attributes(m.dlAttributes, static_cast<size_t>(m.dlAttributeCount));
    DisplayListLayout layout;
    if (!makeDisplayListLayout(attributes, layout)) {
        return kConvertBadVertex;
    }
    {
        // One merger serves all batches, so they index the same vertex array. Its keys are needed
        // until the last writeVertex, and the block then ends its life before the index lists are
        // allocated.
        VertexMerger merger;
        for (int32_t b = 0; b < m.batchCount; ++b) {
            const int32_t r = readBatch(m, m.batches[b], layout, merger);
            if (r < 0) {
                return r;
            }
        }
        m.uniqueVertexCount = merger.vertexCount();
        layOutVertexData(m);
        m.vertexData = base::allocArray<uint8_t>(static_cast<uint64_t>(m.uniqueVertexCount) * m.vertexStride);
        if (m.uniqueVertexCount > 0 && m.vertexData == nullptr) {
            return kConvertNoVertexData;
        }
        for (int32_t v = 0; v < m.uniqueVertexCount; ++v) {
            writeVertex(m, v, merger.vertexKey(v));
        }
    }
    // Summed in 64 bits; the joined list needs its full size before any batch is copied.
    uint64_t total = 0;
    for (int32_t b = 0; b < m.batchCount; ++b) {
        if (!stripsToTriangles(m.batches[b])) {
            return kConvertNoIndices;
        }
        total += static_cast<uint64_t>(m.batches[b].batchIndexCount);
    }
    m.indices = base::allocArray<uint16_t>(total);
    if (total > 0 && m.indices == nullptr) {
        return kConvertNoIndexList;
    }
    // Indices already copied from earlier batches. Batches of 9 and 6 indices have starts {0, 9}
    // and {0, 6}, which become {0, 9} and {9, 15}.
    uint32_t start = 0;
    for (int32_t b = 0; b < m.batchCount; ++b) {
        SimpleBatch& batch = m.batches[b];
        if (batch.batchIndexCount > 0) {
            std::memcpy(m.indices + start, batch.batchIndices, batch.batchIndexCount * sizeof(uint16_t));
        }
        base::freeArray(batch.batchIndices);
        // Runs up to and including runCount, because the closing entry must move too: drawing
        // takes a run's length from the difference of neighbouring entries.
        for (int32_t k = 0; k <= batch.runCount; ++k) {
            batch.runStarts[k] += start;
        }
        start += static_cast<uint32_t>(batch.batchIndexCount);
        // The batch's own list is gone, and from here runStarts alone tells its range in the
        // shared list.
        batch.batchIndexCount = 0;
    }
    return 0;
}

const math::Q15* simplePositions(const SimpleModel& model) {
    if (model.vertexData == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const math::Q15*>(model.vertexData + model.arrayOffsets[kArrayPositions]);
}

// Null for a set outside the model's range, whose offset would be kNoArray or lie beyond the
// texture set entries.
const math::Q15* simpleTextureSet(const SimpleModel& model, int32_t set) {
    if (model.vertexData == nullptr || set < 0 || set >= model.texSetCount) {
        return nullptr;
    }
    return reinterpret_cast<const math::Q15*>(model.vertexData + model.arrayOffsets[kArrayTextureSet0 + set]);
}

}  // namespace scene
