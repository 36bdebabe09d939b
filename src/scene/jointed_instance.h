#pragma once
// The per-node state of a jointed model: its texture slots and, above all,
// its animation, measured in frames of the tick time (30 a second), looped,
// and cross-faded for half a second from the pose on screen whenever a new
// animation starts.

#include <cstdint>

#include "scene/jointed_model.h"
#include "scene/model.h"

namespace scene {

// initInstance's answers.
constexpr int32_t kInstanceNoTables = -1;
constexpr int32_t kInstanceNoMeshTable = -2;
constexpr int32_t kInstanceNoPose = -5;

// Frames of animation per millisecond of tick time (30 a second), and the
// cross-fade's weight per millisecond (over 500 ms), as the game's floats.
float animationFramesPerMs();
float crossFadePerMs();

class JointedModelInstance final : public ModelInstance {
public:
    // Start 0, time 0, no animation, the cross-fade over.
    explicit JointedModelInstance(JointedModel* model) : model(model) {}
    // Frees the stored pose and the texture tables; the model stays.
    ~JointedModelInstance() override;

    int32_t initInstance() override;
    void resetPoseCache() override;
    // Joint 0: the root track's transform under the stack top.
    void updatePose() override;
    void preparePart(int32_t part) override;
    bool isVisible(const math::Mat4Q15& modelView, int32_t reserved) override;
    void bindArrays(int32_t mode, int32_t set0, int32_t set1) override;
    void unbindArrays() override;
    // drawJointedParts: meshes first to end - 1; with flag, joints first + 1
    // to end are evaluated up front.
    void drawParts(int32_t first, int32_t end, int32_t flag) override;
    // The first texture id of the part's first sub-mesh; -1 when it has none.
    int32_t getPartTextureId(int32_t part) override;
    void resolveTextures() override;
    void setTextureForAllParts(int32_t unit, TextureSlot* slot) override;
    bool hasSortedParts() override { return false; }
    Model* getModel() override { return model; }
    void setAnimation(int32_t index) override;
    void updateAnimation() override;
    int32_t getAnimation() override { return currentAnimation; }
    float getAnimationTime() override { return animationTime; }
    // Until the next updateAnimation, which takes the time from the tick time again.
    void setAnimationTime(float time) override { animationTime = time; }

    // The current animation; null before the first setAnimation.
    const ModelAnimation* animation() const;
    // floatToQ15(time / frame count) of the current animation; 0 without one.
    math::Q15 currentPhase() const;
    // computeJointMatrix with the instance's phase and animation.
    void evaluateJoint(int32_t joint);
    // The joint's own transform at the instance's phase: the rotation
    // track's quaternion with the position track's value. False (out
    // untouched) for a joint without tracks.
    bool getJointLocalMatrix(int32_t joint, math::Mat4Q15& out) const;
    // The anchor's transform in model space; not posed. False (out
    // untouched) for an anchor the model lacks.
    bool getModelNodeMatrix(int32_t anchor, math::Mat4Q15& out) const;
    // Pose buffer words of every track, in track order.
    void capturePose(math::Q15 phase, const ModelAnimation& from, math::Q15* out) const;

    static constexpr int32_t kUnits = 4;  // texture slots per sub-mesh; unit 0 is drawn

    JointedModel* model;
    uint32_t animationStart = 0;  // tick time, ms
    float animationTime = 0.0f;   // frames: 0 up to the frame count once updated
    int32_t currentAnimation = -1;
    TextureSlot*** textureTable = nullptr;  // per mesh: sub-mesh s, unit u at s x kUnits + u
    math::Q15* storedPose = nullptr;        // the pose captured by the last setAnimation
    uint32_t blendStart = 0;                // tick time, ms
    math::Q15 blendWeight = math::kQ15One;  // kQ15One and above: the cross-fade is over
    math::Vec3Q15 boundingCentre{};         // node space
    float boundingRadius = 0.0f;            // model units

private:
    // Hands this instance's stored pose and weight to the shared animation
    // record and picks its callbacks.
    void bindBlendState() const;
};

// The tick time the animations run on: what the running game last set (the
// tick count at the start of its tick), else the platform's clock.
uint32_t animationTickTime();
void setAnimationTickTime(uint32_t tickTime);
// Back to the platform's clock.
void clearAnimationTickTime();

// The body of drawParts: with flag, joints first + 1 to end are evaluated
// up front; then each mesh first to end - 1 is prepared and its sub-meshes
// drawn in draw-list order.
void drawJointedParts(JointedModelInstance& instance, int32_t first, int32_t end, int32_t flag);
// Draws one sub-mesh with the given four texture slots (Algorithms of
// drawing); reserved is 0.
void drawSubMesh(const SubMesh& subMesh, TextureSlot* const* slots, int32_t reserved);

}  // namespace scene
