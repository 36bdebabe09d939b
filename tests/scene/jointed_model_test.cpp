// Loading jointed models: layouts, the display lists' conversion into one
// vertex and one index buffer, the records, and entries the loader refuses.

#include <gtest/gtest.h>

#include <functional>

#include "render/render_context.h"
#include "scene/jointed_fixture.h"

namespace {

using packbuild::DisplayListBuilder;
using packbuild::JointedModelData;
using scene_testing::oneMeshModel;
using scene_testing::vertexAt;

class JointedModelTest : public scene_testing::JointedFixture {
protected:
    // The x of every vertex of the batch's triangle list (positions lie at x = index).
    std::vector<int32_t> batchPositions(const scene::JointedModel& m, const scene::MeshBatch& batch) {
        std::vector<int32_t> xs;
        for (uint32_t i = batch.indexStart; i < batch.indexEnd; ++i) {
            // Goes from index to vertex to position, three values per vertex, and back from Q15 to
            // the whole number: position 3 is stored as x = 98304, and 98304 / 32768 = 3. The
            // tests thus check which source positions are drawn without relying on how the
            // vertices are numbered.
            xs.push_back(m.vertexPositions[3 * m.indices[i]] / math::kQ15One);
        }
        return xs;
    }
};

// A mesh without an override reads its lists with the model's layout; one
// with an override reads them with the kinds it names.
TEST_F(JointedModelTest, MeshesReadTheirListsWithTheDefaultLayoutOrTheirOverride) {
    JointedModelData m = oneMeshModel(4, {0, 1, 2});
    packbuild::JointedMeshData narrow = m.meshes[0];
    // The override names only attribute 9; attribute 13 keeps kind 1 from the default layout. The
    // list below has to be written with these merged kinds, the ones the loader reads it with.
    narrow.layoutOverride = {{9, 2}};
    std::vector<packbuild::ListAttribute> narrowLayout = {{9, 2}, {13, 1}};
    narrow.subMeshes[0].batches[0].displayList =
        DisplayListBuilder(narrowLayout).triangles({vertexAt(3, 3), vertexAt(2, 2), vertexAt(1, 1)}).bytes();
    m.meshes.push_back(narrow);
    const scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->partCount, 2);
    const scene::JointedMesh& plain = model->meshes[0];
    const scene::JointedMesh& overridden = model->meshes[1];
    EXPECT_EQ(plain.overrideCount, 1) << "only the end pair";
    ASSERT_EQ(plain.mergedCount, 3);
    EXPECT_EQ(plain.mergedLayout[0].kind, 1);
    ASSERT_EQ(overridden.mergedCount, 3);
    EXPECT_EQ(overridden.mergedLayout[0].code, 9);
    EXPECT_EQ(overridden.mergedLayout[0].kind, 2);
    EXPECT_EQ(overridden.mergedLayout[1].kind, 1);
    EXPECT_EQ(batchPositions(*model, plain.subMeshes[0].batches[0]), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(batchPositions(*model, overridden.subMeshes[0].batches[0]), (std::vector<int32_t>{3, 2, 1}));
    // The first list makes vertices 0, 1 and 2; the second adds 3 and reuses the ones for 2 and 1,
    // although it is read with another kind.
    EXPECT_EQ(model->vertexCount, 4) << "vertices 1 and 2 are shared across meshes";
}

TEST_F(JointedModelTest, StripsAndListsBecomeOneTriangleListPerBatchInTheSharedIndexBuffer) {
    JointedModelData m = oneMeshModel(10, {});
    auto list = [&](std::initializer_list<std::vector<uint16_t>> primitives, bool strip) {
        DisplayListBuilder builder(m.layout);
        for (const auto& p : primitives) {
            std::vector<packbuild::ListVertex> vertices;
            for (const uint16_t i : p) {
                vertices.push_back(vertexAt(i, i));
            }
            strip ? builder.strip(vertices) : builder.triangles(vertices);
        }
        packbuild::JointedBatchData batch;
        batch.blendGroups = {0};
        batch.displayList = builder.bytes();
        return batch;
    };
    m.meshes[0].subMeshes[0].batches = {
        list({{0, 1, 2, 3, 4}}, true),                 // a strip of 5
        list({{0, 1, 2, 3, 4, 5, 6}}, false),          // a list of 7
        list({{0, 1, 2, 3, 4, 5}, {7, 8, 9}}, false),  // two lists of 6 and 3
    };
    const scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    const scene::SubMesh& sub = model->meshes[0].subMeshes[0];
    // A strip of 5 gives 5 - 2 = 3 triangles. The second is 1, 3, 2 and not 1, 2, 3, because a
    // strip turns the winding at every other triangle and the list must keep all of them facing
    // the same way.
    EXPECT_EQ(batchPositions(*model, sub.batches[0]), (std::vector<int32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4}));
    // 7 / 3 leaves one vertex over, which makes no triangle and is dropped.
    EXPECT_EQ(batchPositions(*model, sub.batches[1]), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(batchPositions(*model, sub.batches[2]), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9}));
    EXPECT_EQ(sub.batches[0].indexStart, 0u);
    // The batches share one buffer without gaps, and indexEnd is one past the last: 0 to 9, 9 to
    // 15, 15 to 24.
    EXPECT_EQ(sub.batches[1].indexStart, 9u);
    EXPECT_EQ(sub.batches[2].indexEnd, 24u);
    EXPECT_EQ(model->indexCount, 24);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(sub.batches[b].primitiveKind, 4);
    }
}

