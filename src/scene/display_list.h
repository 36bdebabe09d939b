#pragma once
// The display lists of the models: byte streams of primitive commands whose
// vertices are indices into the model's arrays, the walks over them that
// both model loaders share, and the merging of identical vertices.

#include <array>
#include <cstdint>
#include <span>

#include "math/fixed_q15.h"

namespace scene {

// One pair of a display-list attribute list; the list ends with code 255.
// Codes: 0 matrix slot, 9 position, 10 normal, 11 colour, 13 to 20 texture
// sets 0 to 7, 25 normal, binormal and tangent. Index width kind: 0 absent,
// 2 one-byte indices, anything else two-byte indices.
struct DisplayListAttribute {
    int32_t code;
    int32_t kind;
};

constexpr int32_t kDisplayListEnd = 255;

// Command bytes: the upper five bits give the kind; the low three bits of a
// primitive command hold the vertex format index.
constexpr uint8_t kCommandFiller = 0x00;
constexpr uint8_t kCommandTriangles = 0x90;
constexpr uint8_t kCommandStrip = 0x98;
constexpr uint8_t kCommandKindMask = 0xF8;

// What the walks answer for a list that holds a command of another kind,
// or a command whose count or vertices run past the list.
constexpr int32_t kBadDisplayList = -1;

// Bytes of one display-list vertex, from the pairs up to the end pair.
int32_t displayListVertexSize(std::span<const DisplayListAttribute> attributes);

// ORs formatIndex into every primitive command of the first size bytes,
// stepping over each command's vertices and over filler bytes one at a
// time. The vertex size, or kBadDisplayList (the list is then unchanged).
int32_t patchDisplayList(uint8_t* list, uint32_t size, std::span<const DisplayListAttribute> attributes,
                         int32_t formatIndex);

// Totals over the first size bytes, starting at 0: a triangle command adds
// count / 3 triangles, a strip count - 2 (none for a strip shorter than
// three); both add count vertices. False for a list patchDisplayList refuses.
bool displayListCounts(const uint8_t* list, uint32_t size, std::span<const DisplayListAttribute> attributes,
                       int32_t& triangles, int32_t& vertices);

// Where the indices of one display-list vertex sit, in their fixed order:
// matrix slot, position, normal (or normal, binormal and tangent), colour,
// texture sets 0 to 7. A size of 0 marks an absent index.
struct DisplayListLayout {
    uint8_t matrixSize = 0;
    uint8_t positionSize = 0;
    uint8_t normalSize = 0;  // per index; three indices when tangentFrame
    bool tangentFrame = false;
    uint8_t colourSize = 0;
    std::array<uint8_t, 8> setSizes{};
    int32_t vertexSize = 0;
};

// False when an attribute is named twice (or a normal both alone and with
// its tangent frame): such a vertex has no one reading.
bool makeDisplayListLayout(std::span<const DisplayListAttribute> attributes, DisplayListLayout& layout);

// The indices that make two display-list vertices the same vertex.
struct VertexKey {
    uint16_t position = 0;
    uint16_t colour = 0;
    uint16_t normal = 0;
    uint16_t binormal = 0;
    uint16_t tangent = 0;
    uint8_t matrixSlot = 0;  // the slot byte divided by 3
    std::array<uint16_t, 8> sets{};
    bool operator==(const VertexKey&) const = default;
};

// Reads one vertex of the layout at `at`; absent indices are 0.
VertexKey readVertexKey(const uint8_t* at, const DisplayListLayout& layout);

struct VertexRecord {
    VertexKey key;
    int32_t number;
    VertexRecord* next;
};

// The record of the bucket, searched from its head, whose key equals key.
VertexRecord* findVertexInBucket(VertexRecord* head, const VertexKey& key);

// Vertex numbers are stored in 16-bit index entries.
constexpr int32_t kMaxModelVertices = 65536;

constexpr int32_t kMergeNoRecord = -2;
constexpr int32_t kMergeNoBuckets = -33;
constexpr int32_t kMergeTooManyVertices = -34;

// Gives each distinct vertex of a model the next number, from 0 across all
// its batches. One bucket per position index keeps each search short. Its
// memory comes from the C runtime, not the allocation hooks: it lives only
// while a model is converted.
class VertexMerger {
public:
    VertexMerger() = default;
    VertexMerger(const VertexMerger&) = delete;
    VertexMerger& operator=(const VertexMerger&) = delete;
    ~VertexMerger();

    // The vertex's number, or a kMerge code.
    int32_t addVertex(const VertexKey& key);
    int32_t vertexCount() const { return count; }
    const VertexKey& vertexKey(int32_t number) const;

private:
    static constexpr int32_t kBlockRecords = 1024;

    VertexRecord** buckets = nullptr;  // by position index
    int32_t bucketCount = 0;
    VertexRecord** blocks = nullptr;  // kBlockRecords records each
    int32_t blockCount = 0;
    int32_t count = 0;
};

// dest[k] = floatToQ15(src[k]) for k < n.
void floatsToQ15Array(math::Q15* dest, const float* src, int32_t n);

}  // namespace scene
