/*
 * Tests the object library and the mesh nodes that draw its models. The first group writes an
 * archive, reads its index and loads entries by index while findObject looks them up by id,
 * watching the stream position to see what a load consumed. The second group opens the shared
 * object and texture libraries over one fixed set of entries, then takes nodes through choosing a
 * model, placing, culling and drawing.
 */
#include "scene/object_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "packbuild/texture_library_writer.h"
#include "scene/mesh_node.h"
#include "scene/model_fixture.h"
#include "scene/simple_model.h"
#include "scene/texture_library.h"
#include "scene/view_transform.h"

namespace {

using packbuild::Bytes;
using packbuild::IdEntry;
using scene::ObjectLibrary;
using scene_testing::lineModel;

// A model told apart by its vertex count.
Bytes modelWith(int positions) {
    // The triangle names positions 0 to 2, so the count must be at least 3.
    return packbuild::writeSimpleModel(lineModel(positions, {0, 1, 2}));
}

Bytes typed(int16_t type) {
    Bytes entry;
    packbuild::putU16(entry, static_cast<uint16_t>(type));
    entry.insert(entry.end(), 64, 0);
    return entry;
}

class ObjectLibraryTest : public scene_testing::ModelFixture {
protected:
    // The cast is unchecked, so only ids of simple models may be asked for. An entry that is
    // unknown or not loaded gives -1, which no real count equals.
    int32_t vertexCountOf(int32_t id) {
        const auto* m = static_cast<const scene::SimpleModel*>(library.findObject(id));
        return m != nullptr ? m->vertexCount : -1;
    }

    ObjectLibrary library;
};

TEST_F(ObjectLibraryTest, AnEmptyEntryTakesOneByteAndGivesNoModel) {
    writeObjects({{10, packbuild::emptyObjectEntry()}, {11, modelWith(3)}});
    ASSERT_EQ(library.loadObjectIndex(), scene::kObjectOk);
    ASSERT_EQ(library.entryCount, 2);
    EXPECT_EQ(library.stream->position, library.offsets[0]) << "the stream waits after the index";
    EXPECT_EQ(library.loadObject(0), scene::kObjectNoModel);
    EXPECT_EQ(library.stream->position, library.offsets[0] + 1);
    EXPECT_EQ(library.findObject(10), nullptr);
    EXPECT_EQ(library.loadObject(1), scene::kObjectOk);
    EXPECT_EQ(vertexCountOf(11), 3);
}

TEST_F(ObjectLibraryTest, ObjectsLoadInAnyOrderAndOnlyOnce) {
    std::vector<IdEntry> objects;
    for (int i = 0; i < 10; ++i) {
        // Entry i has id 100 + i and 3 + i vertices: entry 9 is id 109 with 12 vertices, entry 5
        // is id 105 with 8.
        objects.push_back({static_cast<uint16_t>(100 + i), modelWith(3 + i)});
    }
    writeObjects(objects);
    ASSERT_EQ(library.loadObjectIndex(), 0);
    ASSERT_EQ(library.loadObject(9), 0);
    ASSERT_EQ(library.loadObject(5), 0) << "an earlier entry rewinds the archive";
    EXPECT_EQ(vertexCountOf(109), 12);
    EXPECT_EQ(vertexCountOf(105), 8);
    scene::Model* loaded = library.findObject(105);
    const uint32_t position = library.stream->position;
    EXPECT_EQ(library.loadObject(5), 0);
    EXPECT_EQ(library.stream->position, position) << "a loaded entry reads nothing";
    EXPECT_EQ(library.findObject(105), loaded);
    ASSERT_EQ(library.loadObject(6), 0);
    EXPECT_EQ(vertexCountOf(106), 9);
    EXPECT_EQ(library.loadObject(10), scene::kObjectOutsideIndex);
    EXPECT_EQ(library.loadObject(-1), scene::kObjectOutsideIndex);
    // Unloading drops the models but not the index, so entry 5 can be loaded again without reading
    // the index anew.
    library.unloadObjects();
    EXPECT_EQ(library.findObject(105), nullptr);
    EXPECT_EQ(library.entryCount, 10) << "the index stays";
    ASSERT_EQ(library.loadObject(5), 0);
    EXPECT_EQ(vertexCountOf(105), 8);
}

// Entries 2 to 4 are jointed types whose entry ends after the type word.
TEST_F(ObjectLibraryTest, TypesWithoutAModelKindGiveNoModel) {
    Bytes oneByte = {'Y'};
    writeObjects({{1, typed(95)},
                  {2, typed(94)},
                  {3, typed(96)},
                  {4, typed(98)},
                  {5, typed(42)},
                  {6, {}},
                  {7, oneByte},
                  {8, modelWith(3)}});
    ASSERT_EQ(library.loadObjectIndex(), 0);
    // Indices 0 to 6 are ids 1 to 7. The last two of them are shorter than the two-byte type word;
    // index 7, the real model, shows that the refusals left the stream usable.
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(library.loadObject(i), scene::kObjectNoModel) << i;
    }
    EXPECT_EQ(library.loadObject(7), 0) << "short entries read nothing of the next one";
    EXPECT_EQ(vertexCountOf(8), 3);
}

