/*
 * Measures, patches and counts display lists, then helps turn their vertices into numbered, merged
 * ones. The attribute list gives the byte size of a vertex, which the shared walk needs to step
 * from command to command. The same list makes a layout of index widths, by which readVertexKey
 * gathers one vertex's indices into a key, and VertexMerger gives equal keys the same number.
 */
#include "scene/display_list.h"

#include <algorithm>
#include <cstdlib>

#include "scene/internal/display_list_walk.h"

namespace scene {
namespace {

int32_t indexBytes(int32_t kind) {
    return kind == 2 ? 1 : 2;
}

// A code outside those tested takes no bytes, so the vertex size and the layout both pass over it.
// Code 25 packs three indices: 3 bytes for kind 2, otherwise 6.
int32_t attributeBytes(const DisplayListAttribute& a) {
    if (a.kind == 0) {
        return 0;
    }
    if (a.code == 0) {
        return 1;
    }
    if (a.code == 9 || a.code == 10 || a.code == 11 || (a.code >= 13 && a.code <= 20)) {
        return indexBytes(a.kind);
    }
    if (a.code == 25) {
        return 3 * indexBytes(a.kind);
    }
    return 0;
}

// Moves the caller's pointer past the index, so successive calls read successive fields. The low
// byte comes first: 0x34, 0x12 gives 0x1234. Size 0 yields 0 and moves nothing.
uint16_t readIndex(const uint8_t*& at, uint8_t size) {
    uint16_t v = 0;
    if (size == 1) {
        v = at[0];
    } else if (size == 2) {
        v = static_cast<uint16_t>(at[0] | (at[1] << 8));
    }
    at += size;
    return v;
}

}  // namespace

int32_t displayListVertexSize(std::span<const DisplayListAttribute> attributes) {
    int32_t size = 0;
    for (const DisplayListAttribute& a : attributes) {
        if (a.code == kDisplayListEnd) {
            break;
        }
        size += attributeBytes(a);
    }
    return size;
}

int32_t patchDisplayList(uint8_t* list, uint32_t size, std::span<const DisplayListAttribute> attributes,
                         int32_t formatIndex) {
    const int32_t vertexSize = displayListVertexSize(attributes);
    // A first pass that writes nothing, so a list that turns out bad halfway is refused before a
    // byte has changed.
    if (!walkDisplayList(list, size, vertexSize, false, [](uint32_t, uint32_t) { return true; })) {
        return kBadDisplayList;
    }
    walkDisplayList(list, size, vertexSize, false, [&](uint32_t at, uint32_t) {
        // The OR can only set bits, so the low three must still be clear: 0x90 with index 3
        // becomes 0x93.
        list[at] = static_cast<uint8_t>(list[at] | (formatIndex & 7));
        return true;
    });
    return vertexSize;
}

bool displayListCounts(const uint8_t* list, uint32_t size, std::span<const DisplayListAttribute> attributes,
                       int32_t& triangles, int32_t& vertices) {
    triangles = 0;
    vertices = 0;
    // Summed in 64 bits so that the range check below sees the true totals; a refused list leaves
    // both results at 0.
    int64_t t = 0;
    int64_t v = 0;
    const bool whole =
        walkDisplayList(list, size, displayListVertexSize(attributes), false, [&](uint32_t at, uint32_t count) {
            // The mask drops the format index, so a patched strip such as 0x9B is still
            // recognised.
            const bool strip = (list[at] & kCommandKindMask) == kCommandStrip;
            // bounded: a strip of fewer than three vertices makes no triangle.
            t += strip ? (count >= 2 ? count - 2 : 0) : count / 3;
            v += count;
            return true;
        });
    // bounded: totals beyond 32 bits are refused with the list.
    if (!whole || t > INT32_MAX || v > INT32_MAX) {
        return false;
    }
    triangles = static_cast<int32_t>(t);
    vertices = static_cast<int32_t>(v);
    return true;
}

bool makeDisplayListLayout(std::span<const DisplayListAttribute> attributes, DisplayListLayout& layout) {
    layout = {};
    bool normalSeen = false;
    for (const DisplayListAttribute& a : attributes) {
        if (a.code == kDisplayListEnd) {
            break;
        }
        const int32_t bytes = attributeBytes(a);
        if (bytes == 0) {
            continue;
        }
        uint8_t* field = nullptr;
        uint8_t size = static_cast<uint8_t>(bytes);
        if (a.code == 0) {
            field = &layout.matrixSize;
        } else if (a.code == 9) {
            field = &layout.positionSize;
        } else if (a.code == 10 || a.code == 25) {
            // Codes 10 and 25 share normalSize; the refusal comes before tangentFrame could be
            // overwritten.
            if (normalSeen) {
                return false;
            }
            normalSeen = true;
            layout.tangentFrame = a.code == 25;
            field = &layout.normalSize;
            // The width of one index, while vertexSize grows by all three: code 25 of kind 2 sets
            // 1 here and adds 3 there.
            size = static_cast<uint8_t>(indexBytes(a.kind));
        } else if (a.code == 11) {
            field = &layout.colourSize;
        } else {
            // Only codes 13 to 20 get this far, since attributeBytes gave 0 for the rest, so the
            // subscript stays within 0 to 7.
            field = &layout.setSizes[a.code - 13];
        }
        if (*field != 0) {
            return false;
        }
        *field = size;
        layout.vertexSize += bytes;
    }
    return true;
}

VertexKey readVertexKey(const uint8_t* at, const DisplayListLayout& layout) {
    VertexKey key;
    if (layout.matrixSize != 0) {
        key.matrixSlot = static_cast<uint8_t>(*at / 3);
        at += layout.matrixSize;
    }
    key.position = readIndex(at, layout.positionSize);
    key.normal = readIndex(at, layout.normalSize);
    if (layout.tangentFrame) {
        key.binormal = readIndex(at, layout.normalSize);
        key.tangent = readIndex(at, layout.normalSize);
    }
    key.colour = readIndex(at, layout.colourSize);
    for (size_t k = 0; k < key.sets.size(); ++k) {
        key.sets[k] = readIndex(at, layout.setSizes[k]);
    }
    return key;
}

VertexRecord* findVertexInBucket(VertexRecord* head, const VertexKey& key) {
    for (VertexRecord* r = head; r != nullptr; r = r->next) {
        if (r->key == key) {
            return r;
        }
    }
    return nullptr;
}

// The records live in the blocks and the buckets only point at them, so freeing the blocks
// releases every record once.
VertexMerger::~VertexMerger() {
    for (int32_t b = 0; b < blockCount; ++b) {
        std::free(blocks[b]);
    }
    std::free(blocks);
    std::free(buckets);
}

int32_t VertexMerger::addVertex(const VertexKey& key) {
    // With 100 buckets, position 150 grows the table to 200, the larger of 151 and 200.
    if (key.position >= bucketCount) {
        // Grown at least twofold, so that rising positions cost few copies.
        const int32_t grown = std::max<int32_t>(key.position + 1, 2 * bucketCount);
        auto* more = static_cast<VertexRecord**>(std::realloc(buckets, grown * sizeof(VertexRecord*)));
        if (more == nullptr) {
            return kMergeNoBuckets;
        }
        // realloc leaves the new entries unset, and a null head is what ends a bucket's search.
        for (int32_t b = bucketCount; b < grown; ++b) {
            more[b] = nullptr;
        }
        buckets = more;
        bucketCount = grown;
    }
    // Searched before the limit is tested, so a known vertex still gets its number when the model
    // is full.
    if (const VertexRecord* found = findVertexInBucket(buckets[key.position], key)) {
        return found->number;
    }
    if (count >= kMaxModelVertices) {
        return kMergeTooManyVertices;
    }
    // True when every block is full. Growing moves only the array of block pointers, never the
    // records, so bucket heads and next links stay valid.
    if (count == blockCount * kBlockRecords) {
        auto* moreBlocks = static_cast<VertexRecord**>(std::realloc(blocks, (blockCount + 1) * sizeof(VertexRecord*)));
        if (moreBlocks == nullptr) {
            return kMergeNoRecord;
        }
        blocks = moreBlocks;
        blocks[blockCount] = static_cast<VertexRecord*>(std::malloc(kBlockRecords * sizeof(VertexRecord)));
        if (blocks[blockCount] == nullptr) {
            return kMergeNoRecord;
        }
        // Raised only once the block exists, so after a failed allocation neither the destructor
        // nor a later call uses the empty entry.
        ++blockCount;
    }
    VertexRecord& record = blocks[count / kBlockRecords][count % kBlockRecords];
    // Becomes the new head of its bucket, linked to the old one. Number 1500 lies in block 1 at
    // record 476.
    record = {key, count, buckets[key.position]};
    buckets[key.position] = &record;
    return count++;
}

// The number must be one addVertex has returned; it is not checked.
const VertexKey& VertexMerger::vertexKey(int32_t number) const {
    return blocks[number / kBlockRecords][number % kBlockRecords].key;
}

void floatsToQ15Array(math::Q15* dest, const float* src, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        dest[k] = math::floatToQ15(src[k]);
    }
}

}  // namespace scene
