// Loading a simple model from its entry.

#include "scene/simple_model.h"

#include <new>

#include "content/entry_reader.h"
#include "scene/engine3d.h"
#include "scene/vertex_format.h"

namespace scene {
namespace {

constexpr uint32_t kNormalCode = 10;
constexpr uint32_t kColourCode = 11;
constexpr uint32_t kFirstTextureSetCode = 13;
constexpr uint32_t kLastTextureSetCode = 20;
constexpr uint32_t kTangentFrameCode = 25;
constexpr uint32_t kListAlignment = 32;

// count elements of elementBytes each into a new array. An empty array is
// left null.
template <typename T>
int32_t readArray(content::EntryReader& in, T*& out, uint64_t count, uint32_t elementBytes, int32_t noMemory) {
    const uint64_t bytes = count * elementBytes;
    if (bytes == 0) {
        return 0;
    }
    if (!in.holds(bytes)) {
        return kSimpleBadEntry;
    }
    out = static_cast<T*>(base::allocZeroed(bytes));
    if (out == nullptr) {
        return noMemory;
    }
    if (!in.read(out, bytes)) {
        return kSimpleBadEntry;
    }
    content::littleEndianToHost(out, bytes / sizeof(T));
    return 0;
}

// The vertex layout: the attribute records, registered with the engine,
// and the arrays they announce.
int32_t readVertexLayout(content::EntryReader& in, SimpleModel& m) {
    VertexFormat records{};
    const int32_t recordCount = readVertexAttributes(in, records);
    if (recordCount < 0) {
        return kSimpleBadEntry;
    }
    for (int32_t k = 0; k + 1 < recordCount; ++k) {
        const VertexAttribute& r = records[k];
        if (r.attribute == kNormalCode) {
            m.attributeFlags |= kModelHasNormals;
        } else if (r.attribute == kColourCode) {
            m.attributeFlags |= kModelHasColours;
            m.colourSize = r.componentCountKind == 0 ? 3 : 4;
        } else if (r.attribute >= kFirstTextureSetCode && r.attribute <= kLastTextureSetCode) {
            // bounded: a model has room for eight texture sets.
            if (m.texSetCount == m.texSets.size()) {
                return kSimpleBadEntry;
            }
            ++m.texSetCount;
        } else if (r.attribute == kTangentFrameCode) {
            m.attributeFlags |= kModelHasTangentFrames;
        }
    }
    if (Engine3D* engine = engine3D()) {
        m.vertexFormatIndex = engine->registerVertexFormat({records.data(), static_cast<size_t>(recordCount)});
    }
    return 0;
}

// A count of 16 bits, then that many elements into a new array.
template <typename T>
int32_t readCountedArray(content::EntryReader& in, T*& out, int32_t& count, uint32_t elementBytes, int32_t noMemory) {
    count = static_cast<int32_t>(in.u16());
    if (!in.ok()) {
        return kSimpleBadEntry;
    }
    const int32_t r = readArray(in, out, static_cast<uint64_t>(count), elementBytes, noMemory);
    return in.ok() ? r : kSimpleBadEntry;
}

// Positions, then the normals or tangent frames, texture sets and colours
// that the layout announced.
int32_t readVertexArrays(content::EntryReader& in, SimpleModel& m, uint32_t vertices) {
    int32_t r = readArray(in, m.positions, vertices, 12, kSimpleNoPositions);
    if (r < 0) {
        return r;
    }
    if ((m.attributeFlags & (kModelHasNormals | kModelHasTangentFrames)) != 0) {
        float*& target = (m.attributeFlags & kModelHasNormals) != 0 ? m.normals : m.nbtData;
        if ((r = readCountedArray(in, target, m.normalDataCount, 12, kSimpleNoNormals)) < 0) {
            return r;
        }
    }
    for (int32_t k = 0; k < m.texSetCount; ++k) {
        m.texSetComponents = 2;
        if ((r = readCountedArray(in, m.texSets[k], m.texSetSizes[k], 8, kSimpleNoTextureSet)) < 0) {
            return r;
        }
    }
    if ((m.attributeFlags & kModelHasColours) != 0) {
        if ((r = readCountedArray(in, m.colours, m.colourCount, m.colourSize, kSimpleNoColours)) < 0) {
            return r;
        }
    }
    return 0;
}

int32_t makeBatches(SimpleModel& m, uint32_t batchRecords) {
    if (batchRecords == 0) {
        return 0;
    }
    m.batches = static_cast<SimpleBatch*>(base::allocZeroed(batchRecords * sizeof(SimpleBatch)));
    if (m.batches == nullptr) {
        return kSimpleNoBatches;
    }
    for (uint32_t b = 0; b < batchRecords; ++b) {
        new (&m.batches[b]) SimpleBatch();
        m.batches[b].model = &m;
        m.batches[b].textureIds.fill(-1);
    }
    m.batchCount = static_cast<int16_t>(batchRecords);
    return 0;
}

// Type 97's own display-list attribute pairs, closed by the end pair.
int32_t readListAttributes(content::EntryReader& in, SimpleModel& m) {
    if (m.type != kSimpleModelOwnListType) {
        // bounded: a type-93 entry has no display-list attribute list to
        // read its batches with.
        return m.batchCount > 0 ? kSimpleBadDisplayLists : 0;
    }
    const int32_t pairs = in.s8();
    if (!in.ok() || pairs < 0 || !in.holds(static_cast<uint64_t>(pairs) * 2)) {
        return kSimpleBadEntry;
    }
    m.dlAttributes = static_cast<DisplayListAttribute*>(base::allocZeroed((pairs + 1) * sizeof(DisplayListAttribute)));
    if (m.dlAttributes == nullptr) {
        return kSimpleNoListAttributes;
    }
    for (int32_t p = 0; p < pairs; ++p) {
        m.dlAttributes[p].code = in.s8();
        m.dlAttributes[p].kind = in.s8();
    }
    m.dlAttributes[pairs] = {kDisplayListEnd, 0};
    m.dlAttributeCount = pairs + 1;
    return 0;
}

// One batch record: its material, texture ids and display list, patched to
// the model's vertex format and counted.
int32_t readBatch(content::EntryReader& in, SimpleModel& m, SimpleBatch& batch) {
    batch.material = static_cast<int8_t>(in.s8());
    const uint32_t textures = in.u8();
    // bounded: the batch record holds eight texture ids.
    if (!in.ok() || textures > kBatchTextureIds) {
        return kSimpleBadEntry;
    }
    batch.textureCount = static_cast<uint8_t>(textures);
    for (uint32_t t = 0; t < textures; ++t) {
        batch.textureIds[t] = static_cast<int16_t>(in.s16());
        batch.textureFlags[t] = static_cast<int16_t>(in.s16());
    }
    const uint32_t size = in.u32();
    if (!in.holds(size) || size > INT32_MAX - kListAlignment) {
        return kSimpleBadEntry;
    }
    batch.displayListCapacity = static_cast<int32_t>((static_cast<uint64_t>(size) + kListAlignment - 1) &
                                                     ~static_cast<uint64_t>(kListAlignment - 1));
    if (batch.displayListCapacity > 0) {
        batch.displayList = static_cast<uint8_t*>(base::allocZeroed(batch.displayListCapacity));
        if (batch.displayList == nullptr) {
            return kSimpleNoDisplayList;
        }
    }
    in.read(batch.displayList, size);
    if (!in.ok()) {
        return kSimpleBadEntry;
    }
    const std::span<const DisplayListAttribute> listAttributes(m.dlAttributes, static_cast<size_t>(m.dlAttributeCount));
    if (patchDisplayList(batch.displayList, size, listAttributes, m.vertexFormatIndex) < 0 ||
        !displayListCounts(batch.displayList, size, listAttributes, batch.triangleTotal, batch.vertexTotal)) {
        return kSimpleBadDisplayLists;
    }
    return 0;
}

}  // namespace

SimpleModel::~SimpleModel() {
    for (int32_t b = 0; batches != nullptr && b < batchCount; ++b) {
        base::freeArray(batches[b].displayList);
        base::freeArray(batches[b].runStarts);
        base::freeArray(batches[b].batchIndices);
    }
    base::freeArray(batches);
    base::freeArray(dlAttributes);
    base::freeArray(positions);
    base::freeArray(nbtData);
    base::freeArray(normals);
    for (float*& set : texSets) {
        base::freeArray(set);
    }
    base::freeArray(colours);
    base::freeArray(vertexData);
    base::freeArray(indices);
}

int32_t SimpleModel::loadModel(content::PackStream& stream, uint32_t byteCount) {
    // bounded: every read stays inside the entry, so a damaged count or size
    // is refused rather than read from the next entry or allocated blindly.
    content::EntryReader in(stream, byteCount);
    partCount = 1;
    animationCount = 1;
    attributeFlags = 0;
    texSetCount = 0;
    const uint32_t vertices = in.u16();
    secondCount = static_cast<int16_t>(in.u16());
    const uint32_t batchRecords = in.u16();
    for (float& c : boundingCentre) {
        c = in.f32();
    }
    boundingRadius = in.f32();
    // The counts are signed: a negative one is refused.
    if (!in.ok() || vertices > INT16_MAX || batchRecords > INT16_MAX) {
        return kSimpleBadEntry;
    }
    vertexCount = static_cast<int16_t>(vertices);
    positionComponents = 3;
    int32_t r = readVertexLayout(in, *this);
    if (r == 0) {
        r = readVertexArrays(in, *this, vertices);
    }
    if (r == 0) {
        r = makeBatches(*this, batchRecords);
    }
    if (r == 0) {
        r = readListAttributes(in, *this);
    }
    for (int32_t b = 0; r == 0 && b < batchCount; ++b) {
        r = readBatch(in, *this, batches[b]);
    }
    if (r < 0) {
        return r;
    }
    return convertDisplayLists(*this) < 0 ? kSimpleBadDisplayLists : 0;
}

}  // namespace scene
