/*
 * Tests how a model entry becomes a simple model: display lists are walked, corners with the same
 * indices are merged into one vertex, strips are turned into triangles and the attribute arrays
 * are filled. Several tests describe a model with the content builder, replace its display list
 * and compare the loaded indices, arrays or counts with numbers worked out by hand. Others call
 * the list walkers and the strip conversion directly on small buffers. The last ones damage or
 * overfill entries and expect a null model with no vertex format left behind.
 */
#include "scene/simple_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/alloc_hooks.h"
#include "packbuild/texture_library_writer.h"
#include "render/gl_enums.h"
#include "scene/model_fixture.h"
#include "scene/texture_library.h"

namespace {

using packbuild::Bytes;
using packbuild::DisplayListBuilder;
using packbuild::ListVertex;
using packbuild::SimpleModelData;
using scene_testing::lineModel;
using scene_testing::vertexAt;

using SimpleModelTest = scene_testing::ModelFixture;

scene::SimpleModel* simple(scene::Model* model) {
    return static_cast<scene::SimpleModel*>(model);
}

// The vertex numbers of a batch's triangle list.
std::vector<uint16_t> batchIndices(const scene::SimpleModel& m, int32_t b) {
    // Run starts count from the beginning of the model's shared index list, and entry runCount is
    // the end of the last run, so the slice covers the whole batch.
    const scene::SimpleBatch& batch = m.batches[b];
    return {m.indices + batch.runStarts[0], m.indices + batch.runStarts[batch.runCount]};
}

std::vector<ListVertex> vertices(const std::vector<uint16_t>& positions) {
    std::vector<ListVertex> out;
    for (const uint16_t p : positions) {
        out.push_back(vertexAt(p, p));
    }
    return out;
}

TEST_F(SimpleModelTest, StripsAndTriangleListsBecomeOneTriangleListPerBatch) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint16_t>> strips;
        std::vector<std::vector<uint16_t>> lists;
        std::vector<uint16_t> expected;  // in vertex numbers: the n-th new vertex is n
    };
    // Every second triangle of a strip swaps its last two corners to keep the winding: 0 1 2 3 4
    // gives 0 1 2, then 1 3 2, then 2 3 4. Vertices are numbered as the list names them, used or
    // not: in the last case the short strips take 0 to 2, so the triangle is 3 4 5.
    const Case cases[] = {
        {"a strip of five", {{0, 1, 2, 3, 4}}, {}, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {"a list of seven keeps six", {}, {{0, 1, 2, 3, 4, 5, 6}}, {0, 1, 2, 3, 4, 5}},
        {"two lists of six and three", {}, {{0, 1, 2, 3, 4, 5}, {6, 7, 8}}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"strips too short for a triangle", {{0, 1}, {2}, {3, 4, 5}}, {}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SimpleModelData m = lineModel(10, {});
        DisplayListBuilder list(m.listAttributes);
        for (const auto& s : c.strips) {
            list.strip(vertices(s));
        }
        for (const auto& l : c.lists) {
            list.triangles(vertices(l));
        }
        m.batches[0].displayList = list.bytes();
        scene::SimpleModel* model = simple(loadModel(m));
        ASSERT_NE(model, nullptr) << c.what;
        EXPECT_EQ(batchIndices(*model, 0), c.expected) << c.what;
        EXPECT_EQ(model->batches[0].primitiveKind, scene::kPrimitiveTriangles);
        EXPECT_EQ(model->batches[0].runCount, 1);
    }
}

// Runs too short for a triangle add nothing, and a batch of nothing but
// such runs becomes an empty list.
TEST(StripsToTrianglesTest, RunsTooShortForATriangleAddNothing) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<uint16_t> indices;
        std::vector<uint32_t> runStarts;
        std::vector<uint16_t> triangles;
    };
    // Run r covers the indices from runStarts[r] up to runStarts[r + 1], so there is one more
    // start than runs. In the last case the runs are {7}, {1, 2, 3, 4} and {8}, and only the
    // middle one yields triangles.
    const Case cases[] = {
        {"a triangle list of two indices", scene::kPrimitiveTriangles, {1, 2}, {0, 2}, {}},
        {"a strip of two vertices", scene::kPrimitiveStrip, {1, 2}, {0, 2}, {}},
        {"a list of four indices keeps its whole triangle",
         scene::kPrimitiveTriangles,
         {1, 2, 3, 4},
         {0, 4},
         {1, 2, 3}},
        {"short strips around a whole one",
         scene::kPrimitiveStrip,
         {7, 1, 2, 3, 4, 8},
         {0, 1, 5, 6},
         {1, 2, 3, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        scene::SimpleBatch batch;
        batch.primitiveKind = c.kind;
        // The arrays come from base::allocArray to match the base::freeArray calls below, which
        // free whatever the batch points to after the conversion.
        batch.batchIndices = base::allocArray<uint16_t>(c.indices.size());
        std::copy(c.indices.begin(), c.indices.end(), batch.batchIndices);
        batch.batchIndexCount = static_cast<int32_t>(c.indices.size());
        batch.runCount = static_cast<int32_t>(c.runStarts.size()) - 1;
        batch.runStarts = base::allocArray<uint32_t>(c.runStarts.size());
        std::copy(c.runStarts.begin(), c.runStarts.end(), batch.runStarts);
        ASSERT_TRUE(scene::stripsToTriangles(batch)) << c.what;
        EXPECT_EQ(batch.primitiveKind, scene::kPrimitiveTriangles) << c.what;
        ASSERT_EQ(batch.runCount, 1) << c.what;
        EXPECT_EQ(batch.runStarts[1], c.triangles.size()) << c.what;
        EXPECT_EQ(std::vector<uint16_t>(batch.batchIndices, batch.batchIndices + batch.batchIndexCount), c.triangles)
            << c.what;
        base::freeArray(batch.batchIndices);
        base::freeArray(batch.runStarts);
    }
}

TEST_F(SimpleModelTest, IdenticalVerticesAreStoredOnceAcrossBatches) {
    SimpleModelData m = lineModel(4, {0, 1, 2});
    // Batch 1 names vertices 1 and 2 again as they are, and position 2 with
    // another texture coordinate.
    DisplayListBuilder second(m.listAttributes);
    // A vertex is the pair of its indices: (2, 2) and (1, 1) already have numbers 2 and 1, while
    // (2, 3) is new and becomes 3.
    second.triangles({vertexAt(2, 2), vertexAt(1, 1), vertexAt(2, 3)});
    m.batches.push_back({0, {}, second.bytes()});
    scene::SimpleModel* model = simple(loadModel(m));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->uniqueVertexCount, 4);
    EXPECT_EQ(batchIndices(*model, 0), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(batchIndices(*model, 1), (std::vector<uint16_t>{2, 1, 3}));
    EXPECT_EQ(model->batches[1].runStarts[0], 3u) << "ranges of one shared index list";
    const math::Q15* positions = scene::simplePositions(*model);
    const math::Q15* uvs = scene::simpleTextureSet(*model, 0);
    // Positions take three values a vertex and texture coordinates two, so vertex 3 starts at 9
    // and at 6. Its u is 3/8, which is 12288 in Q15.
    EXPECT_EQ(positions[3 * 3], 2 * math::kQ15One) << "vertex 3 sits at position 2";
    EXPECT_EQ(uvs[3 * 2], 3 * math::kQ15One / 8) << "with texture coordinate 3";
    EXPECT_EQ(uvs[3 * 2 + 1], math::kQ15One / 2);
}

TEST_F(SimpleModelTest, ColoursNormalsAndTangentFramesLandInTheirArrays) {
    for (const uint8_t colourKind : {0, 1}) {
        SimpleModelData m = lineModel(3, {});
        m.attributes = {{9, 1, 4, 0}, {25, 1, 4, 0}, {11, colourKind, 5, 0}, {13, 1, 4, 0}};
        m.listAttributes = {{9, 1}, {25, 2}, {11, 2}, {13, 1}};
        // Vector i starts with the value i, so the first component read back names the vector it
        // came from. Six vectors suffice: the furthest one the corner v uses is 4, for its
        // tangent.
        for (int i = 0; i < 6; ++i) {
            m.normalData.insert(m.normalData.end(), {static_cast<float>(i), 0.5f, -1.0f});
        }
        const int size = colourKind == 0 ? 3 : 4;
        for (int i = 0; i < 2 * size; ++i) {
            m.colours.push_back(static_cast<uint8_t>(10 + i));
        }
        // This corner comes first in the list and so becomes vertex 0, whose values stand at the
        // start of each array. The three frame indices count from different bases: normal 3 is
        // vector 3, binormal 1 is vector 1 + 1, tangent 2 is vector 2 + 2.
        ListVertex v = vertexAt(2, 1);
        v.normal = 3;
        v.binormal = 1;
        v.tangent = 2;
        v.colour = 1;
        DisplayListBuilder list(m.listAttributes);
        list.triangles({v, vertexAt(0, 0), vertexAt(1, 1)});
        m.batches[0].displayList = list.bytes();
        scene::SimpleModel* model = simple(loadModel(m));
        ASSERT_NE(model, nullptr) << int{colourKind};
        EXPECT_EQ(model->colourSize, size);
        EXPECT_EQ(model->attributeFlags, scene::kModelHasColours | scene::kModelHasTangentFrames);
        // matrix slot, position, normal, binormal, tangent, colour, one set
        EXPECT_EQ(model->vertexStride, 4 + 12 + 36 + 4 + 8);
        const uint8_t* data = model->vertexData;
        float n[3], b[3], t[3];
        std::memcpy(n, data + model->arrayOffsets[scene::kArrayNormals], 12);
        std::memcpy(b, data + model->arrayOffsets[scene::kArrayBinormals], 12);
        std::memcpy(t, data + model->arrayOffsets[scene::kArrayTangents], 12);
        EXPECT_EQ(n[0], 3.0f);
        EXPECT_EQ(b[0], 2.0f) << "one vector after its index";
        EXPECT_EQ(t[0], 4.0f) << "two vectors after its index";
        const uint8_t* colour = data + model->arrayOffsets[scene::kArrayColours];
        // Colour 1 starts size bytes into the table, whose bytes count up from 10: 13 to 15 for
        // three-byte colours, 14 to 17 for four-byte ones.
        EXPECT_EQ(colour[0], 10 + size);
        EXPECT_EQ(colour[2], 12 + size);
        EXPECT_EQ(colour[3], size == 3 ? 255 : 13 + size) << "a 3-byte colour gets alpha 255";
    }
}

TEST_F(SimpleModelTest, TheLoadPatchesAndCountsTheListAndTheConversionStepsOverItsFiller) {
    SimpleModelData m = lineModel(10, {});
    m.attributes = {{9, 1, 4, 0}, {10, 1, 4, 0}, {13, 1, 4, 0}};
    m.normalData = {0, 0, 1};
    m.listAttributes = {{9, 2}, {13, 1}};  // three bytes a vertex
    DisplayListBuilder list(m.listAttributes);
    list.triangles(vertices({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(list.bytes().size(), 33u);
    m.batches[0].displayList = list.bytes();
    scene::SimpleModel* model = simple(loadModel(m));
    ASSERT_NE(model, nullptr);
    const scene::SimpleBatch& batch = model->batches[0];
    // The 33 bytes are kept in a buffer of 64 and the rest is filler, which the conversion must
    // pass over. All ten vertices are counted, but the tenth makes no triangle, so nine indices
    // remain.
    EXPECT_EQ(batch.displayListCapacity, 64);
    EXPECT_EQ(batch.triangleTotal, 3);
    EXPECT_EQ(batch.vertexTotal, 10);
    EXPECT_NE(model->vertexFormatIndex, 1) << "normals are no part of the default format";
    EXPECT_EQ(batch.displayList[0], 0x90 | model->vertexFormatIndex);
    EXPECT_EQ(batch.displayList[33], 0);
    EXPECT_EQ(batchIndices(*model, 0).size(), 9u);
}

TEST_F(SimpleModelTest, TheWalksStepOverFillersAndRefuseOtherCommands) {
    const std::vector<scene::DisplayListAttribute> layout = {{9, 2}, {255, 0}};
    // A command is a kind byte, a two-byte count with the low byte first, then the vertices, here
    // one byte each. The strip of 4 gives 2 triangles and the list of 3 gives 1, which makes 3
    // triangles and 7 vertices, with a filler before each command.
    Bytes list = {0x00, 0x98, 4, 0, 1, 2, 3, 4, 0x07, 0x90, 3, 0, 5, 6, 7};
    int32_t triangles = -1, vertices = -1;
    ASSERT_TRUE(scene::displayListCounts(list.data(), static_cast<uint32_t>(list.size()), layout, triangles, vertices));
    EXPECT_EQ(triangles, 3);
    EXPECT_EQ(vertices, 7);
    EXPECT_EQ(scene::patchDisplayList(list.data(), static_cast<uint32_t>(list.size()), layout, 5), 1);
    EXPECT_EQ(list[1], 0x9D);
    EXPECT_EQ(list[8], 0x07) << "fillers are left as they are";
    EXPECT_EQ(list[9], 0x95);
    // In order: a command of another kind, a list of 2 with only one vertex present, and a command
    // cut off inside its count.
    for (Bytes bad : {Bytes{0xA0, 1, 0, 0}, Bytes{0x90, 2, 0, 1}, Bytes{0x98, 1}}) {
        const Bytes before = bad;
        EXPECT_EQ(scene::patchDisplayList(bad.data(), static_cast<uint32_t>(bad.size()), layout, 5),
                  scene::kBadDisplayList);
        EXPECT_EQ(bad, before) << "nothing is patched";
        EXPECT_FALSE(
            scene::displayListCounts(bad.data(), static_cast<uint32_t>(bad.size()), layout, triangles, vertices));
    }
    // The five terms are attributes 0, 9, 10, 25 and 13. For the indexed ones, 1 means a two-byte
    // index and 2 a one-byte index, and 25 counts three indices. 11 is absent, 21 adds nothing,
    // and what follows 255 is not counted.
    EXPECT_EQ(scene::displayListVertexSize(std::vector<scene::DisplayListAttribute>{
                  {0, 1}, {9, 1}, {10, 2}, {25, 1}, {11, 0}, {13, 2}, {21, 1}, {255, 0}, {9, 1}}),
              1 + 2 + 1 + 6 + 1);
}

// Each entry is a valid model with one thing damaged; the factory answers
// null and keeps nothing of it.
TEST_F(SimpleModelTest, DamagedEntriesAreRefused) {
    auto entryOf = [](const SimpleModelData& m) { return packbuild::writeSimpleModel(m); };
    auto patched = [&](SimpleModelData m, size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes entry = entryOf(m);
        std::copy(bytes.begin(), bytes.end(), entry.begin() + static_cast<std::ptrdiff_t>(at));
        return entry;
    };
    const SimpleModelData good = lineModel(4, {0, 1, 2});
    // The undamaged model has to load first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_NE(loadModel(good), nullptr);

    SimpleModelData longAttributes = good;
    while (longAttributes.attributes.size() < 27) {
        longAttributes.attributes.push_back({30, 0, 0, 0});
    }
    SimpleModelData nineTextures = good;
    nineTextures.batches[0].textures.assign(9, {5, 0});
    SimpleModelData otherCommand = good;
    otherCommand.batches[0].displayList[0] = 0xA0;
    SimpleModelData pastTheList = good;
    // The count is raised to 4 while the list still holds three vertices.
    pastTheList.batches[0].displayList[1] = 4;
    SimpleModelData positionPastTable = lineModel(4, {0, 1, 4});
    SimpleModelData uvPastTable = good;
    // Four floats are two coordinate pairs, 0 and 1, while the triangle still names 2.
    uvPastTable.texSets[0].resize(4);
    SimpleModelData colourPastTable = good;
    colourPastTable.attributes.push_back({11, 1, 5, 0});
    colourPastTable.colours = {1, 2, 3, 4};
    colourPastTable.listAttributes.push_back({11, 2});
    ListVertex secondColour = vertexAt(0, 0);
    secondColour.colour = 1;
    colourPastTable.batches[0].displayList = DisplayListBuilder(colourPastTable.listAttributes)
                                                 .triangles({secondColour, secondColour, secondColour})
                                                 .bytes();
    SimpleModelData typeWithoutList = good;
    typeWithoutList.type = 93;
    SimpleModelData repeatedAttribute = good;
    repeatedAttribute.listAttributes.push_back({9, 2});
    SimpleModelData nineSets = good;
    // Codes 14 to 20 join the 13 already present, which makes eight sets; the ninth repeats 13 in
    // place of 21.
    for (uint8_t code = 14; code <= 21; ++code) {
        nineSets.attributes.push_back({static_cast<uint8_t>(code == 21 ? 13 : code), 1, 4, 0});
    }
    Bytes truncated = entryOf(good);
    truncated.resize(truncated.size() - 5);
    Bytes listSizePastEntry = entryOf(good);
    // The list ends the entry and its four-byte size stands just before it. Setting the second
    // byte to 0x40 adds 16384, so 15 becomes 16399.
    const size_t sizeAt = listSizePastEntry.size() - good.batches[0].displayList.size() - 4;
    listSizePastEntry[sizeAt + 1] = 0x40;

    // The patched counts are signed: the bytes 0x00, 0x80 read as -32768 and 0xFF, 0xFF as -1. The
    // offset of the list attribute count is worked back from the entry's end, so it follows the
    // display list's length.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"28 attribute records", entryOf(longAttributes)},
        {"nine textures in a batch", entryOf(nineTextures)},
        {"a command of another kind", entryOf(otherCommand)},
        {"a command past the list", entryOf(pastTheList)},
        {"a position past its table", entryOf(positionPastTable)},
        {"a texture coordinate past its table", entryOf(uvPastTable)},
        {"a colour past its table", entryOf(colourPastTable)},
        {"type 93 with batches", entryOf(typeWithoutList)},
        {"an attribute named twice in the list", entryOf(repeatedAttribute)},
        {"nine texture sets", entryOf(nineSets)},
        {"a truncated entry", truncated},
        {"a list longer than the entry", listSizePastEntry},
        {"a negative vertex count", patched(good, 2, {0x00, 0x80})},
        {"a negative batch count", patched(good, 6, {0xFF, 0xFF})},
        {"a negative list attribute count",
         patched(good, entryOf(good).size() - good.batches[0].displayList.size() - 4 - 2 - 4 - 1, {0xFF})},
        {"an entry of one byte", {97}},
    };
    for (const auto& [what, entry] : cases) {
        EXPECT_EQ(loadEntry(entry), nullptr) << what;
    }
}

TEST_F(SimpleModelTest, AModelThatFailsGivesBackTheVertexFormatsItRegistered) {
    const uint32_t before = engine().vertexFormatCount;
    // Ten damaged models, each of a layout of its own: more than the table's
    // seven formats.
    for (uint8_t bits = 1; bits <= 10; ++bits) {
        SimpleModelData damaged = lineModel(4, {0, 1, 2});
        // Each damaged model has its own number of fraction bits, so none can share a format with
        // the one before it.
        damaged.attributes[1].fractionBits = bits;
        Bytes entry = packbuild::writeSimpleModel(damaged);
        entry.resize(entry.size() - 5);
        EXPECT_EQ(loadEntry(entry), nullptr) << bits;
        EXPECT_EQ(engine().vertexFormatCount, before) << bits;
    }
    SimpleModelData good = lineModel(4, {0, 1, 2});
    // None of the damaged models uses 12. The new layout must get the first free slot, whose
    // number is the count noted before.
    good.attributes[1].fractionBits = 12;
    const scene::Model* model = loadModel(good);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->vertexFormatIndex, static_cast<int32_t>(before));
    EXPECT_EQ(engine().vertexFormats[before][1].fractionBits, 12);
}

TEST_F(SimpleModelTest, MoreVerticesThanSixteenBitIndicesAddressAreRefused) {
    // Every pair of position and texture coordinate is a vertex of its own:
    // 21846 positions by 3 coordinates make 65538 of them.
    SimpleModelData m = lineModel(21846, {});
    // Six floats leave three coordinate pairs, 0 to 2.
    m.texSets[0].resize(2 * 3);
    std::vector<ListVertex> all;
    for (uint16_t p = 0; p < 21846; ++p) {
        for (uint16_t u = 0; u < 3; ++u) {
            all.push_back(vertexAt(p, u));
        }
    }
    auto withVertices = [&](size_t n) {
        DisplayListBuilder list(m.listAttributes);
        // A list's count has 16 bits, so the vertices are split into lists of at most 32768. That
        // is not a multiple of 3, and the last two vertices of each full list make no triangle,
        // yet they still take a number.
        for (size_t at = 0; at < n; at += 32768) {
            list.triangles({all.begin() + static_cast<std::ptrdiff_t>(at),
                            all.begin() + static_cast<std::ptrdiff_t>(std::min(n, at + 32768))});
        }
        m.batches[0].displayList = list.bytes();
        return m;
    };
    // 65536 vertices use the numbers 0 to 65535, the whole 16-bit range. One more comes as a third
    // list with a single vertex and is refused although it makes no triangle.
    scene::SimpleModel* fits = simple(loadModel(withVertices(65536)));
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->uniqueVertexCount, 65536);
    EXPECT_EQ(loadModel(withVertices(65537)), nullptr);
}

}  // namespace
