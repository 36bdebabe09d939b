#pragma once
// "objectslib.bar": the 3D objects, index form B by id. An entry is the
// single byte "X" (no model) or a u16 type word and the model; this writer
// makes simple models (types 93 and 97): float arrays and, per batch, a
// display list of triangle lists and strips whose vertices index the arrays.

#include <array>
#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

// One four-byte vertex attribute record: code, component-count kind,
// component type, fraction bits. Codes: 9 position, 10 normal, 11 colour
// (count kind 0: 3-byte colours, else 4), 13 to 20 texture sets 0 to 7,
// 25 normal, binormal and tangent.
struct AttributeRecord {
    uint8_t code = 0;
    uint8_t countKind = 0;
    uint8_t type = 0;
    uint8_t fractionBits = 0;
};

// One pair of a display-list attribute list: the code and the index width
// kind (0 absent, 2 one-byte indices, else two-byte indices).
struct ListAttribute {
    int8_t code = 0;
    int8_t kind = 0;
};

// The indices of one display-list vertex; those its layout lacks are not written.
struct ListVertex {
    uint8_t matrixSlot = 0;  // the byte as stored: three times the slot
    uint16_t position = 0;
    uint16_t normal = 0;
    uint16_t binormal = 0;
    uint16_t tangent = 0;
    uint16_t colour = 0;
    std::array<uint16_t, 8> sets{};
};

// Builds a display list for a layout: primitive commands (format bits 0)
// with their vertices in the fixed order, matrix slot, position, normal (or
// normal, binormal and tangent), colour, texture sets 0 to 7.
class DisplayListBuilder {
public:
    explicit DisplayListBuilder(std::vector<ListAttribute> layout) : layout(std::move(layout)) {}
    DisplayListBuilder& triangles(const std::vector<ListVertex>& vertices);
    DisplayListBuilder& strip(const std::vector<ListVertex>& vertices);
    // One filler byte (0x00).
    DisplayListBuilder& filler();
    const Bytes& bytes() const { return list; }

private:
    void command(uint8_t kind, const std::vector<ListVertex>& vertices);
    void index(uint16_t value, int8_t kind);

    std::vector<ListAttribute> layout;
    Bytes list;
};

struct ModelTexture {
    int16_t id = -1;
    uint16_t flags = 0;
};

struct ModelBatch {
    int8_t material = 0;                 // 27: both faces drawn
    std::vector<ModelTexture> textures;  // the first is the one drawn
    Bytes displayList;
};

struct SimpleModelData {
    int16_t type = 97;
    uint16_t secondCount = 0;
    std::array<float, 3> boundingCentre{};
    float boundingRadius = 0.0f;
    std::vector<AttributeRecord> attributes;    // the writer adds the end record
    std::vector<float> positions;               // three per vertex
    std::vector<float> normalData;              // three per vector; written with code 10 or 25
    std::vector<std::vector<float>> texSets;    // two per entry; one per code 13 to 20, in order
    Bytes colours;                              // 3 or 4 bytes each; written with code 11
    std::vector<ListAttribute> listAttributes;  // type 97 only; the game adds the end pair
    std::vector<ModelBatch> batches;
};

// The entry: type word and model.
Bytes writeSimpleModel(const SimpleModelData& model);
// The entry of an id without a model.
Bytes emptyObjectEntry();

// The decompressed data: the index and the entries (ascending ids for the game).
Bytes writeObjectLibraryData(const std::vector<IdEntry>& objects);
Bytes writeObjectLibrary(const std::vector<IdEntry>& objects);

}  // namespace packbuild
