/*
 * Builds small jointed models, writes each as an entry and loads it again in one of two ways.
 * loadJointed goes through the inherited loadEntry and gives the finished model or null.
 * loadResult opens the pack itself and calls loadModel directly, because it wants the result code
 * that the other way does not give. instanceOf makes instances of a loaded model, and the fixture
 * owns them until TearDown.
 */
#include "scene/jointed_fixture.h"

#include "content/pack_stream.h"

namespace scene_testing {

using packbuild::JointedModelData;

packbuild::ModelAnimationData restAnimation(const std::vector<packbuild::JointPose>& joints, int16_t frames) {
    return packbuild::poseAnimation(frames, joints, {0, 0, 0}, 50.0f);
}

JointedModelData oneMeshModel(int n, const std::vector<uint16_t>& triangleList) {
    JointedModelData m;
    m.vertexFormat = {{9, 1, 4, 0}, {13, 1, 4, 0}};
    m.materials = {{-1, 0, 1.0f}};
    m.layout = positionAndUv();
    std::vector<float> uvs;
    for (int i = 0; i < n; ++i) {
        m.positions.insert(m.positions.end(), {static_cast<float>(i), static_cast<float>(i) / 2, 0.0f});
        uvs.insert(uvs.end(), {static_cast<float>(i) / 8, 0.5f});
    }
    m.texSets[0] = uvs;
    std::vector<packbuild::ListVertex> vertices;
    for (const uint16_t p : triangleList) {
        // The same index serves position and texture coordinate, so a repeated position in the
        // list is the same vertex.
        vertices.push_back(vertexAt(p, p));
    }
    packbuild::JointedBatchData batch;
    batch.blendGroups = {0};
    batch.displayList = packbuild::DisplayListBuilder(m.layout).triangles(vertices).bytes();
    packbuild::JointedSubMeshData sub;
    sub.batches.push_back(batch);
    packbuild::JointedMeshData mesh;
    mesh.subMeshes.push_back(sub);
    mesh.bones.push_back({});
    mesh.blendGroups.push_back({{{0, 1.0f}}});
    m.meshes.push_back(mesh);
    m.joints.push_back({});
    m.animations.push_back(restAnimation({{}}));
    return m;
}

scene::JointedModel* JointedFixture::loadJointed(const JointedModelData& model) {
    scene::Model* loaded = loadEntry(packbuild::writeJointedModel(model));
    if (loaded == nullptr) {
        return nullptr;
    }
    EXPECT_TRUE(scene::isJointedType(loaded->getModelType()));
    return static_cast<scene::JointedModel*>(loaded);
}

int32_t JointedFixture::loadResult(const packbuild::Bytes& entry) {
    testing_support::writeBytes(folder.file("model.bar"), packbuild::writePackContainer(entry));
    content::PackStream* stream = content::openPack("model.bar");
    if (stream == nullptr) {
        return 1;
    }
    uint8_t type[2] = {};
    content::readPack(*stream, type, 2);
    auto* model = new scene::JointedModel(static_cast<int16_t>(type[0] | (type[1] << 8)));
    // The type's two bytes are already read from the stream, so loadModel gets the size of what
    // remains.
    const int32_t result = model->loadModel(*stream, static_cast<uint32_t>(entry.size() - 2));
    // Deleted after a refusal too, so the destructor has to cope with a partly loaded model.
    delete model;
    content::closePack(stream);
    return result;
}

scene::JointedModelInstance* JointedFixture::instanceOf(scene::JointedModel* model) {
    scene::ModelInstance* instance = scene::createModelInstance(model);
    if (instance == nullptr) {
        return nullptr;
    }
    instances.emplace_back(instance);
    instance->setAnimation(0);
    return static_cast<scene::JointedModelInstance*>(instance);
}

void JointedFixture::TearDown() {
    // Instances go before the base fixture's own teardown, while what it holds still exists.
    instances.clear();
    ModelFixture::TearDown();
}

}  // namespace scene_testing
