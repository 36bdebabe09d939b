#pragma once
// The one walk over a display list that the loaders' passes share.

#include <cstdint>

#include "scene/display_list.h"

namespace scene {

// Walks the first size bytes, stepping over filler bytes one at a time, and
// calls visit(offset of the command byte, vertex count) for each primitive
// command. With stopAtFiller the walk ends at the first filler byte instead.
// False for a command of another kind, or one whose count or vertices run
// past the list.
template <typename Visit>
bool walkDisplayList(const uint8_t* list, uint32_t size, int32_t vertexSize, bool stopAtFiller, Visit visit) {
    uint32_t at = 0;
    while (at < size) {
        const uint8_t kind = list[at] & kCommandKindMask;
        if (kind == kCommandFiller) {
            if (stopAtFiller) {
                return true;
            }
            ++at;
            continue;
        }
        if ((kind != kCommandTriangles && kind != kCommandStrip) || size - at < 3) {
            return false;
        }
        const uint32_t count = list[at + 1] | (list[at + 2] << 8);
        const uint64_t end = at + 3 + static_cast<uint64_t>(count) * static_cast<uint32_t>(vertexSize);
        if (end > size) {
            return false;
        }
        if (!visit(at, count)) {
            return false;
        }
        at = static_cast<uint32_t>(end);
    }
    return true;
}

// How reading a batch's vertices ended.
struct MergedVertices {
    bool whole = true;     // the walk read every command up to the first filler byte
    int32_t failure = 0;   // 0, kMergeOutside, or the merger's negative code
    int32_t runs = 0;      // commands read
    uint32_t written = 0;  // vertex numbers written
};
// A vertex that indexes past the model's tables.
constexpr int32_t kMergeOutside = -1000;

// The reading walk of both model kinds: up to the first filler byte, every
// vertex of every command is checked with inside(key), merged, and its
// number written to numbers; runStarts[r + 1] = runStarts[r] + the vertices
// of command r. The caller made both arrays large enough.
template <typename Inside>
MergedVertices mergeBatchVertices(const uint8_t* list, uint32_t size, const DisplayListLayout& layout,
                                  VertexMerger& merger, Inside inside, uint16_t* numbers, uint32_t* runStarts,
                                  int32_t& primitiveKind) {
    MergedVertices m;
    m.whole = walkDisplayList(list, size, layout.vertexSize, true, [&](uint32_t at, uint32_t count) {
        // kept: the last command decides the kind of the whole batch.
        primitiveKind = (list[at] & kCommandKindMask) == kCommandTriangles ? 4 : 5;
        const uint8_t* vertex = list + at + 3;
        for (uint32_t v = 0; v < count; ++v, vertex += layout.vertexSize) {
            const VertexKey key = readVertexKey(vertex, layout);
            if (!inside(key)) {
                m.failure = kMergeOutside;
                return false;
            }
            const int32_t number = merger.addVertex(key);
            if (number < 0) {
                m.failure = number;
                return false;
            }
            numbers[m.written++] = static_cast<uint16_t>(number);
        }
        runStarts[m.runs + 1] = runStarts[m.runs] + count;
        ++m.runs;
        return true;
    });
    return m;
}

}  // namespace scene
