#pragma once
// The animated model kind (object types 94, 96 and 98): meshes whose
// vertices follow a hierarchy of joints. Loading reads the entry section by
// section and decodes every display list once into one shared Q15 vertex
// buffer and one shared u16 index buffer, so that drawing a batch is one
// matrix load and one indexed-triangle call. The joint, bone and blend-group
// matrices are scratch of the model that each draw recomputes.

#include <array>
#include <cstdint>

#include "math/matrix_q15.h"
#include "scene/display_list.h"
#include "scene/model.h"
#include "scene/model_animation.h"

namespace scene {

class JointedModel;
struct JointedMesh;

// loadJointedModel's answers: the first failing step's code.
enum JointedLoadResult : int32_t {
    kJointedOk = 0,
    kJointedNoMeshes = -1,     // the mesh array
    kJointedNoSubMeshes = -2,  // vertex layouts and sub-meshes
    kJointedNoElements = -3,   // the animated-element lists
    kJointedNoJoints = -4,
    kJointedNoBones = -5,  // a mesh's bones or blend groups
    kJointedNoVertexData = -6,
    kJointedNoAnimation = -7,  // an animation's arrays, or an animation without tracks
    kJointedNoFinish = -8,     // the vertex and index buffers
    // Mine: a count, record, size or index that the entry or its tables
    // cannot hold, a joint whose parents run in a circle, or an entry that
    // ends inside the format.
    kJointedBadEntry = -9,
    // Mine: no animation at all, an animation without frames, a track of
    // another kind, value counts past the values or past four a track, or
    // tracks that differ from the first animation's.
    kJointedBadAnimation = -10,
    kJointedNoMaterials = -11,
    kJointedNoAnchors = -41,
};

// Limits of the format.
constexpr int32_t kMaxBlendGroupsPerBatch = 8;
constexpr int32_t kMaxInfluences = 8;
constexpr int32_t kSubMeshTextureIds = 8;
constexpr int32_t kMaxJoints = 255;
// A material's face code that draws both faces.
constexpr int32_t kBothFacesCode = 27;

struct ModelMaterial {
    uint8_t alpha = 255;      // 0 to 255; takes no part in drawing
    int16_t faceCode = -1;    // kBothFacesCode: both faces drawn
    int16_t alphaTrack = -1;  // -1 none; counts toward trackBase
};

struct MeshBatch {
    uint8_t blendGroupCount = 0;  // at most kMaxBlendGroupsPerBatch; the first draws the batch
    std::array<int16_t, kMaxBlendGroupsPerBatch> blendGroups{};
    int32_t displayListCapacity = 0;  // the list's size padded to 32 bytes; the rest is filler
    uint8_t* displayList = nullptr;
    int32_t triangleCount = 0;  // over the list as read
    int32_t vertexCount = 0;
    // Only while loading: the batch's own triangle list.
    uint16_t* indexList = nullptr;
    int32_t indexCount = 0;
    // After loading: the triangle list's range of the model's index buffer.
    uint32_t indexStart = 0;
    uint32_t indexEnd = 0;
    int32_t primitiveKind = 4;  // 4 triangle list once loaded
};

struct SubMesh {
    SubMesh* next = nullptr;  // the draw list
    JointedMesh* mesh = nullptr;
    const ModelMaterial* material = nullptr;  // null without a material table
    int16_t batchCount = 0;
    MeshBatch* batches = nullptr;
    int8_t materialIndex = 0;
    uint8_t textureCount = 0;  // at most kSubMeshTextureIds; four can be used, the first is drawn
    std::array<int16_t, kSubMeshTextureIds> textureIds{-1, -1, -1, -1, -1, -1, -1, -1};
    int16_t indexInMesh = 0;
};

struct Joint {
    int16_t rotationParent = -1;  // -1 none
    int16_t positionParent = -1;
    math::Mat4Q15 matrix{};  // the current pose, in the space of the stack top at updatePose
};

struct Bone {
    int16_t joint = 0;
    math::Mat4Q15 offset{};   // from the file's position and rotation
    math::Mat4Q15 skinned{};  // joint x offset, computed
};

struct BlendGroup {
    uint8_t influenceCount = 0;  // at most kMaxInfluences
    std::array<int16_t, kMaxInfluences> bones{};
    std::array<float, kMaxInfluences> weights{};  // used as read; nothing normalises them
    math::Mat4Q15 matrix{};                       // computed
};

struct ModelAnchor {
    uint16_t id = 0;
    math::Vec3F position{};           // model units
    std::array<float, 4> rotation{};  // quaternion x, y, z, w
};

struct AnimatedElement {
    int16_t element = 0;
    int16_t track = 0;
};

// The twelve animated-element lists, in the order of the entry.
enum ElementList : int32_t {
    kElementPositions = 0,
    kElementColours = 1,
    kElementTextureSet0 = 2,  // sets 0 to 7: 2 to 9
    kElementNormals = 10,
    kElementTangentFrames = 11,
    kElementListCount = 12,
};

// A copy from a source element onto the vertex buffer, run at every whole
// set-up of the arrays.
struct ElementCopy {
    int32_t vertex = 0;
    int32_t source = 0;
    bool textureSet = false;  // texture set 0, else the position
};

using MeshPrepare = void (*)(JointedMesh& mesh, math::Q15 phase, const ModelAnimation& animation);
using MeshItemCompute = void (*)(JointedMesh& mesh, int32_t item, math::Q15 phase, const ModelAnimation& animation);

struct JointedMesh {
    // Chosen by setSkinningMode.
    MeshPrepare prepareMesh = nullptr;
    MeshItemCompute computeGroup = nullptr;
    MeshItemCompute computeBoneItem = nullptr;
    JointedModel* model = nullptr;
    int16_t subMeshCount = 0;
    SubMesh* subMeshes = nullptr;  // file order
    SubMesh* drawList = nullptr;   // reverse file order
    uint8_t unusedByte = 0;
    int16_t boneCount = 0;
    Bone* bones = nullptr;
    uint32_t* boneBits = nullptr;  // set once a bone is computed for this draw
    int16_t blendGroupCount = 0;
    BlendGroup* blendGroups = nullptr;
    uint32_t* groupBits = nullptr;
    bool skinned = false;
    DisplayListAttribute* layoutOverride = nullptr;  // pairs, the end pair included
    int32_t overrideCount = 0;
    DisplayListAttribute* mergedLayout = nullptr;  // the model's default with the override's kinds
    int32_t mergedCount = 0;
};

class JointedModel final : public Model {
public:
    explicit JointedModel(int32_t type) : type(type) {}
    ~JointedModel() override;

