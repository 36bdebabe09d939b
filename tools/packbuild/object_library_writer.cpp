/*
 * Encodes display lists, writes simple models as entries and passes finished entries to the index
 * and container writers. A display list is built first with DisplayListBuilder, its bytes go into
 * a ModelBatch, and writeSimpleModel copies them unchanged. For type 97 the builder's layout must
 * therefore match the model's listAttributes, which tell how wide the indices are.
 */
#include "packbuild/object_library_writer.h"

#include <algorithm>
#include <bit>

namespace packbuild {
namespace {

void putF32(Bytes& out, float value) {
    putU32(out, std::bit_cast<uint32_t>(value));
}

bool hasCode(const SimpleModelData& m, uint8_t code) {
    return std::any_of(m.attributes.begin(), m.attributes.end(),
                       [code](const AttributeRecord& r) { return r.code == code; });
}

// The first record with code 11 decides: 12 colour bytes are four colours with count kind 0,
// otherwise three.
uint8_t colourBytes(const SimpleModelData& m) {
    for (const AttributeRecord& r : m.attributes) {
        if (r.code == 11) {
            return r.countKind == 0 ? 3 : 4;
        }
    }
    return 4;
}

}  // namespace

DisplayListBuilder& DisplayListBuilder::triangles(const std::vector<ListVertex>& vertices) {
    command(0x90, vertices);
    return *this;
}

DisplayListBuilder& DisplayListBuilder::strip(const std::vector<ListVertex>& vertices) {
    command(0x98, vertices);
    return *this;
}

DisplayListBuilder& DisplayListBuilder::filler() {
    list.push_back(0);
    return *this;
}

// Kind 2 keeps only the low byte, so it suits arrays of at most 256 elements.
void DisplayListBuilder::index(uint16_t value, int8_t kind) {
    if (kind == 0) {
        return;
    }
    list.push_back(static_cast<uint8_t>(value));
    if (kind != 2) {
        list.push_back(static_cast<uint8_t>(value >> 8));
    }
}

// The count is of vertices, not triangles. The order of the layout's pairs does not matter, as
// fields are written in a fixed order and a missing code counts as kind 0. With two-byte position
// and texture indices, a quad of 6 vertices takes 3 + 6 * 4 = 27 bytes.
void DisplayListBuilder::command(uint8_t kind, const std::vector<ListVertex>& vertices) {
    list.push_back(kind);
    putU16(list, static_cast<uint16_t>(vertices.size()));
    auto kindOf = [&](int8_t code) -> int8_t {
        for (const ListAttribute& a : layout) {
            if (a.code == code) {
                return a.kind;
            }
        }
        return 0;
    };
    for (const ListVertex& v : vertices) {
        // The matrix slot is one byte for any kind but 0.
        if (kindOf(0) != 0) {
            list.push_back(v.matrixSlot);
        }
        index(v.position, kindOf(9));
        index(v.normal, kindOf(10));
        // Code 25 writes three indices of one width.
        const int8_t frame = kindOf(25);
        index(v.normal, frame);
        index(v.binormal, frame);
        index(v.tangent, frame);
        index(v.colour, kindOf(11));
        for (int8_t k = 0; k < 8; ++k) {
            index(v.sets[k], kindOf(static_cast<int8_t>(13 + k)));
        }
    }
}

Bytes writeSimpleModel(const SimpleModelData& m) {
    Bytes out;
    putU16(out, static_cast<uint16_t>(m.type));
    putU16(out, static_cast<uint16_t>(m.positions.size() / 3));
    putU16(out, m.secondCount);
    putU16(out, static_cast<uint16_t>(m.batches.size()));
    for (const float c : m.boundingCentre) {
        putF32(out, c);
    }
    putF32(out, m.boundingRadius);
    for (const AttributeRecord& r : m.attributes) {
        out.insert(out.end(), {r.code, r.countKind, r.type, r.fractionBits});
    }
    out.insert(out.end(), {255, 0, 0, 0});
    for (const float p : m.positions) {
        putF32(out, p);
    }
    // Codes 10 and 25 share one array, which is written once even if both are present.
    if (hasCode(m, 10) || hasCode(m, 25)) {
        putU16(out, static_cast<uint16_t>(m.normalData.size() / 3));
        for (const float n : m.normalData) {
            putF32(out, n);
        }
    }
    // Sets are matched by the order of the records, not by code: records 13 and 15 take texSets 0
    // and 1. A record without a set gets a zero count.
    size_t set = 0;
    for (const AttributeRecord& r : m.attributes) {
        if (r.code < 13 || r.code > 20) {
            continue;
        }
        const std::vector<float> empty;
        const std::vector<float>& values = set < m.texSets.size() ? m.texSets[set] : empty;
        ++set;
        putU16(out, static_cast<uint16_t>(values.size() / 2));
        for (const float v : values) {
            putF32(out, v);
        }
    }
    if (hasCode(m, 11)) {
        putU16(out, static_cast<uint16_t>(m.colours.size() / colourBytes(m)));
        out.insert(out.end(), m.colours.begin(), m.colours.end());
    }
    // Other types carry no attribute list here.
    if (m.type == 97) {
        out.push_back(static_cast<uint8_t>(m.listAttributes.size()));
        for (const ListAttribute& a : m.listAttributes) {
            out.push_back(static_cast<uint8_t>(a.code));
            out.push_back(static_cast<uint8_t>(a.kind));
        }
    }
    for (const ModelBatch& b : m.batches) {
        out.push_back(static_cast<uint8_t>(b.material));
        out.push_back(static_cast<uint8_t>(b.textures.size()));
        for (const ModelTexture& t : b.textures) {
            putU16(out, static_cast<uint16_t>(t.id));
            putU16(out, t.flags);
        }
        // The size is in bytes, including any fillers.
        putU32(out, static_cast<uint32_t>(b.displayList.size()));
        out.insert(out.end(), b.displayList.begin(), b.displayList.end());
    }
    return out;
}

Bytes emptyObjectEntry() {
    return {'X'};
}

Bytes writeObjectLibraryData(const std::vector<IdEntry>& objects) {
    return writeIdIndexed(objects);
}

Bytes writeObjectLibrary(const std::vector<IdEntry>& objects) {
    return writePackContainer(writeObjectLibraryData(objects));
}

}  // namespace packbuild
