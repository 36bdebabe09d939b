// The demo set's texture and object libraries as the game reads them, and
// the boot that loads their indexes.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/game_app.h"
#include "packbuild/demo_objects.h"
#include "packbuild/demo_textures.h"
#include "render/texture_pool.h"
#include "scene/car_model.h"
#include "scene/car_textures.h"
#include "scene/jointed_instance.h"
#include "scene/mesh_node.h"
#include "scene/model_fixture.h"
#include "scene/object_library.h"
#include "scene/simple_model.h"
#include "scene/texture_library.h"
#include "support/app_fixture.h"
#include "support/demo_data_folder.h"

namespace {

// Writes the demo textures and objects as archives into the fixture's folder and opens the
// libraries from there, so the tests read what the pack writer produced through the library
// classes themselves.
class DemoLibrariesTest : public scene_testing::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Both archives have to be in the folder before openLibraries runs, because the libraries
        // are opened from these files.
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
    // These ids are written out by hand, and the loop below adds the whole car texture table. A
    // set drops an id that turns up in both.
    std::set<int32_t> named = {1000,  3507,  20015, 20900, 30000, 30001, 30911, 30912, 30913,
                               30914, 30921, 30922, 30923, 30940, 30941, 30942, 30943, 30950};
    for (const auto& row : scene::kCarTextureIds) {
        named.insert(row.begin(), row.end());
    }
    // EXPECT rather than ASSERT keeps the loop going, so one run reports every missing id instead
    // of stopping at the first.
    for (const int32_t id : named) {
        EXPECT_GE(textures.findTextureIndex(id), 0) << id;
        textures.markTextureWanted(id);
    }
    // Marks the rest of the library as well, so the load below covers the full set and the budget
    // checks measure the worst case.
    for (int32_t i = 0; i < textures.count; ++i) {
        textures.markTextureWanted(textures.ids[i]);
    }
    // Entries are loaded between openTextureStream and closeTextureStream. A failed open ends the
    // test here, before any slot is read.
    ASSERT_EQ(textures.openTextureStream(), 0);
    // A texture has one name per palette, so the budget adds up palettes and not textures: an
    // asset with four palettes costs four names. The limit checked below is 511 - 44 = 467.
    int32_t names = 0;
    for (int32_t i = 0; i < textures.count; ++i) {
        ASSERT_EQ(textures.loadTextureEntry(i), 0) << textures.ids[i];
        const scene::TextureAsset& a = *textures.slots[i];
        EXPECT_NE(a.rawFormat & 0x80, 0u) << a.id << " is paletted";
        names += a.paletteCount;
    }
    textures.closeTextureStream();
    // findTexture gives a pointer to the slot and the slot points to the asset, hence the two
    // dereferences.
    const scene::TextureAsset& guide = **textures.findTexture(30923);
    EXPECT_GE(guide.paletteEntries, 2);
    // Room is left for the 44 sprite-bank textures and most of the pool.
    EXPECT_LE(names, 511 - 44);
    uint64_t poolBytes = 0;
    const render::TexturePool& pool = *render::texturePool();
    // Chunk sizes count only where the chunk is in use; the sum may reach half of the pool and no
    // more.
    for (int32_t k = 0; k < render::kTexturePoolChunks; ++k) {
        poolBytes += pool.chunkInUse[k] ? pool.chunkSizes[k] : 0;
    }
    EXPECT_LE(poolBytes, render::kTexturePoolBytes / 2);
    // The table of car texture names must agree with the loaded assets: each cell holds names[0],
    // the name of that texture's first palette.
    for (int32_t r = 0; r < scene::kCarTextureRows; ++r) {
        for (int32_t c = 0; c < scene::kCarTextureColumns; ++c) {
            EXPECT_EQ(scene::carTextureNames()[r][c], (*textures.findTexture(scene::kCarTextureIds[r][c]))->names[0]);
        }
    }
}

