#pragma once
// The two interfaces of the object library: a Model is loaded once from
// "objectslib.bar" and shared; every placed copy has its own ModelInstance
// with its texture slots and animation state. The factories build them by
// the entry's type word.

#include <cstdint>

#include "base/alloc_hooks.h"
#include "content/pack_stream.h"
#include "math/matrix_q15.h"
#include "scene/texture_library.h"

namespace scene {

// Object type words of "objectslib.bar".
constexpr int32_t kSimpleModelType = 93;
constexpr int32_t kJointedModelType94 = 94;
constexpr int32_t kNoModelType = 95;
constexpr int32_t kJointedModelType96 = 96;
constexpr int32_t kSimpleModelOwnListType = 97;  // with its own display-list attribute list
constexpr int32_t kJointedModelType98 = 98;

constexpr bool isJointedType(int32_t type) {
    return type == kJointedModelType94 || type == kJointedModelType96 || type == kJointedModelType98;
}

// attributeFlags: which optional vertex data a model carries.
constexpr uint32_t kModelHasColours = 2;
constexpr uint32_t kModelHasNormals = 4;
constexpr uint32_t kModelHasTangentFrames = 8;

class Model : public base::HookAllocated {
public:
    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    // destroyModel: frees everything the model allocated, in any state a
    // failed load leaves.
    virtual ~Model() = default;

    // Reads the model from stream, positioned just after the type word;
    // byteCount is the entry's size less the type word, and no read passes
    // it. 0 or a negative code.
    virtual int32_t loadModel(content::PackStream& stream, uint32_t byteCount) = 0;
    // 93 to 98; -1 for a model of no kind.
    virtual int32_t getModelType() const { return -1; }

    int32_t partCount = 0;
    int32_t animationCount = 0;
    uint32_t attributeFlags = 0;
    int32_t vertexFormatIndex = 1;  // 1 until the loader registers its format
};

class ModelInstance : public base::HookAllocated {
public:
    ModelInstance() = default;
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;
    virtual ~ModelInstance() = default;

    // Allocates the per-instance tables after construction; negative on failure.
    virtual int32_t initInstance() = 0;
    virtual void resetPoseCache() = 0;
    virtual void updatePose() = 0;
    virtual void preparePart(int32_t part) = 0;
    // The model's bounding volume under the Q15 modelview lies in the view
    // volume; callers pass 0 as reserved.
    virtual bool isVisible(const math::Mat4Q15& modelView, int32_t reserved) = 0;
    // Mode 0 sets every array; mode 1 only switches the texture-coordinate
    // sets of units 0 and 1 (-1 leaves a unit as it is).
    virtual void bindArrays(int32_t mode, int32_t set0, int32_t set1) = 0;
    virtual void unbindArrays() = 0;
    // Parts first to end - 1.
    virtual void drawParts(int32_t first, int32_t end, int32_t flag) = 0;
    virtual int32_t getPartTextureId(int32_t part) = 0;
    // Flags every texture the model names as wanted in the texture library
    // and takes the library's slots into the instance's table.
    virtual void resolveTextures() = 0;
    virtual void setTextureForAllParts(int32_t unit, TextureSlot* slot) = 0;
    virtual bool hasSortedParts() = 0;
    virtual Model* getModel() = 0;
    virtual void setAnimation(int32_t index) = 0;
    virtual void updateAnimation() = 0;
    virtual int32_t getAnimation() = 0;
    virtual float getAnimationTime() = 0;  // frames
    virtual void setAnimationTime(float time) = 0;
};

// Reads an entry of byteCount bytes from its first byte: "X" gives no model
// (one byte read), else the little-endian type word and the model of that
// type. Null for an empty entry, a type without a model kind, no memory or a
// failed load (the half-built model is deleted).
Model* createModel(content::PackStream& stream, uint32_t byteCount);

// An initialised instance of the model's kind; null for a null model, a kind
// without instances or a failure.
ModelInstance* createModelInstance(Model* model);

}  // namespace scene
