// Posing and drawing jointed models: joints from their parents and tracks,
// rigid and skinned meshes, the batches' matrices, textures and culling.

#include <gtest/gtest.h>

#include <map>

#include "packbuild/texture_library_writer.h"
#include "render/render_context.h"
#include "scene/engine3d.h"
#include "scene/jointed_fixture.h"
#include "scene/texture_library.h"

namespace {

using math::Mat4Q15;
using packbuild::DisplayListBuilder;
using packbuild::JointedModelData;
using packbuild::JointPose;
using scene_testing::drawnTriangles;
using scene_testing::oneMeshModel;
using scene_testing::restAnimation;
using scene_testing::vertexAt;

// sin and cos of 45 degrees.
constexpr float kHalfRoot2 = 0.70710677f;

packbuild::JointedBatchData triangleBatch(const JointedModelData& m, std::vector<int16_t> groups) {
    packbuild::JointedBatchData batch;
    batch.blendGroups = std::move(groups);
    batch.displayList =
        DisplayListBuilder(m.layout).triangles({vertexAt(0, 0), vertexAt(1, 1), vertexAt(2, 2)}).bytes();
    return batch;
}

packbuild::JointedMeshData rigidMesh(const JointedModelData& m, int16_t joint) {
    packbuild::JointedMeshData mesh;
    packbuild::JointedSubMeshData sub;
    sub.batches.push_back(triangleBatch(m, {0}));
    mesh.subMeshes.push_back(sub);
    mesh.bones.push_back({joint, {5, 0, 0}, {0, 0, 0, 1}});  // an offset the rigid mode does not apply
    mesh.blendGroups.push_back({{{0, 1.0f}}});
    return mesh;
}

// Root at (1, 2, 3); joint 1 a quarter turn about z, one unit along y from
// its parent; joint 2 as joint 1 from joint 1.
JointedModelData chainModel() {
    JointedModelData m = oneMeshModel(3, {0, 1, 2});
    m.joints = {{-1, -1}, {0, 0}, {1, 1}};
    const JointPose turned = {{0, 1, 0}, {0, 0, kHalfRoot2, kHalfRoot2}};
    m.animations = {restAnimation({{{1, 2, 3}, {0, 0, 0, 1}}, turned, turned})};
    m.meshes = {rigidMesh(m, 1), rigidMesh(m, 2)};
    return m;
}

class JointedPoseTest : public scene_testing::JointedFixture {
protected:
    // One draw of the instance under the stack top, as drawMeshNode draws.
    void draw(scene::JointedModelInstance& instance, int32_t first, int32_t end, int32_t flag) {
        instance.resetPoseCache();
        instance.updatePose();
        instance.bindArrays(0, 0, 1);
        instance.drawParts(first, end, flag);
        instance.unbindArrays();
    }
    // The renderer's current matrix, back in row order.
    Mat4Q15 rendererMatrix() {
        Mat4Q15 gl;
        std::copy(ctx().modelviewTop, ctx().modelviewTop + 16, gl.begin());
        Mat4Q15 rows;
        return math::transposeMatrixQ15(gl, rows);
    }
};

TEST_F(JointedPoseTest, RigidMeshesDrawWithTheirJointsMatrixFromItsParents) {
    scene::JointedModel* model = loadJointed(chainModel());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->meshes[0].skinned);
    scene::JointedModelInstance& instance = *instanceOf(model);
    draw(instance, 0, 1, 0);
    // 0.70710677 is 23170 in Q15, and 23170 x 23170 >> 15 is 16383: the
    // quarter turn's sine and cosine come out as 32766 and 2.
    const Mat4Q15 joint1 = {2, -32766, 0, 32768, 32766, 2, 0, 98304, 0, 0, 32768, 98304, 0, 0, 0, 32768};
    EXPECT_EQ(model->joints[1].matrix, joint1);
    EXPECT_EQ(model->meshes[0].blendGroups[0].matrix, joint1) << "the bone's offset is not applied";
    EXPECT_EQ(rendererMatrix(), joint1);
    EXPECT_FALSE(scene::jointComputed(*model, 2)) << "only the joints a drawn mesh needs";

    // Joint 2 turns again about z and steps one unit along joint 1's y,
    // which now points along -x (and 2 / 32768 along y).
    draw(instance, 1, 2, 0);
    const Mat4Q15& joint2 = model->joints[2].matrix;
    EXPECT_NEAR(joint2[0], -32768, 8);
    EXPECT_NEAR(joint2[5], -32768, 8);
    EXPECT_NEAR(joint2[3], 0, 4);
    EXPECT_EQ(joint2[7], 98304 + 2);
    EXPECT_EQ(joint2[11], 98304);
}

