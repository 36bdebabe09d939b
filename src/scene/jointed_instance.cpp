// The instance of a jointed model: its texture slots, its animation clock
// and cross-fade, and the root of its pose.

#include "scene/jointed_instance.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "platform/platform.h"
#include "scene/engine3d.h"
#include "scene/internal/jointed_loading.h"
#include "scene/texture_library.h"

namespace scene {
namespace {

// The game's factors as stored: a hair above 0.03 and 0.002.
constexpr uint32_t kFramesPerMsBits = 0x3CF5C290;
constexpr uint32_t kCrossFadePerMsBits = 0x3B03126F;

// The place in the animation as a Q15 fraction of its length: frame 15 of 30 gives 16384.
math::Q15 phaseOf(float time, int32_t frames) {
    return math::floatToQ15(time / static_cast<float>(frames));
}

// The position goes into elements 3, 7 and 11, the last of each row of four; only the first three
// values of p are used.
void quaternionMatrixWith(math::Mat4Q15& out, const TrackValues& q, const TrackValues& p) {
    math::quaternionToMatrix(out, q[0], q[1], q[2], q[3]);
    out[3] = p[0];
    out[7] = p[1];
    out[11] = p[2];
}

// One slot for all instances. While it is empty, animationTickTime reads the platform's clock
// instead.
std::optional<uint32_t>& tickTimeSlot() {
    static std::optional<uint32_t> tickTime;
    return tickTime;
}

}  // namespace

// About 30 frames a second: 1000 ms advance an animation by 30 frames. The value is built from its
// bits so that it stays exactly the stored float.
float animationFramesPerMs() {
    return std::bit_cast<float>(kFramesPerMsBits);
}

// A cross-fade runs from 0 to 1 in about 500 ms.
float crossFadePerMs() {
    return std::bit_cast<float>(kCrossFadePerMsBits);
}

// While a time is set, every caller gets that same value, so animations stand still until it is
// set anew or cleared.
uint32_t animationTickTime() {
    const std::optional<uint32_t>& set = tickTimeSlot();
    return set.has_value() ? *set : platform::tickCount();
}

void setAnimationTickTime(uint32_t tickTime) {
    tickTimeSlot() = tickTime;
}

void clearAnimationTickTime() {
    tickTimeSlot().reset();
}

// The model is read here to find the animation records and the number of part tables, so it must
// outlive its instances.
JointedModelInstance::~JointedModelInstance() {
    // bounded: no animation record of the shared model keeps pointing at
    // this instance's stored pose once it is gone.
    for (int32_t a = 0; model->animations != nullptr && a < model->animationCount; ++a) {
        ModelAnimation& animation = model->animations[a];
        if (storedPose != nullptr && animation.blendPose == storedPose) {
            animation.blendPose = nullptr;
            animation.blendWeight = math::kQ15One;
            animation.evaluateVector = evaluateTrack;
            animation.evaluateRotation = evaluateTrack;
        }
    }
    for (int32_t i = 0; textureTable != nullptr && i < model->partCount; ++i) {
        base::hookFree(textureTable[i]);
    }
    base::hookFree(textureTable);
    base::hookFree(storedPose);
}

// Returns at the first failed allocation and leaves what it already has in the members, where the
// destructor finds it. A model without parts keeps a null textureTable, which the texture methods
// test for.
int32_t JointedModelInstance::initInstance() {
    if (model->partCount > 0) {
        textureTable = allocRecords<TextureSlot**>(static_cast<uint64_t>(model->partCount));
        if (textureTable == nullptr) {
            return kInstanceNoTables;
        }
    }
    for (int32_t i = 0; i < model->partCount; ++i) {
        // One flat table per part: the slots of sub-mesh s start at s * kUnits, and the unit is
        // added to that.
        const uint64_t slots = static_cast<uint64_t>(model->meshes[i].subMeshCount) * kUnits;
        textureTable[i] = allocRecords<TextureSlot*>(slots);
        // allocRecords also returns null for zero records, so null counts as a failure only when
        // slots were wanted. The pose below follows the same rule.
        if (slots > 0 && textureTable[i] == nullptr) {
            return kInstanceNoMeshTable;
        }
    }
    // The entry after the last track's offset is the total number of values, which is the size of
    // a whole pose.
    const int32_t poseWords = model->valueOffsets != nullptr ? model->valueOffsets[model->trackCount] : 0;
    storedPose = allocRecords<math::Q15>(static_cast<uint64_t>(poseWords));
    if (poseWords > 0 && storedPose == nullptr) {
        return kInstanceNoPose;
    }
    return 0;
}

// The one range check of currentAnimation; null covers both no animation started yet and an index
// past the model's list, and the callers do nothing or return a neutral value on it.
const ModelAnimation* JointedModelInstance::animation() const {
    if (currentAnimation < 0 || currentAnimation >= model->animationCount) {
        return nullptr;
    }
    return &model->animations[currentAnimation];
}

math::Q15 JointedModelInstance::currentPhase() const {
    const ModelAnimation* anim = animation();
    return anim != nullptr ? phaseOf(animationTime, anim->frameCount) : 0;
}

// Although const for the instance, this writes to the model's shared record. From weight 1.0 up
// the plain evaluators are chosen, so a finished fade no longer mixes in the stored pose.
void JointedModelInstance::bindBlendState() const {
    if (animation() == nullptr) {
        return;
    }
    ModelAnimation& shared = model->animations[currentAnimation];
    shared.blendPose = storedPose;
    shared.blendWeight = blendWeight;
    if (blendWeight >= math::kQ15One) {
        shared.evaluateVector = evaluateTrack;
        shared.evaluateRotation = evaluateTrack;
    } else {
        shared.evaluateVector = evaluateTrackBlended;
        shared.evaluateRotation = evaluateRotationBlended;
    }
}

void JointedModelInstance::resetPoseCache() {
    clearPoseFlags(*model);
}

// Computes only the root joint, from the phase of the last updateAnimation. The node's matrix must
// already be on top of the current stack, as it is multiplied into the root here.
void JointedModelInstance::updatePose() {
    const ModelAnimation* anim = animation();
    const Engine3D* engine = engine3D();
    if (anim == nullptr || model->jointCount < 1 || engine == nullptr || engine->currentStack == nullptr ||
        engine->currentStack->stackTop() == nullptr) {
        return;
    }
    // bounded: the animation record is shared by the model's instances, and
    // a scene culls all its nodes before it draws them: whatever evaluates
    // tracks binds its own instance's stored pose and weight first.
    bindBlendState();
    const math::Q15 phase = currentPhase();
    TrackValues q{};
    TrackValues p{};
    // anim is the same record that bindBlendState has just written, so these are the evaluators
    // that fit this instance's weight.
    anim->evaluateRotation(*anim, rotationTrack(0), phase, q.data());
    anim->evaluateVector(*anim, positionTrack(0), phase, p.data());
    Joint& root = model->joints[0];
    quaternionMatrixWith(root.matrix, q, p);
    math::preMulMatrixQ15(root.matrix, *engine->currentStack->stackTop());
    // Marked because the root matrix now holds the stack's top as well as the joint's own pose.
    markJointComputed(*model, 0);
}

void JointedModelInstance::preparePart(int32_t part) {
    const ModelAnimation* anim = animation();
    if (anim == nullptr || part < 0 || part >= model->partCount) {
        return;
    }
    bindBlendState();
    JointedMesh& mesh = model->meshes[part];
    mesh.prepareMesh(mesh, currentPhase(), *anim);
}

void JointedModelInstance::evaluateJoint(int32_t joint) {
    if (const ModelAnimation* anim = animation()) {
        bindBlendState();
        computeJointMatrix(*model, joint, currentPhase(), *anim);
    }
}

// Tests the sphere left by the last updateAnimation. Only its centre is transformed and the radius
// is passed on unscaled, so the test fits a matrix that does not scale.
bool JointedModelInstance::isVisible(const math::Mat4Q15& modelView, int32_t) {
    const Engine3D* engine = engine3D();
    if (engine == nullptr) {
        return false;
    }
    math::Vec3Q15 viewCentre;
    math::transformPointQ15(modelView, viewCentre, boundingCentre);
    return engine->sphereInFrustum(viewCentre, boundingRadius);
}

void JointedModelInstance::bindArrays(int32_t mode, int32_t set0, int32_t set1) {
    bindJointedArrays(*model, mode, set0, set1);
}

void JointedModelInstance::unbindArrays() {
    unbindJointedArrays(*model);
}

void JointedModelInstance::drawParts(int32_t first, int32_t end, int32_t flag) {
    drawJointedParts(*this, first, end, flag);
}

// The first texture of the part's first sub-mesh stands for the whole part; -1 when there is none.
int32_t JointedModelInstance::getPartTextureId(int32_t part) {
    // bounded: a part the model lacks has no texture.
    if (part < 0 || part >= model->partCount) {
        return -1;
    }
    const JointedMesh& mesh = model->meshes[part];
    if (mesh.subMeshCount < 1 || mesh.subMeshes[0].textureCount < 1) {
        return -1;
    }
    return mesh.subMeshes[0].textureIds[0];
}

void JointedModelInstance::resolveTextures() {
    TextureLibrary* library = textureLibrary();
    if (textureTable == nullptr) {
        return;
    }
    for (int32_t i = 0; i < model->partCount; ++i) {
        const JointedMesh& mesh = model->meshes[i];
        for (int32_t s = 0; s < mesh.subMeshCount; ++s) {
            const SubMesh& sub = mesh.subMeshes[s];
            resolveTextureSlots(library, {sub.textureIds.data(), sub.textureCount}, &textureTable[i][s * kUnits],
                                kUnits);
        }
    }
}

// Replaces one unit in every sub-mesh and leaves the other units alone. The tables keep only the
// pointer and the destructor does not free the slot, so its owner must keep it alive while it is
// in use.
void JointedModelInstance::setTextureForAllParts(int32_t unit, TextureSlot* slot) {
    if (textureTable == nullptr || unit < 0 || unit >= kUnits) {
        return;
    }
    for (int32_t i = 0; i < model->partCount; ++i) {
        for (int32_t s = 0; s < model->meshes[i].subMeshCount; ++s) {
            textureTable[i][s * kUnits + unit] = slot;
        }
    }
}

void JointedModelInstance::updateAnimation() {
    const ModelAnimation* anim = animation();
    if (anim == nullptr) {
        return;
    }
    const uint32_t now = animationTickTime();
    // The difference is unsigned, so it stays right when the millisecond counter wraps: a start of
    // 0xFFFFFFF0 and a now of 0x10 give 32 ms.
    float time = static_cast<float>(now - animationStart) * animationFramesPerMs();
    // 250 ms into a fade the weight is about 16384. A late update may overshoot 1.0, which still
    // selects the plain evaluators, and the next update sets it to exactly 1.0.
    const float w = blendWeight < math::kQ15One ? static_cast<float>(now - blendStart) * crossFadePerMs() : 1.0f;
    blendWeight = math::floatToQ15(w);
    bindBlendState();
    const int32_t frames = anim->frameCount;
    // Takes off whole loops: about 75 frames into an animation of 30 makes 2 loops and leaves 15.
    // animationStart does not move, so the loops are counted afresh on each update.
    if (time >= static_cast<float>(frames)) {
        const int32_t loops = math::truncateToInt32(time / static_cast<float>(frames));
        time -= static_cast<float>(math::wrapMul(frames, loops));
    }
    animationTime = time;
    const math::Q15 phase = phaseOf(time, frames);
    // The bounding sphere follows the animation when it has the tracks.
    if (model->trackBase < anim->trackCount) {
        TrackValues centre{};
        anim->evaluateVector(*anim, model->trackBase, phase, centre.data());
        boundingCentre = {centre[0], centre[1], centre[2]};
        // bounded: without its own track the radius stays as it is.
        if (model->trackBase + 1 < anim->trackCount) {
            TrackValues radius{math::floatToQ15(boundingRadius)};
            anim->evaluateVector(*anim, model->trackBase + 1, phase, radius.data());
            boundingRadius = static_cast<float>(radius[0]) * (1.0f / 32768.0f);
        }
    }
}

// Samples each track into its own range of out: with offsets 0, 3, 7 track 0 fills values 0 to 2
// and track 1 fills 3 to 6. Among the joints' tracks the odd ones are rotations; those after them
// are plain vectors. Each track is evaluated into a local buffer first, because out may be the
// stored pose that a running fade still reads.
void JointedModelInstance::capturePose(math::Q15 phase, const ModelAnimation& from, math::Q15* out) const {
    for (int32_t t = 0; t < from.trackCount && t < model->trackCount; ++t) {
        TrackValues values{};
        const bool rotation = t < 2 * model->jointCount && (t & 1) != 0;
        (rotation ? from.evaluateRotation : from.evaluateVector)(from, t, phase, values.data());
        const int32_t at = model->valueOffsets[t];
        for (int32_t k = 0; k < model->valueOffsets[t + 1] - at; ++k) {
            out[at + k] = values[k];
        }
    }
}

void JointedModelInstance::setAnimation(int32_t index) {
    // bounded: an animation the model lacks is not started.
    if (index < 0 || index >= model->animationCount) {
        return;
    }
    const uint32_t now = animationTickTime();
    // The first animation has no earlier pose to fade from, so it starts at once and leaves the
    // weight alone.
    if (currentAnimation < 0) {
        animationStart = now;
        animationTime = 0.0f;
        currentAnimation = index;
        return;
    }
    // Brings the old animation, its weight and its evaluators up to now. The captured pose is then
    // the one reached at this moment, even halfway through an earlier fade, and the new fade
    // starts without a jump.
    updateAnimation();
    const ModelAnimation& from = model->animations[currentAnimation];
    if (storedPose != nullptr) {
        capturePose(phaseOf(animationTime, from.frameCount), from, storedPose);
    }
    blendWeight = 0;
    blendStart = now;
    animationTime = 0.0f;
    animationStart = now;
    // Changed only after the capture, since updateAnimation works on the current animation. Asking
    // for the one already playing restarts it with a fade.
    currentAnimation = index;
}

// The joint's matrix relative to its parent, evaluated straight into out; the model's joint
// matrices and their marks stay untouched.
bool JointedModelInstance::getJointLocalMatrix(int32_t joint, math::Mat4Q15& out) const {
    const ModelAnimation* anim = animation();
    // bounded: a joint whose tracks the animation lacks leaves out as it is.
    if (anim == nullptr || joint < 0 || rotationTrack(joint) >= anim->trackCount) {
        return false;
    }
    bindBlendState();
    const math::Q15 phase = currentPhase();
    TrackValues q{};
    TrackValues p{};
    anim->evaluateRotation(*anim, rotationTrack(joint), phase, q.data());
    anim->evaluateVector(*anim, positionTrack(joint), phase, p.data());
    quaternionMatrixWith(out, q, p);
    return true;
}

// An anchor's place is fixed in the model, so no animation is needed. An unknown anchor returns
// false and leaves out as it was.
bool JointedModelInstance::getModelNodeMatrix(int32_t anchor, math::Mat4Q15& out) const {
    if (anchor < 0 || anchor >= model->anchorCount) {
        return false;
    }
    const ModelAnchor& a = model->anchors[anchor];
    math::quaternionToMatrix(out, math::floatToQ15(a.rotation[0]), math::floatToQ15(a.rotation[1]),
                             math::floatToQ15(a.rotation[2]), math::floatToQ15(a.rotation[3]));
    out[3] = math::floatToQ15(a.position[0]);
    out[7] = math::floatToQ15(a.position[1]);
    out[11] = math::floatToQ15(a.position[2]);
    return true;
}

}  // namespace scene