    // loadJointedModel; byteCount bounds every read.
    int32_t loadModel(content::PackStream& stream, uint32_t byteCount) override;
    int32_t getModelType() const override { return type; }

    std::array<int32_t, 2> selectedSet{-1, -1};  // texture sets last handed to units 0 and 1
    JointedMesh* meshes = nullptr;               // partCount
    int32_t type = 0;
    int32_t jointCount = 0;
    Joint* joints = nullptr;
    std::array<uint32_t, 8> jointBits{};  // set once a joint is computed for this draw
    int32_t anchorCount = 0;
    ModelAnchor* anchors = nullptr;
    int32_t materialCount = 0;
    ModelMaterial* materials = nullptr;
    ModelAnimation* animations = nullptr;  // animationCount
    int32_t* valueOffsets = nullptr;       // trackCount + 1, shared by every animation
    int32_t trackCount = 0;
    // The first track that no joint, animated element or material uses:
    // the bounding-sphere centre, then its radius.
    int32_t trackBase = 0;
    DisplayListAttribute* vertexLayout = nullptr;  // the default pairs, the end pair included
    int32_t vertexLayoutCount = 0;

    // The source arrays as read.
    int32_t texSetCount = 0;  // sets in use: the first texSetCount
    int32_t positionCount = 0;
    float* positions = nullptr;  // 3 each
    int32_t colourCount = 0;
    uint8_t* colours = nullptr;  // R, G, B each
    std::array<int32_t, 8> texSetSizes{};
    std::array<float*, 8> texSets{};  // 2 each
    int32_t normalCount = 0;
    float* normalData = nullptr;  // the normals, then the tangent-frame vectors, 3 each
    int32_t tangentFrameCount = 0;
    int32_t firstTangentFrame = 0;

    std::array<int16_t, kElementListCount> elementCounts{};
    std::array<AnimatedElement*, kElementListCount> elementLists{};  // inside elements
    AnimatedElement* elements = nullptr;

    // Built by the finishing step.
    int32_t vertexCount = 0;
    math::Q15* vertexPositions = nullptr;       // 3 each
    std::array<math::Q15*, 8> vertexTexSets{};  // 2 each, one per set in use; only set 0 is filled
    uint16_t* indices = nullptr;                // every batch's triangle list, mesh by mesh
    int32_t indexCount = 0;
    ElementCopy* elementCopies = nullptr;
    int32_t elementCopyCount = 0;
};

// Rigid (one bone, one blend group: the group takes its joint's matrix,
// the bone's offset unused) or skinned.
void setSkinningMode(JointedMesh& mesh);

// Makes joint j's matrix current from its two parents and its tracks.
// Joint 0 is never computed here: updatePose sets it.
void computeJointMatrix(JointedModel& model, int32_t j, math::Q15 phase, const ModelAnimation& animation);
// Forgets every joint, bone and blend-group matrix of the last draw.
void clearPoseFlags(JointedModel& model);
bool jointComputed(const JointedModel& model, int32_t j);
void markJointComputed(JointedModel& model, int32_t j);

// Mode 0: a new draw call over the shared vertex buffer (and the animated
// elements' copies); mode 1: switches the texture sets of units 0 and 1.
void bindJointedArrays(JointedModel& model, int32_t mode, int32_t set0, int32_t set1);
void unbindJointedArrays(JointedModel& model);

}  // namespace scene
