// Loading a simple model from its entry.

#include "scene/simple_model.h"

#include <new>

#include "scene/engine3d.h"
#include "scene/internal/entry_reader.h"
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
int32_t readArray(EntryReader& in, T*& out, uint64_t count, uint32_t elementBytes, int32_t noMemory) {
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
    littleEndianToHost(out, bytes / sizeof(T));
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
    EntryReader in(stream, byteCount);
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

    std::array<VertexAttribute, kMaxAttributeRecords> records{};
    int32_t recordCount = 0;
    for (;;) {
        // bounded: a list longer than a vertex format holds is refused.
        if (recordCount == kMaxAttributeRecords) {
            return kSimpleBadEntry;
        }
        VertexAttribute& r = records[recordCount++];
        r.attribute = in.u8();
        r.componentCountKind = in.u8();
        r.componentType = in.u8();
        r.fractionBits = static_cast<uint8_t>(in.u8());
        if (!in.ok()) {
            return kSimpleBadEntry;
        }
        if (r.attribute == kEndAttribute) {
            break;
        }
        if (r.attribute == kNormalCode) {
            attributeFlags |= kModelHasNormals;
        } else if (r.attribute == kColourCode) {
            attributeFlags |= kModelHasColours;
            colourSize = r.componentCountKind == 0 ? 3 : 4;
        } else if (r.attribute >= kFirstTextureSetCode && r.attribute <= kLastTextureSetCode) {
            // bounded: a model has room for eight texture sets.
            if (texSetCount == texSets.size()) {
                return kSimpleBadEntry;
            }
            ++texSetCount;
        } else if (r.attribute == kTangentFrameCode) {
            attributeFlags |= kModelHasTangentFrames;
        }
    }
    if (Engine3D* engine = engine3D()) {
        vertexFormatIndex = engine->registerVertexFormat({records.data(), static_cast<size_t>(recordCount)});
    }

    int32_t r = readArray(in, positions, vertices, 12, kSimpleNoPositions);
    if (r < 0) {
        return r;
    }
    if ((attributeFlags & (kModelHasNormals | kModelHasTangentFrames)) != 0) {
        normalDataCount = static_cast<int32_t>(in.u16());
        float*& target = (attributeFlags & kModelHasNormals) != 0 ? normals : nbtData;
        if (!in.ok() || (r = readArray(in, target, static_cast<uint64_t>(normalDataCount), 12, kSimpleNoNormals)) < 0) {
            return in.ok() ? r : kSimpleBadEntry;
        }
    }
    for (int32_t k = 0; k < texSetCount; ++k) {
        texSetComponents = 2;
        texSetSizes[k] = static_cast<int32_t>(in.u16());
        if (!in.ok() ||
            (r = readArray(in, texSets[k], static_cast<uint64_t>(texSetSizes[k]), 8, kSimpleNoTextureSet)) < 0) {
            return in.ok() ? r : kSimpleBadEntry;
        }
    }
    if ((attributeFlags & kModelHasColours) != 0) {
        colourCount = static_cast<int32_t>(in.u16());
        if (!in.ok() ||
            (r = readArray(in, colours, static_cast<uint64_t>(colourCount), colourSize, kSimpleNoColours)) < 0) {
            return in.ok() ? r : kSimpleBadEntry;
        }
    }

    if (batchRecords > 0) {
        batches = static_cast<SimpleBatch*>(base::allocZeroed(batchRecords * sizeof(SimpleBatch)));
        if (batches == nullptr) {
            return kSimpleNoBatches;
        }
        for (uint32_t b = 0; b < batchRecords; ++b) {
            new (&batches[b]) SimpleBatch();
            batches[b].model = this;
            batches[b].textureIds.fill(-1);
        }
        batchCount = static_cast<int16_t>(batchRecords);
    }

    if (type == kSimpleModelOwnListType) {
        const int32_t pairs = in.s8();
        if (!in.ok() || pairs < 0 || !in.holds(static_cast<uint64_t>(pairs) * 2)) {
            return kSimpleBadEntry;
        }
        dlAttributes =
            static_cast<DisplayListAttribute*>(base::allocZeroed((pairs + 1) * sizeof(DisplayListAttribute)));
        if (dlAttributes == nullptr) {
            return kSimpleNoListAttributes;
        }
        for (int32_t p = 0; p < pairs; ++p) {
            dlAttributes[p].code = in.s8();
            dlAttributes[p].kind = in.s8();
        }
        dlAttributes[pairs] = {kDisplayListEnd, 0};
        dlAttributeCount = pairs + 1;
    } else if (batchCount > 0) {
        // bounded: a type-93 entry has no display-list attribute list to
        // read its batches with.
        return kSimpleBadDisplayLists;
    }
    const std::span<const DisplayListAttribute> listAttributes(dlAttributes, static_cast<size_t>(dlAttributeCount));

    for (int32_t b = 0; b < batchCount; ++b) {
        SimpleBatch& batch = batches[b];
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
        if (patchDisplayList(batch.displayList, size, listAttributes, vertexFormatIndex) < 0 ||
            !displayListCounts(batch.displayList, size, listAttributes, batch.triangleTotal, batch.vertexTotal)) {
            return kSimpleBadDisplayLists;
        }
    }
    return convertDisplayLists(*this) < 0 ? kSimpleBadDisplayLists : 0;
}

}  // namespace scene