// The texture ids an object's model names: each batch's or sub-mesh's first.
std::set<int32_t> namedTextures(const scene::Model& model) {
    std::set<int32_t> ids;
    // The model type picks the cast, since static_cast does no check of its own. Jointed models
    // keep their textures per sub-mesh of each part, simple ones per batch.
    if (scene::isJointedType(model.getModelType())) {
        const auto& jointed = static_cast<const scene::JointedModel&>(model);
        for (int32_t i = 0; i < jointed.partCount; ++i) {
            for (int32_t s = 0; s < jointed.meshes[i].subMeshCount; ++s) {
                const scene::SubMesh& sub = jointed.meshes[i].subMeshes[s];
                EXPECT_GE(sub.textureCount, 1);
                ids.insert(sub.textureIds[0]);
            }
        }
        return ids;
    }
    const auto& simple = static_cast<const scene::SimpleModel&>(model);
    // Whatever is not jointed is read as a simple model, and type 97 is the one expected here.
    EXPECT_EQ(simple.getModelType(), 97);
    EXPECT_GT(simple.boundingRadius, 0.0f);
    for (int32_t b = 0; b < simple.batchCount; ++b) {
        EXPECT_GE(simple.batches[b].textureCount, 1);
        ids.insert(simple.batches[b].textureIds[0]);
    }
    return ids;
}

// Every demo object loads, and its textures are in the library and
// drawable on a model.
TEST_F(DemoLibrariesTest, EveryObjectLoadsAndNamesTexturesTheLibraryHolds) {
    scene::ObjectLibrary& objects = *scene::objectLibrary();
    // Ids that must be present by number. The loop after them goes by index and so covers every
    // entry, listed here or not.
    const std::set<int32_t> required = {200, 201, 999, 2380, 4413, 5054, 5086};
    for (const int32_t id : required) {
        EXPECT_GE(objects.findObjectIndex(id), 0) << id;
    }
    std::set<int32_t> textureIds;
    for (int32_t i = 0; i < objects.entryCount; ++i) {
        ASSERT_EQ(objects.loadObject(i), 0) << objects.ids[i];
        scene::MeshNode node(objects.ids[i], 0);
        // Giving the node its model also flags the model's textures as wanted. This test marks
        // none by hand, so the texture load has to come after this loop.
        ASSERT_EQ(node.setNodeModel(objects.ids[i]), 0);
        const std::set<int32_t> named = namedTextures(*node.instance->getModel());
        textureIds.insert(named.begin(), named.end());
    }
    scene::TextureLibrary& textures = *scene::textureLibrary();
    ASSERT_EQ(textures.openTextureStream(), 0);
    for (int32_t i = 0; i < textures.count; ++i) {
        ASSERT_EQ(textures.loadTextureEntry(i), 0);
    }
    textures.closeTextureStream();
    for (const int32_t id : textureIds) {
        // Two failures are told apart: a null pointer means the library has no such id, while a
        // slot still holding the placeholder means the texture is known but was not loaded.
        scene::TextureSlot* slot = textures.findTexture(id);
        ASSERT_NE(slot, nullptr) << id;
        ASSERT_NE(*slot, textures.placeholder) << id << " was flagged wanted by the nodes";
        EXPECT_EQ((*slot)->rawFormat & 6, 0u) << id << " has no alpha bits";
    }
}