// The index set decides a vertex, although only the position and texture
// set 0 are kept.
TEST_F(JointedModelTest, VerticesThatDifferOnlyInColourStayApart) {
    JointedModelData m = oneMeshModel(3, {});
    m.layout = {{9, 1}, {11, 2}, {13, 1}};
    m.colours = {255, 0, 0, 0, 255, 0};
    auto v = [](uint16_t p, uint16_t colour) {
        packbuild::ListVertex vertex = vertexAt(p, p);
        vertex.colour = colour;
        return vertex;
    };
    // The fourth corner repeats the first but for its colour index. The six corners thus name four
    // different index sets, (0, 0), (1, 0), (2, 0) and (0, 1), hence four vertices, two of them at
    // the same place.
    m.meshes[0].subMeshes[0].batches[0].displayList =
        DisplayListBuilder(m.layout).triangles({v(0, 0), v(1, 0), v(2, 0), v(0, 1), v(1, 0), v(2, 0)}).bytes();
    const scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->vertexCount, 4);
    const scene::MeshBatch& batch = model->meshes[0].subMeshes[0].batches[0];
    EXPECT_NE(model->indices[batch.indexStart], model->indices[batch.indexStart + 3]);
    EXPECT_EQ(model->vertexPositions[3 * model->indices[batch.indexStart + 3]], 0);
}

TEST_F(JointedModelTest, MaterialsClampTheirAlphaAndRaiseTheTrackBase) {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    // Each material has a track, a face code and an alpha. The alpha ends up between 0 and 255
    // with its fraction dropped: 1.5 gives 255, -0.25 gives 0, and 0.5 gives 127.5 and so 127.
    m.materials = {{-1, 27, 1.5f}, {40, 0, -0.25f}, {-1, 0, 0.5f}};
    const scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->materialCount, 3);
    EXPECT_EQ(model->materials[0].alpha, 255);
    EXPECT_EQ(model->materials[1].alpha, 0);
    EXPECT_EQ(model->materials[2].alpha, 127);
    EXPECT_EQ(model->materials[0].faceCode, 27);
    EXPECT_EQ(model->trackBase, 41);
    EXPECT_EQ(model->meshes[0].subMeshes[0].material, &model->materials[0]);
}

