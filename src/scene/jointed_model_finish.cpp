// The finishing step of a jointed model: every display list decoded once
// into one buffer of unique Q15 vertices and one shared u16 index buffer,
// strips turned into triangle lists.

#include <cstring>

#include "scene/internal/display_list_walk.h"
#include "scene/internal/jointed_loading.h"
#include "scene/internal/triangle_runs.h"

namespace scene {
namespace {

// A scratch array of the allocation hooks, freed when it goes.
template <typename T>
class ScratchArray {
public:
    // The allocation can fail, so whoever makes one tests data before use. For a length of zero a
    // null pointer is no failure.
    explicit ScratchArray(uint64_t n) : data(allocRecords<T>(n)) {}
    // Copying is off because two owners of one pointer would free it twice.
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    ~ScratchArray() { base::freeArray(data); }
    T* data;
};

// bounded: every index the vertex is built from, or that its layout names,
// lies inside its table.
bool insideTables(const JointedModel& m, const DisplayListLayout& layout, const VertexKey& key) {
    // The position is checked whatever the layout says, because buildVertexBuffer reads
    // m.positions for every merged vertex.
    if (key.position >= m.positionCount) {
        return false;
    }
    // Set 0 gets the same treatment once the model has a texture set: buildVertexBuffer copies it
    // for each vertex, even when this layout does not name it.
    if (m.texSetCount >= 1 && key.sets[0] >= m.texSetSizes[0]) {
        return false;
    }
    for (int32_t k = 0; k < 8; ++k) {
        if (layout.setSizes[k] != 0 && key.sets[k] >= m.texSetSizes[k]) {
            return false;
        }
    }
    if (layout.colourSize != 0 && key.colour >= m.colourCount) {
        return false;
    }
    // Normals and tangent frames lie behind one another in a single array, so a layout with
    // tangent frames may index both. With 100 normals and 20 frame vectors the last valid index is
    // 119, and without frames it is 99.
    if (layout.normalSize != 0) {
        const int32_t vectors = layout.tangentFrame ? m.normalCount + m.tangentFrameCount : m.normalCount;
        if (key.normal >= vectors || (layout.tangentFrame && (key.binormal >= vectors || key.tangent >= vectors))) {
            return false;
        }
    }
    return true;
}

// Too many vertices is blamed on the entry's data, while the remaining merge failures become the
// general finishing error.
int32_t mergeCode(int32_t code) {
    return code == kMergeTooManyVertices ? kJointedBadEntry : kJointedNoFinish;
}

// Decodes one batch's display list into its own triangle list.
int32_t convertBatch(const JointedModel& m, MeshBatch& batch, const DisplayListLayout& layout, VertexMerger& merger) {
    const uint32_t capacity = static_cast<uint32_t>(batch.displayListCapacity);
    int64_t commands = 0;
    int64_t vertices = 0;
    // The walk ends at the first filler byte, so fillers only follow the
    // last command.
    walkDisplayList(batch.displayList, capacity, layout.vertexSize, true, [&](uint32_t, uint32_t count) {
        ++commands;
        vertices += count;
        return true;
    });
    // The counting walk above exists to size these two arrays: one number per vertex, and one
    // start per command plus a closing one, so that run k spans starts[k] to starts[k + 1].
    ScratchArray<uint16_t> numbers(static_cast<uint64_t>(vertices));
    ScratchArray<uint32_t> starts(static_cast<uint64_t>(commands) + 1);
    // An empty batch may get a null numbers array, but starts has at least one element, so null
    // there means the allocation failed.
    if ((vertices > 0 && numbers.data == nullptr) || starts.data == nullptr) {
        return kJointedNoFinish;
    }
    // The merger is shared by all batches of the model, so the numbers written here index the one
    // model-wide vertex buffer and not a buffer of this batch.
    const MergedVertices merged = mergeBatchVertices(
        batch.displayList, capacity, layout, merger, [&](const VertexKey& key) { return insideTables(m, layout, key); },
        numbers.data, starts.data, batch.primitiveKind);
    // This has to be tested before mergeCode, which would report an index outside its table as a
    // finishing error instead of a bad entry.
    if (merged.failure == kMergeOutside) {
        return kJointedBadEntry;
    }
    if (merged.failure < 0) {
        return mergeCode(merged.failure);
    }
    const int32_t primitive = merged.runs;
    const uint64_t triangles = countRunTriangles(starts.data, primitive, batch.primitiveKind);
    batch.indexList = allocRecords<uint16_t>(3 * triangles);
    if (triangles > 0 && batch.indexList == nullptr) {
        return kJointedNoFinish;
    }
    writeRunTriangles(numbers.data, starts.data, primitive, batch.primitiveKind, batch.indexList);
    batch.indexCount = static_cast<int32_t>(3 * triangles);
    // The kind may change only now, since the merge, the triangle count and the triangle writer
    // above all need the kind the display list was stored with.
    batch.primitiveKind = 4;
    return 0;
}

// Visits batches by mesh, then sub-mesh, then batch. The shared index buffer is laid out in this
// order.
template <typename Visit>
void forEachBatch(JointedModel& m, Visit visit) {
    for (int32_t i = 0; i < m.partCount; ++i) {
        JointedMesh& mesh = m.meshes[i];
        for (int32_t s = 0; s < mesh.subMeshCount; ++s) {
            SubMesh& sub = mesh.subMeshes[s];
            for (int32_t b = 0; b < sub.batchCount; ++b) {
                visit(mesh, sub.batches[b]);
            }
        }
    }
}

// Vertex n of each output array comes from the merger's key n, so this runs after the last batch
// is merged. On failure the arrays made so far stay in the model, whose destructor frees them.
int32_t buildVertexBuffer(JointedModel& m, const VertexMerger& merger) {
    m.vertexCount = merger.vertexCount();
    const uint64_t v = static_cast<uint64_t>(m.vertexCount);
    m.vertexPositions = allocRecords<math::Q15>(v * 3);
    if (v > 0 && m.vertexPositions == nullptr) {
        return kJointedNoFinish;
    }
    for (int32_t k = 0; k < m.texSetCount; ++k) {
        m.vertexTexSets[k] = allocRecords<math::Q15>(v * 2);
        if (v > 0 && m.vertexTexSets[k] == nullptr) {
            return kJointedNoFinish;
        }
    }
    for (int32_t n = 0; n < m.vertexCount; ++n) {
        const VertexKey& key = merger.vertexKey(n);
        // Positions take three floats each, so a key with position 5 reads source floats 15 to 17.
        floatsToQ15Array(m.vertexPositions + 3 * n, m.positions + 3 * key.position, 3);
        if (m.texSetCount >= 1) {
            floatsToQ15Array(m.vertexTexSets[0] + 2 * n, m.texSets[0] + 2 * key.sets[0], 2);
        }
    }
    return 0;
}

// The animated elements' copies onto the vertices built from them: only
// the positions and texture set 0 are kept, so only they are copied.
int32_t buildElementCopies(JointedModel& m, const VertexMerger& merger) {
    // The same walk runs twice, first to count and then to fill, so both passes must emit the same
    // copies. Each listed element is compared with every vertex. One element can yield several
    // copies: if vertices 2 and 9 share position 7 but differ in another index, element 7 is
    // copied to both.
    auto visitCopies = [&](auto emit) {
        for (int32_t e = 0; e < m.elementCounts[kElementPositions]; ++e) {
            const int32_t element = m.elementLists[kElementPositions][e].element;
            for (int32_t n = 0; n < m.vertexCount; ++n) {
                if (merger.vertexKey(n).position == element) {
                    emit(ElementCopy{n, element, false});
                }
            }
        }
        // Without a texture set vertexTexSets[0] was not allocated, so no copy may point into it.
        for (int32_t e = 0; m.texSetCount >= 1 && e < m.elementCounts[kElementTextureSet0]; ++e) {
            const int32_t element = m.elementLists[kElementTextureSet0][e].element;
            for (int32_t n = 0; n < m.vertexCount; ++n) {
                if (merger.vertexKey(n).sets[0] == element) {
                    emit(ElementCopy{n, element, true});
                }
            }
        }
    };
    int64_t count = 0;
    visitCopies([&](const ElementCopy&) { ++count; });
    m.elementCopies = allocRecords<ElementCopy>(static_cast<uint64_t>(count));
    if (count > 0 && m.elementCopies == nullptr) {
        return kJointedNoFinish;
    }
    visitCopies([&](const ElementCopy& copy) { m.elementCopies[m.elementCopyCount++] = copy; });
    return 0;
}

}  // namespace

// Returns 0 or an error code. Batches are first converted into lists of their own, because the
// size of the shared index buffer is known only when the last one is done.
int32_t finishJointedModel(JointedModel& m) {
    for (int32_t i = 0; i < m.partCount; ++i) {
        setSkinningMode(m.meshes[i]);
    }
    int32_t result = 0;
    {
        // The inner scope destroys the merger before the shared index buffer is allocated. The
        // vertex buffer and the element copies read its keys, so they are built inside.
        VertexMerger merger;
        for (int32_t i = 0; i < m.partCount && result == 0; ++i) {
            JointedMesh& mesh = m.meshes[i];
            DisplayListLayout layout;
            const std::span<const DisplayListAttribute> attributes(mesh.mergedLayout,
                                                                   static_cast<size_t>(mesh.mergedCount));
            // bounded: a layout that names an attribute twice has no one reading.
            if (!makeDisplayListLayout(attributes, layout)) {
                result = kJointedBadEntry;
                break;
            }
            for (int32_t s = 0; s < mesh.subMeshCount && result == 0; ++s) {
                SubMesh& sub = mesh.subMeshes[s];
                for (int32_t b = 0; b < sub.batchCount && result == 0; ++b) {
                    result = convertBatch(m, sub.batches[b], layout, merger);
                }
            }
        }
        if (result == 0) {
            result = buildVertexBuffer(m, merger);
        }
        if (result == 0) {
            result = buildElementCopies(m, merger);
        }
    }
    int64_t total = 0;
    forEachBatch(m, [&](JointedMesh&, MeshBatch& batch) { total += batch.indexCount; });
    if (result == 0) {
        m.indices = allocRecords<uint16_t>(static_cast<uint64_t>(total));
        if (total > 0 && m.indices == nullptr) {
            result = kJointedNoFinish;
        }
    }
    uint32_t at = 0;
    // This pass also runs after a failure, so that the per-batch lists are freed and their counts
    // cleared on either path. Batches of 6 and 9 indices get the ranges 0 to 6 and 6 to 15, the
    // end being exclusive.
    forEachBatch(m, [&](JointedMesh&, MeshBatch& batch) {
        if (result == 0 && batch.indexCount > 0) {
            std::memcpy(m.indices + at, batch.indexList, batch.indexCount * sizeof(uint16_t));
        }
        batch.indexStart = at;
        at += static_cast<uint32_t>(batch.indexCount);
        batch.indexEnd = at;
        base::freeArray(batch.indexList);
        batch.indexCount = 0;
    });
    m.indexCount = result == 0 ? static_cast<int32_t>(total) : 0;
    return result;
}

}  // namespace scene
