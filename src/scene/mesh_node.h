#pragma once
// Placed 3D objects: a SceneNode is a world matrix and an object key; a
// MeshNode owns the instance of its object's model and culls and draws it.

#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/matrix_q15.h"
#include "scene/texture_library.h"

namespace scene {

class ModelInstance;

// setNodeModel's answers.
constexpr int32_t kNodeNoModel = -101;  // the id is not in the index, or its object cannot be loaded
constexpr int32_t kNodeNoInstance = -105;

// Cull limits in Q15 model units from the eye on the ground axes: most
// objects on x and y, the three far backdrops only on x.
constexpr int64_t kCullLimit = 655360000;           // 20000 units
constexpr int64_t kBackdropCullLimit = 1146880000;  // 35000 units

class SceneNode : public base::HookAllocated {
public:
    // world = identity; objectKey = the id in bits 0 to 15, the variant in
    // bits 16 to 27.
    SceneNode(uint32_t objectId, uint32_t variant);
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    virtual ~SceneNode() = default;

    virtual int32_t setNodeModel(uint32_t objectId) = 0;
    // Callers pass 0.
    virtual void drawNode(int32_t reserved) = 0;
    virtual void setNodeAnimation(int32_t index) = 0;
    virtual int32_t getNodeAnimationCount() { return 0; }
    virtual int32_t getNodeAnimation() { return 0; }

    uint32_t objectId() const { return objectKey & 0xFFFF; }

    math::Mat4Q15 world = math::kIdentityQ15;  // row by row, translation in words 3, 7 and 11
    uint32_t objectKey = 0;
};

class MeshNode : public SceneNode {
public:
    // No instance, not visible, modelView zero.
    MeshNode(uint32_t objectId, uint32_t variant) : SceneNode(objectId, variant) {}
    // Deletes the instance.
    ~MeshNode() override;

    // 0, kNodeNoModel or kNodeNoInstance; the instance is replaced, and a
    // node that fails has none.
    int32_t setNodeModel(uint32_t objectId) override;
    void drawNode(int32_t reserved) override;
    void setNodeAnimation(int32_t index) override;
    // The model's animation count; 0 without an instance.
    int32_t getNodeAnimationCount() override;
    int32_t getNodeAnimation() override;
    virtual void setNodeAnimationTime(float time);
    virtual float getNodeAnimationTime();
    virtual void setNodeTexture(int32_t unit, TextureSlot* slot);

    math::Mat4Q15 modelView{};  // view x world, for the frame in which cullMeshNode ran
    uint8_t visible = 0;
    uint8_t hidden = 0;                 // set by the race scene for objects that are never drawn
    ModelInstance* instance = nullptr;  // owned
    MeshNode* next = nullptr;           // the race scene's draw lists
    uint8_t sortedParts = 0;            // the instance's hasSortedParts
    uint8_t sceneFlags = 0;             // the race scene's own
    uint8_t sceneKind = 0;              // the race scene's own
    int32_t viewDepth = 0;              // Q15 distance from the eye
};

// The three floats through floatToQ15 into the translation.
void setNodeTranslation(SceneNode& node, float x, float y, float z);
// world = the rotation of the quaternion, translation 0: set the rotation
// before the translation.
void setNodeRotation(SceneNode& node, float x, float y, float z, float w);

// Once per frame before drawing: 1 when the node is visible (stored with
// modelView and viewDepth), else 0.
int32_t cullMeshNode(MeshNode& node);
// Draws the node's instance under its modelView. Drawing does not look at
// the visible flag (the sky and the flares are drawn whatever the cull
// said); a node without an instance draws nothing.
void drawMeshNode(MeshNode& node);

}  // namespace scene