TEST_F(JointedModelTest, TheTrackBaseIsPastTheJointsAndEveryNamedTrack) {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    // The two new joints hang on joint 0, which stays the root with -1 for both links. The
    // animation is replaced because its tracks have to cover all three joints.
    m.joints.resize(3, {0, 0});
    m.joints[0] = {-1, -1};
    m.animations = {scene_testing::restAnimation({{}, {}, {}})};
    // Two tracks per joint, for position and rotation: 3 * 2 = 6.
    EXPECT_EQ(loadJointed(m)->trackBase, 6);
    // Colour 0 is put on track 9, past the joints' tracks, so the base moves to 9 + 1 = 10. The
    // layout gains the colours, so the display list must be written again to match it.
    m.animatedElements[scene::kElementColours].push_back({0, 9});
    m.colours = {1, 2, 3};
    m.layout = {{9, 1}, {11, 2}, {13, 1}};
    m.meshes[0].subMeshes[0].batches[0].displayList =
        DisplayListBuilder(m.layout).triangles({vertexAt(0, 0), vertexAt(1, 1), vertexAt(2, 2)}).bytes();
    EXPECT_EQ(loadJointed(m)->trackBase, 10);
}

TEST_F(JointedModelTest, TheDrawListRunsInReverseFileOrder) {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    m.meshes[0].subMeshes.resize(3, m.meshes[0].subMeshes[0]);
    const scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    std::vector<int> order;
    for (const scene::SubMesh* s = model->meshes[0].drawList; s != nullptr; s = s->next) {
        order.push_back(s->indexInMesh);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

// Types 94 and 96 carry no material section; their sub-meshes have none.
TEST_F(JointedModelTest, TypesWithoutMaterialsGoStraightToTheMeshes) {
    for (const int16_t type : {int16_t{94}, int16_t{96}}) {
        JointedModelData m = oneMeshModel(3, {0, 1, 2});
        m.type = type;
        m.materials.clear();
        // Type 98 refuses an index outside its material table; here the same kind of index is
        // ignored and the pointer is null.
        m.meshes[0].subMeshes[0].material = 5;  // no table to look it up in
        const scene::JointedModel* model = loadJointed(m);
        ASSERT_NE(model, nullptr) << type;
        EXPECT_EQ(model->getModelType(), type);
        EXPECT_EQ(model->meshes[0].subMeshes[0].material, nullptr);
    }
}

TEST_F(JointedModelTest, TextureSetsInUseComeFirstAndOnlySetZeroIsFilled) {
    JointedModelData m = oneMeshModel(12, {0, 1, 2});
    // Set 1 gets the same coordinates as set 0, with values other than 0 among them, so the zeros
    // found below cannot come from the source. The array must still exist, with two values for
    // each vertex.
    m.texSets[1] = m.texSets[0];
    m.vertexFormat.push_back({14, 1, 4, 0});
    const scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->texSetCount, 2);
    ASSERT_NE(model->vertexTexSets[1], nullptr);
    for (int32_t i = 0; i < 2 * model->vertexCount; ++i) {
        EXPECT_EQ(model->vertexTexSets[1][i], 0);
    }
    EXPECT_EQ(model->vertexTexSets[0][2 * 2], math::kQ15One / 4);
    EXPECT_EQ(model->vertexTexSets[0][2 * 2 + 1], math::kQ15One / 2);
}

// The copies of animated elements write the Q15 values that drawing reads,
// not the source's float bits.
TEST_F(JointedModelTest, AnimatedElementsAreCopiedAsQ15Values) {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    // The x of position 1 becomes 1.5, a value with a fraction, to be stored as 1.5 * 32768 =
    // 49152.
    m.positions[3] = 1.5f;
    m.animatedElements[scene::kElementPositions].push_back({1, 7});
    m.animatedElements[scene::kElementTextureSet0].push_back({2, 8});
    scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->elementCopyCount, 2);
    // The loaded values are wiped so that only the copy made by bindJointedArrays can bring them
    // back; texture value 5 is the v of element 2.
    model->vertexPositions[3] = 0;
    model->vertexTexSets[0][5] = 0;
    scene::bindJointedArrays(*model, 0, 0, 1);
    EXPECT_EQ(model->vertexPositions[3], 49152);
    EXPECT_EQ(model->vertexTexSets[0][4], 8192);
    EXPECT_EQ(model->vertexTexSets[0][5], 16384);
    EXPECT_EQ(ctx().vertexPointer, model->vertexPositions);
    EXPECT_EQ(ctx().texCoordPointer, model->vertexTexSets[0]);
}