TEST_F(ObjectLibraryTest, TheIndexIsRefusedWhenMissingOrOutOfOrder) {
    // No archive has been written yet, so the first attempt finds none. The second has descending
    // ids, and the third is an archive without entries, which is accepted.
    EXPECT_EQ(library.loadObjectIndex(), scene::kObjectNoArchive);
    writeObjects({{5, modelWith(3)}, {4, modelWith(3)}});
    EXPECT_EQ(library.loadObjectIndex(), scene::kObjectBadIndex);
    EXPECT_EQ(library.findObjectIndex(4), -1);
    library.destroyObjectLibrary();
    writeObjects({});
    EXPECT_EQ(library.loadObjectIndex(), scene::kObjectOk);
    EXPECT_EQ(library.entryCount, 0);
    EXPECT_EQ(library.findObject(5), nullptr);
    EXPECT_EQ(library.loadObject(0), scene::kObjectOutsideIndex);
}

// Gives the nodes an empty entry, a textured model and two plain ones whose ids the culling treats
// differently.
class MeshNodeTest : public scene_testing::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        writeObjects({{10, packbuild::emptyObjectEntry()},
                      {2001, packbuild::writeSimpleModel(lineModel(3, {0, 1, 2}, 1000))},
                      {4413, modelWith(3)},
                      {5054, modelWith(3)}});
        packbuild::TextureEntry t;
        t.id = 1000;
        t.width = 8;
        t.height = 8;
        t.palettes = {{0x001F, 0xF800}};
        t.texels.assign(64, 1);
        writeTextures({packbuild::writeTextureEntry(t)}, {1000});
        openLibraries();
        lookAlongX();
    }
};

TEST_F(MeshNodeTest, ANodeTakesItsModelFromTheLibraryAndWantsItsTextures) {
    scene::MeshNode node(2001 | 0x50000, 0x123);
    // 2001 is 0x07D1, so 0x507D1 loses its 5 and the key becomes 0x012307D1.
    EXPECT_EQ(node.objectKey, 2001u | (0x123u << 16)) << "the id keeps 16 bits, the variant 12";
    EXPECT_EQ(node.world, math::kIdentityQ15);
    EXPECT_EQ(node.getNodeAnimationCount(), 0);
    ASSERT_EQ(node.setNodeModel(2001), 0);
    ASSERT_NE(node.instance, nullptr);
    EXPECT_EQ(node.instance->getModel(), scene::objectLibrary()->findObject(2001));
    EXPECT_EQ(node.getNodeAnimationCount(), 1);
    EXPECT_EQ(node.sortedParts, 0);
    // Choosing the model only flags the texture as wanted. The table already points at the
    // library's slot for it, whose contents come with a later loading pass.
    EXPECT_EQ(scene::textureLibrary()->flags[0], scene::kTextureWanted);
    const auto& table = static_cast<scene::SimpleModelInstance*>(node.instance)->textureTable;
    EXPECT_EQ(table[0], scene::textureLibrary()->findTexture(1000));
    EXPECT_EQ(table[1], nullptr);

    EXPECT_EQ(node.setNodeModel(10), scene::kNodeNoModel) << "an empty entry";
    EXPECT_EQ(node.instance, nullptr) << "the old instance went with the change";
    EXPECT_EQ(node.setNodeModel(77), scene::kNodeNoModel) << "not in the index";
    EXPECT_EQ(scene::cullMeshNode(node), 0) << "a node without a model is never drawn";
}

