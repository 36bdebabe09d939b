#pragma once
// The scene fixture with a program folder, for the model and object tests:
// entries are written with the content builder and read back through the
// game's pack reader.

#include <memory>
#include <vector>

#include "packbuild/object_library_writer.h"
#include "scene/model.h"
#include "scene/scene_fixture.h"
#include "support/temp_folder.h"

namespace scene_testing {

// Position and texture set 0 with two-byte indices: the layout of most fixtures.
std::vector<packbuild::ListAttribute> positionAndUv();
packbuild::ListVertex vertexAt(uint16_t position, uint16_t uv = 0);
// A type-97 model of n positions along x (and n texture coordinates), one
// batch drawing the given triangle list with the given texture.
packbuild::SimpleModelData lineModel(int n, const std::vector<uint16_t>& triangleList, int16_t texture = -1);

class ModelFixture : public SceneFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // createModel over the entry, read from an archive of its own; null as
    // createModel answers. The model is deleted with the fixture.
    scene::Model* loadEntry(const packbuild::Bytes& entry);
    scene::Model* loadModel(const packbuild::SimpleModelData& model) {
        return loadEntry(packbuild::writeSimpleModel(model));
    }
    void writeObjects(const std::vector<packbuild::IdEntry>& objects);
    void writeTextures(const std::vector<packbuild::Bytes>& entries, const std::vector<uint16_t>& ids);
    // The program's two libraries over what the folder holds.
    void openLibraries();
    // The camera at (0, 0, height) looking along +x with z up: world y runs
    // to the left of the screen and z up it.
    void lookAlongX(float height = 0.0f);
    // Flags the texture wanted and runs a loading pass.
    void loadTexture(int32_t id);

    testing_support::TempFolder folder;
    std::vector<std::unique_ptr<scene::Model>> models;
};

}  // namespace scene_testing
