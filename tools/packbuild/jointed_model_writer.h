#pragma once
// Jointed-model entries of "objectslib.bar" (types 94, 96 and 98): meshes
// of sub-meshes and batches whose display lists index model-wide float
// arrays, the joints and anchors, each mesh's bones and blend groups, and
// the animations, each a set of constant tracks holding one pose.

#include <array>
#include <cstdint>
#include <vector>

#include "packbuild/object_library_writer.h"

namespace packbuild {

struct JointedMaterialData {
    int16_t alphaTrack = -1;  // -1 none
    int16_t faceCode = 0;     // 27: both faces drawn
    float alpha = 1.0f;
};

struct JointedBatchData {
    std::vector<int16_t> blendGroups;  // the first draws the batch
    Bytes displayList;
};

struct JointedSubMeshData {
    int8_t material = 0;
    std::vector<int16_t> textures;  // the first is the one drawn
    std::vector<JointedBatchData> batches;
};

struct BoneData {
    int16_t joint = 0;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
};

struct BlendGroupData {
    std::vector<std::pair<int16_t, float>> influences;  // bone, weight
};

struct JointedMeshData {
    uint8_t unusedByte = 0;
    std::vector<ListAttribute> layoutOverride;  // kinds replacing the model's default
    std::vector<JointedSubMeshData> subMeshes;
    std::vector<BoneData> bones;
    std::vector<BlendGroupData> blendGroups;
};

struct JointData {
    int8_t rotationParent = -1;
    int8_t positionParent = -1;
};

struct AnchorData {
    uint16_t id = 0;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
};

struct ModelTrackData {
    uint8_t kind = 1;
    std::vector<float> values;  // at most four
};

struct ModelAnimationData {
    int16_t frameCount = 1;
    std::vector<ModelTrackData> tracks;
    // Values beyond the tracks' that the entry carries all the same.
    std::vector<float> spareValues;
};

struct JointedModelData {
    int16_t type = 98;
    std::vector<AttributeRecord> vertexFormat;   // the writer adds the end record
    std::vector<JointedMaterialData> materials;  // type 98 only
    std::vector<ListAttribute> layout;           // the default; the game adds the end pair
    std::vector<JointedMeshData> meshes;
    // The twelve lists of {element, track}: positions, colours, texture
    // sets 0 to 7, normals, tangent frames.
    std::array<std::vector<std::pair<int16_t, int16_t>>, 12> animatedElements;
    std::vector<JointData> joints;
    std::vector<AnchorData> anchors;
    std::vector<float> positions;               // 3 each
    Bytes colours;                              // R, G, B each
    std::array<std::vector<float>, 8> texSets;  // 2 each; the sets in use come first
    std::vector<float> normals;                 // 3 each
    std::vector<float> tangentFrames;           // 3 each
    std::vector<ModelAnimationData> animations;
};

// The entry: type word and model.
Bytes writeJointedModel(const JointedModelData& model);

// A pose as the tracks of the format: per joint its position (3 values)
// and rotation (4), then the bounding-sphere centre (3) and radius (1).
struct JointPose {
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
};
ModelAnimationData poseAnimation(int16_t frameCount, const std::vector<JointPose>& joints,
                                 const std::array<float, 3>& centre, float radius);

}  // namespace packbuild