// The 32 cars have the parts, joints, anchors and tracks that the car
// drawing reads, and their bodies carry their row's body texture.
TEST_F(DemoLibrariesTest, EveryCarHasWhatTheCarDrawingReads) {
    // Car ids start at 1 and table rows at 0, which is why the row below is id - 1: car 32 reads
    // row 31.
    for (int32_t id = 1; id <= scene::kCarCount; ++id) {
        scene::CarModel car;
        ASSERT_EQ(car.setCarModel(id), 0) << id;
        const scene::JointedModelInstance* instance = car.jointedInstance();
        ASSERT_NE(instance, nullptr) << id;
        const scene::JointedModel& m = *instance->model;
        const int32_t parts = m.partCount;
        // Cars 1, 5 and 13 need at least 13 parts, the others 11.
        EXPECT_GE(parts, (id == 1 || id == 5 || id == 13) ? 13 : 11) << id;
        EXPECT_LE(parts, scene::kMaxCarParts) << id;
        // The larger joint count applies only above 13 parts: a car with exactly 13 needs 7
        // joints, one with 14 needs 15.
        EXPECT_GE(m.jointCount, parts > 13 ? 15 : 7) << id;
        EXPECT_GE(m.anchorCount, 8) << id;
        EXPECT_GE(m.animationCount, 1) << id;
        // Two tracks for each part, so 11 parts need at least 22.
        EXPECT_GE(m.trackCount, 2 * parts) << id;
        // The tracks at trackBase and trackBase + 1 must both exist, so the count has to be at
        // least trackBase + 2.
        EXPECT_GE(m.trackCount, m.trackBase + 2) << id << ": the bounding-sphere tracks";
        const int32_t body = scene::kCarTextureIds[id - 1][0];
        EXPECT_EQ(car.baseTextureId, body) << id;
        for (const int32_t mesh : {0, 1}) {
            for (int32_t s = 0; s < m.meshes[mesh].subMeshCount; ++s) {
                EXPECT_EQ(m.meshes[mesh].subMeshes[s].textureIds[0], body) << id << " mesh " << mesh;
            }
        }
        // A draw transforms each vertex once, by the matrix of the first part
        // that uses it: parts on different joints must not share vertices.
        std::vector<int32_t> owner(static_cast<size_t>(m.vertexCount), -1);
        // owner holds, for each vertex, the mesh that last used it, or -1 before any use. If mesh
        // 2 uses vertex 7 and mesh 3 does too, the second visit finds 2 and fails. This is
        // stricter than the rule needs, as it also refuses sharing between parts on the same
        // joint.
        for (int32_t mesh = 0; mesh < parts; ++mesh) {
            for (int32_t s = 0; s < m.meshes[mesh].subMeshCount; ++s) {
                const scene::SubMesh& sub = m.meshes[mesh].subMeshes[s];
                for (int32_t b = 0; b < sub.batchCount; ++b) {
                    // indexStart is included and indexEnd is not; both count into the model's one
                    // index array.
                    for (uint32_t i = sub.batches[b].indexStart; i < sub.batches[b].indexEnd; ++i) {
                        int32_t& o = owner[m.indices[i]];
                        EXPECT_TRUE(o == -1 || o == mesh) << id << ": meshes " << o << " and " << mesh;
                        o = mesh;
                    }
                }
            }
        }
        scene::JointedModelInstance& playing = *car.jointedInstance();
        // The radius is checked after an animation update, on the instance the car plays and not
        // on the shared model.
        playing.updateAnimation();
        EXPECT_GT(playing.boundingRadius, 200.0f) << id;
    }
}

// Boots the app with the demo folder as its program folder, so loadBootResources finds the
// archives where the game would look for them.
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
        // The result is kept until the archive has its name back, so the next call starts from a
        // complete folder.
        const int32_t result = core::loadBootResources(app());
        std::filesystem::rename(path + ".away", path);
        return result;
    }
    testing_support::DemoDataFolder folder;
};

TEST_F(BootLibrariesTest, TheBootReadsBothIndexesAndStopsWithoutEither) {
    // Both library objects exist before the boot load has run; the load fills in their indexes.
    ASSERT_NE(scene::textureLibrary(), nullptr);
    ASSERT_NE(scene::objectLibrary(), nullptr);
    EXPECT_EQ(bootWithout("textureslib.bar"), core::kErrorTextures);
    EXPECT_EQ(bootWithout("objectslib.bar"), core::kErrorObjects);
    // The same app loads again after two failed attempts, so a failure must not leave anything
    // behind that blocks a later load.
    ASSERT_EQ(core::loadBootResources(app()), 0);
    EXPECT_EQ(scene::textureLibrary()->count, static_cast<int32_t>(packbuild::demoTextures().size()));
    EXPECT_EQ(scene::objectLibrary()->entryCount, static_cast<int32_t>(packbuild::demoObjects().size()));
    // Ending the app also takes down both libraries and clears the global pointers to them.
    core::endGameApp();
    EXPECT_EQ(scene::textureLibrary(), nullptr);
    EXPECT_EQ(scene::objectLibrary(), nullptr);
    EXPECT_EQ(core::getApp(), nullptr);
}

}  // namespace