// Entries that break the format's limits, or end inside it, are refused
// with a code; none is read past its tables.
TEST_F(JointedModelTest, DamagedEntriesAreRefused) {
    // The unchanged model loads, so each refusal below is due to the change made.
    ASSERT_EQ(loadResult(oneMeshModel(3, {0, 1, 2})), scene::kJointedOk);
    using Change = std::function<void(JointedModelData&)>;
    const struct {
        const char* what;
        Change change;
        int32_t expected;
    } cases[] = {
        {"28 format records",
         [](JointedModelData& m) {
             // The writer adds the closing record itself, so 27 here make 28 in the entry.
             m.vertexFormat.resize(27, {9, 1, 4, 0});
         },
         scene::kJointedBadEntry},
        {"9 texture ids", [](JointedModelData& m) { m.meshes[0].subMeshes[0].textures.assign(9, 1); },
         scene::kJointedBadEntry},
        {"9 blend groups in a batch",
         [](JointedModelData& m) { m.meshes[0].subMeshes[0].batches[0].blendGroups.assign(9, 0); },
         scene::kJointedBadEntry},
        {"a blend group outside the mesh's",
         [](JointedModelData& m) { m.meshes[0].subMeshes[0].batches[0].blendGroups = {1}; }, scene::kJointedBadEntry},
        {"9 influences",
         [](JointedModelData& m) {
             m.meshes[0].blendGroups[0].influences.assign(9, {0, 0.1f});
         },
         scene::kJointedBadEntry},
        {"an influence's bone outside the mesh's",
         [](JointedModelData& m) {
             m.meshes[0].blendGroups[0].influences = {{1, 1.0f}};
         },
         scene::kJointedBadEntry},
        {"a bone's joint outside the joints", [](JointedModelData& m) { m.meshes[0].bones[0].joint = 1; },
         scene::kJointedBadEntry},
        {"a material index outside the table", [](JointedModelData& m) { m.meshes[0].subMeshes[0].material = 1; },
         scene::kJointedBadEntry},
        {"an override of an attribute the default lacks",
         [](JointedModelData& m) {
             // The default layout has attributes 9 and 13; an override may change a kind but not
             // add attribute 11.
             m.meshes[0].layoutOverride = {{11, 2}};
         },
         scene::kJointedBadEntry},
        {"joints whose parents run in a circle",
         [](JointedModelData& m) {
             // The circle is in the first links: joint 1 names 2 and joint 2 names 1, while both
             // second links are 0. Neither of these two chains reaches the root, so a walk up them
             // would not end.
             m.joints = {{-1, -1}, {2, 0}, {1, 0}};
             m.animations = {scene_testing::restAnimation({{}, {}, {}})};
         },
         scene::kJointedBadEntry},
        {"a joint that is its own parent",
         [](JointedModelData& m) {
             // Here the first link is good and the second names joint 1 itself: both links are
             // checked.
             m.joints = {{-1, -1}, {0, 1}};
             m.animations = {scene_testing::restAnimation({{}, {}})};
         },
         scene::kJointedBadEntry},
        {"a parent outside the joints",
         [](JointedModelData& m) {
             m.joints = {{-1, -1}, {0, 5}};
             m.animations = {scene_testing::restAnimation({{}, {}})};
         },
         scene::kJointedBadEntry},
        {"a display-list position outside the positions",
         [](JointedModelData& m) {
             // There are three positions, 0 to 2. The last corner's texture index 2 is valid, so
             // only its position 3 is outside.
             m.meshes[0].subMeshes[0].batches[0].displayList =
                 DisplayListBuilder(m.layout).triangles({vertexAt(0, 0), vertexAt(1, 1), vertexAt(3, 2)}).bytes();
         },
         scene::kJointedBadEntry},
        {"an unknown display-list command",
         [](JointedModelData& m) { m.meshes[0].subMeshes[0].batches[0].displayList[0] = 0xA0; },
         scene::kJointedBadEntry},
        {"a texture set in use after an empty one",
         [](JointedModelData& m) {
             // Set 0 is in use and set 1 is empty; sets in use have to follow one another.
             m.texSets[2] = {0, 0};
         },
         scene::kJointedBadEntry},
        {"an animated element outside its source",
         [](JointedModelData& m) {
             m.animatedElements[scene::kElementPositions].push_back({3, 9});
         },
         scene::kJointedBadEntry},
        {"no animation", [](JointedModelData& m) { m.animations.clear(); }, scene::kJointedBadAnimation},
        {"an animation without frames", [](JointedModelData& m) { m.animations[0].frameCount = 0; },
         scene::kJointedBadAnimation},
        {"an animation without tracks", [](JointedModelData& m) { m.animations[0].tracks.clear(); },
         scene::kJointedNoAnimation},
        {"a track of kind 2", [](JointedModelData& m) { m.animations[0].tracks[2].kind = 2; },
         scene::kJointedBadAnimation},
        {"a track of five values", [](JointedModelData& m) { m.animations[0].tracks[2].values.resize(5); },
         scene::kJointedBadAnimation},
        {"fewer tracks than the joints need", [](JointedModelData& m) { m.animations[0].tracks.resize(1); },
         scene::kJointedBadAnimation},
        {"a second animation with other tracks",
         [](JointedModelData& m) {
             m.animations.push_back(m.animations[0]);
             m.animations[1].tracks.pop_back();
         },
         scene::kJointedBadAnimation},
        {"a second animation with other value counts",
         [](JointedModelData& m) {
             m.animations.push_back(m.animations[0]);
             m.animations[1].tracks[2].values.pop_back();
             // The spare value makes up for the one taken from the track, so the total number of
             // values is unchanged and only the track's own count differs.
             m.animations[1].spareValues = {0};
         },
         scene::kJointedBadAnimation},
    };
    for (const auto& c : cases) {
        JointedModelData m = oneMeshModel(3, {0, 1, 2});
        c.change(m);
        EXPECT_EQ(loadResult(m), c.expected) << c.what;
    }
}

