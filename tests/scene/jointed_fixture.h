#pragma once
// Small jointed models for the loader, pose and animation tests, written
// with the content builder and read back through the game's pack reader.

#include <vector>

#include "packbuild/jointed_model_writer.h"
#include "scene/jointed_instance.h"
#include "scene/jointed_model.h"
#include "scene/model_fixture.h"

namespace scene_testing {

// A type-98 model: positions at x = 0, 1, ... n - 1 (y = i / 2, z = 0) with
// texture coordinates (i / 8, 0.5); one mesh of one sub-mesh (material 0,
// no texture) drawing the triangle list over the given positions, its one
// bone and one blend group on joint 0; a root joint; one animation of 30
// frames posing the root at rest with a bounding sphere of radius 50.
packbuild::JointedModelData oneMeshModel(int n, const std::vector<uint16_t>& triangleList);

// The tracks of an animation posing each joint: position and rotation.
packbuild::ModelAnimationData restAnimation(const std::vector<packbuild::JointPose>& joints, int16_t frames = 30);

class JointedFixture : public ModelFixture {
protected:
    // The model as createModel builds it; null when it refuses the entry.
    scene::JointedModel* loadJointed(const packbuild::JointedModelData& model);
    // What the loader answers for the entry.
    int32_t loadResult(const packbuild::Bytes& entry);
    int32_t loadResult(const packbuild::JointedModelData& model) {
        return loadResult(packbuild::writeJointedModel(model));
    }
    // A fresh instance playing animation 0; deleted with the fixture.
    scene::JointedModelInstance* instanceOf(scene::JointedModel* model);

    std::vector<std::unique_ptr<scene::ModelInstance>> instances;

    void TearDown() override;
};

}  // namespace scene_testing