TEST_F(MeshNodeTest, ARotationReplacesTheWholeMatrix) {
    scene::MeshNode node(2001, 0);
    // Elements 3, 7 and 11 hold the translation. Q15 holds values below 65536, and 70000 * 32768
    // is 2293760000, above INT32_MAX, so z is clamped.
    scene::setNodeTranslation(node, 1.0f, -2.0f, 70000.0f);
    EXPECT_EQ(node.world[3], math::kQ15One);
    EXPECT_EQ(node.world[7], -2 * math::kQ15One);
    EXPECT_EQ(node.world[11], INT32_MAX) << "saturated";
    scene::setNodeRotation(node, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(node.world[3], 0);
    EXPECT_EQ(node.world[7], 0);
    EXPECT_EQ(node.world[11], 0);
    EXPECT_EQ(node.world[0], math::kQ15One);
}

TEST_F(MeshNodeTest, NodesAreCulledBeyondTheirDistanceLimit) {
    struct Case {
        uint32_t id;
        math::Q15 x, y;
        bool pastDistance;
    };
    constexpr math::Q15 kLimit = 655360000;  // 20000 units
    constexpr math::Q15 kFar = 1146880000;   // 35000 units
    // pastDistance is true when the node gets past the distance test. The limit itself still
    // passes, one step beyond it does not. Id 2001 is limited to 20000 units in x and in y; 5054
    // reaches 35000 in x and ignores y, and 4413 is refused past 35000 in x.
    const Case cases[] = {
        {2001, kLimit, 0, true},
        {2001, kLimit + 1, 0, false},
        {2001, -kLimit - 1, 0, false},
        {2001, 100 * math::kQ15One, kLimit + 1, false},
        {5054, 100 * math::kQ15One, kLimit + 1, true},  // only x counts
        {5054, kFar, 0, true},
        {5054, kFar + 1, 0, false},
        {4413, -kFar - 1, 0, false},
    };
    for (const Case& c : cases) {
        scene::MeshNode node(c.id, 0);
        ASSERT_EQ(node.setNodeModel(c.id), 0);
        node.world[3] = c.x;
        node.world[7] = c.y;
        node.visible = 1;
        scene::cullMeshNode(node);
        // A node refused by distance keeps its zero model-view matrix, while one that gets past
        // has a matrix computed, so the matrix tells the two apart whatever visible says.
        EXPECT_EQ(node.modelView != math::Mat4Q15{}, c.pastDistance) << c.id << " " << c.x << " " << c.y;
        if (!c.pastDistance) {
            EXPECT_EQ(node.visible, 0);
        }
    }
}

TEST_F(MeshNodeTest, TheViewVolumeDecidesNearNodesExceptForTheOneBackdrop) {
    struct Case {
        uint32_t id;
        float x;
        int32_t visible;
    };
    for (const Case c :
         {Case{2001, 1000.0f, 1}, Case{2001, -1000.0f, 0}, Case{4413, -1000.0f, 1}, Case{5054, -1000.0f, 0}}) {
        scene::MeshNode node(c.id, 0);
        ASSERT_EQ(node.setNodeModel(c.id), 0);
        scene::setNodeTranslation(node, c.x, 0.0f, 0.0f);
        EXPECT_EQ(scene::cullMeshNode(node), c.visible) << c.id << " at " << c.x;
        EXPECT_EQ(node.visible, c.visible);
        // The camera looks along +x, so -1000 is behind it, and of these nodes only 4413 stays
        // visible there. Its depth is still +1000, as for the node in front.
        if (c.visible != 0) {
            EXPECT_NEAR(node.viewDepth, 1000 * math::kQ15One, math::kQ15One);
        }
    }
    scene::MeshNode hidden(2001, 0);
    ASSERT_EQ(hidden.setNodeModel(2001), 0);
    scene::setNodeTranslation(hidden, 1000.0f, 0.0f, 0.0f);
    hidden.hidden = 1;
    EXPECT_EQ(scene::cullMeshNode(hidden), 0);
}

TEST_F(MeshNodeTest, DrawingANodeFilesItsTrianglesInFrontOfTheCamera) {
    scene::MeshNode node(2001, 0);
    ASSERT_EQ(node.setNodeModel(2001), 0);
    loadTexture(1000);
    // The model's three points run along its x: turned to lie across the
    // view, 100 units ahead.
    scene::setNodeRotation(node, 0.0f, 0.0f, 0.70710678f, 0.70710678f);
    // The quarter turn about z maps x to y, so the points land at (100, 0, 0), (100, 1, 0) and
    // (100, 2, 0). The translation has to follow, since setting a rotation clears it.
    scene::setNodeTranslation(node, 100.0f, 0.0f, 0.0f);
    engine().beginFrame3D();
    ASSERT_EQ(scene::cullMeshNode(node), 1);
    // Whatever drawing pushes on the stack it must pop again.
    const int32_t depth = engine().currentStack->stackDepth();
    scene::drawMeshNode(node);
    EXPECT_EQ(engine().currentStack->stackDepth(), depth);
    EXPECT_EQ(ctx().boundTextureName, (*scene::textureLibrary()->findTexture(1000))->names[0]);
    engine().endFrame3D();
    ASSERT_EQ(scene_testing::drawnTriangles().size(), 1u);
    // The frame is 400 by 240, so its centre is (200, 120). At height 0 all three points fall on
    // the middle row.
    for (const scene_testing::DrawnCorner& corner : scene_testing::drawnTriangles()[0]) {
        EXPECT_NEAR(corner.screenY, 120, 1) << "on the horizon";
        EXPECT_NEAR(corner.screenX, 200, 20) << "near the middle";
    }
}

}  // namespace