TEST_F(JointedModelTest, TruncatedEntriesAndImpossibleCountsAreRefused) {
    const packbuild::Bytes whole = packbuild::writeJointedModel(oneMeshModel(3, {0, 1, 2}));
    // The cuts start at 2 because loadResult reads the type itself. Each shortened entry goes into
    // a complete container, so the end is met inside the entry.
    for (size_t cut = 2; cut < whole.size(); cut += 5) {
        EXPECT_EQ(loadResult(packbuild::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))),
                  scene::kJointedBadEntry)
            << cut;
    }
    // The entry: type (2), three format records (12), one material (2 + 8),
    // the mesh count (1), the default layout (5), then the mesh's sub-mesh
    // count; it ends with the animation of 11 values and 4 tracks (72 bytes).
    packbuild::Bytes negative = whole;
    // 2 + 12 + 10 + 1 + 5 = 30, so the count is at bytes 30 and 31; 0xFFFF there is -1 as a signed
    // 16-bit number.
    negative[30] = 0xFF;
    negative[31] = 0xFF;
    EXPECT_EQ(loadResult(negative), scene::kJointedBadEntry) << "a negative sub-mesh count";
    packbuild::Bytes huge = whole;
    // The animation starts 72 bytes before the end; its frame count takes 2, so the number of
    // values is at 70.
    const size_t values = whole.size() - 70;
    ASSERT_EQ(huge[values], 11);
    // The top byte turns 11 into 0x7F00000B, or 2130706443. That is still positive, but at four
    // bytes per value it is past 32 bits, so the comparison with what the entry holds must not
    // wrap.
    huge[values + 3] = 0x7F;
    EXPECT_EQ(loadResult(huge), scene::kJointedBadEntry) << "more values than the entry holds";
}

}  // namespace