// Every joint ends up in the space of the stack top at updatePose.
TEST_F(JointedPoseTest, TheRootTakesTheStackTop) {
    scene::JointedModel* model = loadJointed(chainModel());
    ASSERT_NE(model, nullptr);
    scene::JointedModelInstance& instance = *instanceOf(model);
    Mat4Q15 view = math::kIdentityQ15;
    view[11] = -10 * math::kQ15One;
    engine().currentStack->pushStackMatrix(view);
    draw(instance, 0, 1, 0);
    engine().currentStack->popStackMatrix();
    EXPECT_EQ(model->joints[0].matrix[3], 32768);
    EXPECT_EQ(model->joints[0].matrix[11], -7 * 32768);
    EXPECT_EQ(model->joints[1].matrix[7], 98304);
    EXPECT_EQ(model->joints[1].matrix[11], -7 * 32768);
}

TEST_F(JointedPoseTest, SkinnedGroupsWeighTheirBonesAsRead) {
    JointedModelData m = chainModel();
    packbuild::JointedMeshData mesh = rigidMesh(m, 0);
    mesh.bones = {{0, {5, 0, 0}, {0, 0, 0, 1}}, {1, {0, 0, 0}, {0, 0, 0, 1}}};
    mesh.blendGroups = {{{{0, 0.5f}, {1, 0.5f}}}, {{{0, 0.7f}, {1, 0.7f}}}};
    mesh.subMeshes[0].batches = {triangleBatch(m, {0}), triangleBatch(m, {1})};
    m.meshes = {mesh};
    scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->meshes[0].skinned);
    draw(*instanceOf(model), 0, 1, 0);
    const scene::JointedMesh& skinned = model->meshes[0];
    const Mat4Q15& bone0 = skinned.bones[0].skinned;
    const Mat4Q15& bone1 = skinned.bones[1].skinned;
    EXPECT_EQ(bone0[3], 6 * 32768) << "joint 0 at x = 1 times the offset of 5 along x";
    EXPECT_EQ(bone1, model->joints[1].matrix);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(skinned.blendGroups[0].matrix[i], math::mulQ15(bone0[i], 16384) + math::mulQ15(bone1[i], 16384)) << i;
        // 0.7 is 22937 in Q15; nothing normalises the weights.
        EXPECT_EQ(skinned.blendGroups[1].matrix[i], math::mulQ15(bone0[i], 22937) + math::mulQ15(bone1[i], 22937)) << i;
    }
    EXPECT_EQ(skinned.blendGroups[1].matrix[15], 45874);
}

// A batch draws with its first group's matrix; the others it lists are
// computed all the same, and groups no batch lists are not.
TEST_F(JointedPoseTest, ABatchDrawsWithItsFirstGroupAndComputesTheRest) {
    JointedModelData m = chainModel();
    packbuild::JointedMeshData mesh = rigidMesh(m, 0);
    mesh.bones = {{0, {}, {0, 0, 0, 1}}, {1, {}, {0, 0, 0, 1}}, {2, {}, {0, 0, 0, 1}}};
    mesh.blendGroups.clear();
    for (int16_t g = 0; g < 5; ++g) {
        mesh.blendGroups.push_back({{{static_cast<int16_t>(g % 3), 1.0f}}});
    }
    mesh.subMeshes[0].batches = {triangleBatch(m, {4, 2})};
    m.meshes = {mesh};
    scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    draw(*instanceOf(model), 0, 1, 0);
    const uint32_t computed = model->meshes[0].groupBits[0];
    EXPECT_EQ(computed, (1u << 4) | (1u << 2));
    EXPECT_EQ(rendererMatrix(), model->meshes[0].blendGroups[4].matrix);
    EXPECT_EQ(model->meshes[0].blendGroups[4].matrix, model->joints[1].matrix);
}

TEST_F(JointedPoseTest, TheFlagEvaluatesTheJointsAfterTheFirstPartUpToTheEnd) {
    JointedModelData m = chainModel();
    m.joints.resize(4, {1, 1});
    m.animations = {restAnimation({{}, {}, {}, {}})};
    m.meshes = {rigidMesh(m, 0), rigidMesh(m, 0)};
    scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    scene::JointedModelInstance& instance = *instanceOf(model);
    draw(instance, 1, 2, 0);
    for (int j = 1; j < 4; ++j) {
        EXPECT_FALSE(scene::jointComputed(*model, j)) << j;
    }
    draw(instance, 1, 2, 1);
    EXPECT_TRUE(scene::jointComputed(*model, 2));
    EXPECT_TRUE(scene::jointComputed(*model, 1)) << "as the parent of joint 2";
    EXPECT_FALSE(scene::jointComputed(*model, 3));
}

