/*
 * Writes small archives into a temporary program folder and reads them back through the pack,
 * object and texture code. A test first writes its archives and then opens the libraries, which
 * read their indexes at that moment; texture loading comes after that. Models loaded directly
 * bypass the libraries and stay owned by the fixture until it is torn down. The folder becomes the
 * program folder only after the base set-up has reset the program state.
 */
#include "scene/model_fixture.h"

#include "content/pack_stream.h"
#include "scene/object_library.h"
#include "scene/texture_library.h"
#include "scene/view_transform.h"

namespace scene_testing {

std::vector<packbuild::ListAttribute> positionAndUv() {
    return {{9, 1}, {13, 1}};
}

packbuild::ListVertex vertexAt(uint16_t position, uint16_t uv) {
    packbuild::ListVertex v;
    v.position = position;
    v.sets[0] = uv;
    return v;
}

packbuild::SimpleModelData lineModel(int n, const std::vector<uint16_t>& triangleList, int16_t texture) {
    packbuild::SimpleModelData m;
    m.attributes = {{9, 1, 4, 0}, {13, 1, 4, 0}};
    m.listAttributes = positionAndUv();
    std::vector<float> uvs;
    for (int i = 0; i < n; ++i) {
        m.positions.insert(m.positions.end(), {static_cast<float>(i), 0.0f, 0.0f});
        uvs.insert(uvs.end(), {static_cast<float>(i) / 8, 0.5f});
    }
    m.texSets = {uvs};
    m.boundingRadius = static_cast<float>(n);
    std::vector<packbuild::ListVertex> vertices;
    // Position p and texture coordinate p go together, so the vertex for p = 3 lies at x = 3 with
    // u = 3/8.
    for (const uint16_t p : triangleList) {
        vertices.push_back(vertexAt(p, p));
    }
    packbuild::DisplayListBuilder list(m.listAttributes);
    list.triangles(vertices);
    packbuild::ModelBatch batch;
    // A negative number, the default, leaves the batch without a texture; 0 still counts as one.
    if (texture >= 0) {
        batch.textures.push_back({texture, 0});
    }
    batch.displayList = list.bytes();
    m.batches.push_back(batch);
    return m;
}

void ModelFixture::SetUp() {
    SceneFixture::SetUp();
    folder.useAsProgramFolder();
}

void ModelFixture::TearDown() {
    // The models go while the engine and both libraries still exist; the base class destroys the
    // engine afterwards.
    models.clear();
    scene::releaseObjectLibrary();
    scene::destroyTextureLibrary();
    SceneFixture::TearDown();
}

scene::Model* ModelFixture::loadEntry(const packbuild::Bytes& entry) {
    testing_support::writeBytes(folder.file("model.bar"), packbuild::writePackContainer(entry));
    content::PackStream* stream = content::openPack("model.bar");
    if (stream == nullptr) {
        return nullptr;
    }
    scene::Model* model = scene::createModel(*stream, static_cast<uint32_t>(entry.size()));
    // The stream is closed whether or not a model came of it. The pointer returned is borrowed:
    // the fixture's list owns the model, so callers must not delete it.
    content::closePack(stream);
    if (model != nullptr) {
        models.emplace_back(model);
    }
    return model;
}

void ModelFixture::writeObjects(const std::vector<packbuild::IdEntry>& objects) {
    testing_support::writeBytes(folder.file("objectslib.bar"), packbuild::writeObjectLibrary(objects));
}

void ModelFixture::writeTextures(const std::vector<packbuild::Bytes>& entries, const std::vector<uint16_t>& ids) {
    std::vector<packbuild::IdEntry> indexed;
    for (size_t i = 0; i < entries.size(); ++i) {
        indexed.push_back({ids[i], entries[i]});
    }
    testing_support::writeBytes(folder.file("textureslib.bar"),
                                packbuild::writePackContainer(packbuild::writeIdIndexed(indexed)));
}

void ModelFixture::openLibraries() {
    // A failed ASSERT leaves only this helper, so the calling test goes on after it.
    ASSERT_TRUE(scene::createObjectLibrary());
    ASSERT_EQ(scene::objectLibrary()->loadObjectIndex(), 0);
    ASSERT_TRUE(scene::createTextureLibrary());
    ASSERT_EQ(scene::textureLibrary()->loadTextureIndex(), 0);
}

void ModelFixture::lookAlongX(float height) {
    scene::ViewTransform& view = *engine().viewTransform;
    view.cameraZ.value = height;
    math::Vec3Q15 up = {0, 0, math::kQ15One};
    // Target and camera share the same height, which keeps the view level. The view matrix is
    // rebuilt once the direction is set.
    scene::lookAtTarget(view, {math::floatToQ15(1000.0f), 0, math::floatToQ15(height)}, up);
    scene::updateViewMatrix(view);
}

void ModelFixture::loadTexture(int32_t id) {
    scene::TextureLibrary& library = *scene::textureLibrary();
    library.markTextureWanted(id);
    ASSERT_EQ(library.openTextureStream(), 0);
    for (int32_t i = 0; i < library.count; ++i) {
        ASSERT_EQ(library.loadTextureEntry(i), 0);
    }
    library.closeTextureStream();
}

}  // namespace scene_testing
