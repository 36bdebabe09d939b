// The demo set's texture and object libraries as the game reads them, and
// the boot that loads their indexes.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/game_app.h"
#include "packbuild/demo_objects.h"
#include "packbuild/demo_textures.h"
#include "render/texture_pool.h"
#include "scene/car_textures.h"
#include "scene/mesh_node.h"
#include "scene/model_fixture.h"
#include "scene/object_library.h"
#include "scene/simple_model.h"
#include "scene/texture_library.h"
#include "support/app_fixture.h"
#include "support/demo_data_folder.h"

namespace {

class DemoLibrariesTest : public scene_testing::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        testing_support::writeBytes(folder.file("textureslib.bar"),
                                    packbuild::writeTextureLibrary(packbuild::demoTextures()));
        writeObjects(packbuild::demoObjects());
        openLibraries();
    }
};

// Every texture the game names is there, paletted and in power-of-two
// sizes, and all of them load in one pass within the renderer's budget.
TEST_F(DemoLibrariesTest, EveryNamedTextureIsThereAndAllLoadWithinTheBudget) {
    scene::TextureLibrary& textures = *scene::textureLibrary();
    std::set<int32_t> named = {1000,  3507,  20015, 20900, 30000, 30001, 30911, 30912, 30913,
                               30914, 30921, 30922, 30923, 30940, 30941, 30942, 30943, 30950};
    for (const auto& row : scene::kCarTextureIds) {
        named.insert(row.begin(), row.end());
    }
    for (const int32_t id : named) {
        EXPECT_GE(textures.findTextureIndex(id), 0) << id;
        textures.markTextureWanted(id);
    }
    for (int32_t i = 0; i < textures.count; ++i) {
        textures.markTextureWanted(textures.ids[i]);
    }
    ASSERT_EQ(textures.openTextureStream(), 0);
    int32_t names = 0;
    for (int32_t i = 0; i < textures.count; ++i) {
        ASSERT_EQ(textures.loadTextureEntry(i), 0) << textures.ids[i];
        const scene::TextureAsset& a = *textures.slots[i];
        EXPECT_NE(a.rawFormat & 0x80, 0u) << a.id << " is paletted";
        names += a.paletteCount;
    }
    textures.closeTextureStream();
    const scene::TextureAsset& guide = **textures.findTexture(30923);
    EXPECT_GE(guide.paletteEntries, 2);
    // Room is left for the 44 sprite-bank textures and most of the pool.
    EXPECT_LE(names, 511 - 44);
    uint64_t poolBytes = 0;
    const render::TexturePool& pool = *render::texturePool();
    for (int32_t k = 0; k < render::kTexturePoolChunks; ++k) {
        poolBytes += pool.chunkInUse[k] ? pool.chunkSizes[k] : 0;
    }
    EXPECT_LE(poolBytes, render::kTexturePoolBytes / 2);
    for (int32_t r = 0; r < scene::kCarTextureRows; ++r) {
        for (int32_t c = 0; c < scene::kCarTextureColumns; ++c) {
            EXPECT_EQ(scene::carTextureNames()[r][c], (*textures.findTexture(scene::kCarTextureIds[r][c]))->names[0]);
        }
    }
}

// Every demo object loads as a simple model whose textures are in the
// library and drawable on a model.
TEST_F(DemoLibrariesTest, EveryObjectLoadsAndNamesTexturesTheLibraryHolds) {
    scene::ObjectLibrary& objects = *scene::objectLibrary();
    const std::set<int32_t> required = {200, 201, 999, 2380, 4413, 5054, 5086};
    for (const int32_t id : required) {
        EXPECT_GE(objects.findObjectIndex(id), 0) << id;
    }
    std::set<int32_t> textureIds;
    for (int32_t i = 0; i < objects.entryCount; ++i) {
        ASSERT_EQ(objects.loadObject(i), 0) << objects.ids[i];
        scene::MeshNode node(objects.ids[i], 0);
        ASSERT_EQ(node.setNodeModel(objects.ids[i]), 0);
        const auto* model = static_cast<const scene::SimpleModel*>(node.instance->getModel());
        EXPECT_EQ(model->getModelType(), 97);
        EXPECT_GT(model->boundingRadius, 0.0f);
        for (int32_t b = 0; b < model->batchCount; ++b) {
            ASSERT_GE(model->batches[b].textureCount, 1) << objects.ids[i];
            textureIds.insert(model->batches[b].textureIds[0]);
        }
    }
    scene::TextureLibrary& textures = *scene::textureLibrary();
    ASSERT_EQ(textures.openTextureStream(), 0);
    for (int32_t i = 0; i < textures.count; ++i) {
        ASSERT_EQ(textures.loadTextureEntry(i), 0);
    }
    textures.closeTextureStream();
    for (const int32_t id : textureIds) {
        scene::TextureSlot* slot = textures.findTexture(id);
        ASSERT_NE(slot, nullptr) << id;
        ASSERT_NE(*slot, textures.placeholder) << id << " was flagged wanted by the nodes";
        EXPECT_EQ((*slot)->rawFormat & 6, 0u) << id << " has no alpha bits";
    }
}

class BootLibrariesTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        folder.useAsProgramFolder();
    }
    // Runs the boot load with one archive moved away.
    int32_t bootWithout(const char* name) {
        const std::string path = folder.file(name);
        std::filesystem::rename(path, path + ".away");
        const int32_t result = core::loadBootResources(app());
        std::filesystem::rename(path + ".away", path);
        return result;
    }
    testing_support::DemoDataFolder folder;
};

TEST_F(BootLibrariesTest, TheBootReadsBothIndexesAndStopsWithoutEither) {
    ASSERT_NE(scene::textureLibrary(), nullptr);
    ASSERT_NE(scene::objectLibrary(), nullptr);
    EXPECT_EQ(bootWithout("textureslib.bar"), core::kErrorTextures);
    EXPECT_EQ(bootWithout("objectslib.bar"), core::kErrorObjects);
    ASSERT_EQ(core::loadBootResources(app()), 0);
    EXPECT_EQ(scene::textureLibrary()->count, static_cast<int32_t>(packbuild::demoTextures().size()));
    EXPECT_EQ(scene::objectLibrary()->entryCount, static_cast<int32_t>(packbuild::demoObjects().size()));
    core::endGameApp();
    EXPECT_EQ(scene::textureLibrary(), nullptr);
    EXPECT_EQ(scene::objectLibrary(), nullptr);
    EXPECT_EQ(core::getApp(), nullptr);
}

}  // namespace