class JointedTextureTest : public JointedPoseTest {
protected:
    void SetUp() override {
        JointedPoseTest::SetUp();
        auto texture = [](uint16_t format) {
            packbuild::TextureEntry t;
            t.width = 8;
            t.height = 8;
            t.format = format;
            t.palettes = {{0x0000, 0x07E0}};
            t.texels.assign(64, 1);
            return packbuild::writeTextureEntry(t);
        };
        // 52 and 20015 carry alpha bits (keyed, so what is drawn is opaque).
        writeTextures({texture(0x80), texture(0x183), texture(0x183), texture(0x80)}, {50, 52, 20015, 20900});
        writeObjects({});
        openLibraries();
        for (const int32_t id : {50, 52, 20015, 20900}) {
            scene::textureLibrary()->markTextureWanted(id);
        }
        loadTexture(50);
    }
    uint16_t nameOf(int32_t id) { return static_cast<uint16_t>((*scene::textureLibrary()->findTexture(id))->names[0]); }
};

// Sub-meshes side by side in front of the eye: 50 two-sided, none, 52,
// 20015 and an id the library does not know, one triangle each.
TEST_F(JointedTextureTest, SubMeshesBindTheirFirstTextureOrTheOverrideAndSkipAlphaOnes) {
    JointedModelData m = chainModel();
    m.materials = {{-1, 0, 1.0f}, {-1, 27, 1.0f}};
    m.positions.clear();
    m.texSets[0].clear();
    packbuild::JointedMeshData mesh = rigidMesh(m, 0);
    mesh.subMeshes.clear();
    const std::pair<int8_t, std::vector<int16_t>> subs[] = {{1, {50}}, {0, {}}, {0, {52}}, {0, {20015}}, {0, {77}}};
    for (uint16_t k = 0; k < 5; ++k) {
        // Clockwise on the screen; texture coordinate u = 3k / 8 tells the sub-mesh.
        const float dx = 12.0f * (k - 2);
        m.positions.insert(m.positions.end(), {dx - 5, -5, -100, dx, 5, -100, dx + 5, -5, -100});
        m.texSets[0].insert(m.texSets[0].end(), {3.0f * k / 8, 0, 0, 0, 0, 0});
        packbuild::JointedSubMeshData sub;
        sub.material = subs[k].first;
        sub.textures = subs[k].second;
        packbuild::JointedBatchData batch;
        batch.blendGroups = {0};
        const auto first = static_cast<uint16_t>(3 * k);
        batch.displayList =
            DisplayListBuilder(m.layout)
                .triangles({vertexAt(first, first), vertexAt(first + 1, first + 1), vertexAt(first + 2, first + 2)})
                .bytes();
        sub.batches.push_back(batch);
        mesh.subMeshes.push_back(sub);
    }
    m.meshes = {mesh};
    m.animations = {restAnimation({{}, {}, {}})};
    scene::JointedModel* model = loadJointed(m);
    ASSERT_NE(model, nullptr);
    scene::JointedModelInstance& instance = *instanceOf(model);
    instance.resolveTextures();
    // Sub-mesh by texture name and cull mode, for the triangles drawn.
    auto drawFrame = [&] {
        drawnTriangles().clear();
        engine().beginFrame3D();
        draw(instance, 0, 1, 0);
        engine().endFrame3D();
        std::map<int, std::pair<uint16_t, uint8_t>> drawn;
        for (const auto& t : drawnTriangles()) {
            drawn[t[0].u * 8 / 3 / math::kQ15One] = {t[0].texture, t[0].cullMode};
        }
        return drawn;
    };
    // 52 has alpha bits and is not drawn; 77 has no slot.
    auto drawn = drawFrame();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], std::make_pair(nameOf(50), uint8_t{0})) << "the two-sided material";
    EXPECT_EQ(drawn[1].second, 1) << "untextured, back faces culled";
    EXPECT_EQ(drawn[3], std::make_pair(nameOf(20015), uint8_t{1}));
    EXPECT_EQ(engine().cullStateCache, 0) << "the draw list ends with sub-mesh 0";

    // Every textured sub-mesh binds 20900 instead, 52 and 77 included.
    engine().textureOverride = 20900;
    drawn = drawFrame();
    engine().textureOverride = 0;
    ASSERT_EQ(drawn.size(), 5u);
    for (const int k : {0, 2, 3, 4}) {
        EXPECT_EQ(drawn[k].first, nameOf(20900)) << k;
    }
}

}  // namespace
