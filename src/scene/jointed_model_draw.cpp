// Posing and drawing a jointed model for one node: joints evaluated on
// demand from the animation's tracks, bones and blend groups turned into
// skinning matrices, each batch drawn with one blend group's matrix.

#include <algorithm>

#include "render/gl_enums.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/jointed_instance.h"
#include "scene/jointed_model.h"
#include "scene/texture_library.h"

namespace scene {
namespace {

constexpr uint32_t kAlphaFormatBits = 6;
constexpr int32_t kCullOff = 0;
constexpr int32_t kCullBack = 2;

bool bitSet(const uint32_t* bits, int32_t i) {
    return ((bits[i >> 5] >> (i & 31)) & 1u) != 0;
}
void setBit(uint32_t* bits, int32_t i) {
    bits[i >> 5] |= 1u << (i & 31);
}
void clearBits(uint32_t* bits, int32_t count) {
    for (int32_t w = 0; bits != nullptr && w < (count + 31) / 32; ++w) {
        bits[w] = 0;
    }
}

// Textures with alpha bits that the model drawing still draws.
bool drawnDespiteAlpha(int32_t id) {
    return id == 20015 || id == 30922 || id == 3507 || id == 30950;
}

void computeBone(JointedMesh& mesh, int32_t b, math::Q15 phase, const ModelAnimation& animation) {
    if (bitSet(mesh.boneBits, b)) {
        return;
    }
    Bone& bone = mesh.bones[b];
    JointedModel& model = *mesh.model;
    computeJointMatrix(model, bone.joint, phase, animation);
    math::mulMatrixQ15(bone.skinned, model.joints[bone.joint].matrix, bone.offset);
    setBit(mesh.boneBits, b);
}

void computeBlendGroup(JointedMesh& mesh, int32_t g, math::Q15 phase, const ModelAnimation& animation) {
    if (bitSet(mesh.groupBits, g)) {
        return;
    }
    BlendGroup& group = mesh.blendGroups[g];
    if (group.influenceCount == 0) {
        // bounded: a group without influences has no matrix to take.
        group.matrix = {};
    } else {
        computeBone(mesh, group.bones[0], phase, animation);
        const math::Mat4Q15& first = mesh.bones[group.bones[0]].skinned;
        if (group.influenceCount == 1) {
            group.matrix = first;
        } else {
            math::scaleMatrixQ15(group.matrix, first, group.weights[0]);
        }
        for (int32_t k = 1; k < group.influenceCount; ++k) {
            computeBone(mesh, group.bones[k], phase, animation);
            math::addScaledMatrixQ15(group.matrix, mesh.bones[group.bones[k]].skinned, group.weights[k]);
        }
    }
    setBit(mesh.groupBits, g);
}

void computeNothing(JointedMesh&, int32_t, math::Q15, const ModelAnimation&) {}

// The group takes its joint's matrix; the bone's offset is not applied.
void prepareRigidMesh(JointedMesh& mesh, math::Q15 phase, const ModelAnimation& animation) {
    JointedModel& model = *mesh.model;
    const int32_t joint = mesh.bones[0].joint;
    computeJointMatrix(model, joint, phase, animation);
    mesh.blendGroups[0].matrix = model.joints[joint].matrix;
}

// Every group a batch lists is computed, though only the first draws.
void prepareSkinnedMesh(JointedMesh& mesh, math::Q15 phase, const ModelAnimation& animation) {
    for (int32_t s = 0; s < mesh.subMeshCount; ++s) {
        const SubMesh& sub = mesh.subMeshes[s];
        for (int32_t b = 0; b < sub.batchCount; ++b) {
            const MeshBatch& batch = sub.batches[b];
            for (int32_t g = 0; g < batch.blendGroupCount; ++g) {
                computeBlendGroup(mesh, batch.blendGroups[g], phase, animation);
            }
        }
    }
}

// The batch's first listed group becomes the renderer's matrix, then one
// indexed-triangle call over its range of the shared index buffer.
void drawMeshBatch(const SubMesh& sub, const MeshBatch& batch, render::RenderContext& c) {
    const JointedMesh& mesh = *sub.mesh;
    if (batch.blendGroupCount >= 1) {
        math::Mat4Q15 gl;
        math::transposeMatrixQ15(mesh.blendGroups[batch.blendGroups[0]].matrix, gl);
        render::loadMatrix(c, gl.data());
    }
    if (batch.indexEnd > batch.indexStart) {
        render::drawIndexedTriangles(c, batch.indexEnd - batch.indexStart, mesh.model->indices + batch.indexStart);
    }
}

}  // namespace

void setSkinningMode(JointedMesh& mesh) {
    mesh.skinned = !(mesh.boneCount == 1 && mesh.blendGroupCount == 1);
    if (mesh.skinned) {
        mesh.prepareMesh = prepareSkinnedMesh;
        mesh.computeGroup = computeBlendGroup;
        mesh.computeBoneItem = computeBone;
    } else {
        mesh.prepareMesh = prepareRigidMesh;
        mesh.computeGroup = computeNothing;
        mesh.computeBoneItem = computeNothing;
    }
}

void computeJointMatrix(JointedModel& model, int32_t j, math::Q15 phase, const ModelAnimation& animation) {
    // kept: joint 0 is never computed here; updatePose sets it before any
    // other joint is needed.
    if (j <= 0 || j >= model.jointCount || jointComputed(model, j)) {
        return;
    }
    Joint& joint = model.joints[j];
    // The loader refused parents outside the joints and parents that run
    // in a circle, so this recursion ends at the root.
    computeJointMatrix(model, joint.rotationParent, phase, animation);
    computeJointMatrix(model, joint.positionParent, phase, animation);
    TrackValues q{};
    animation.evaluateRotation(animation, rotationTrack(j), phase, q.data());
    math::Mat4Q15 rotation;
    math::quaternionToMatrix(rotation, q[0], q[1], q[2], q[3]);
    // The rotation has no translation, so the parent's survives here.
    math::mulMatrixQ15(joint.matrix, model.joints[joint.rotationParent].matrix, rotation);
    TrackValues p{};
    animation.evaluateVector(animation, positionTrack(j), phase, p.data());
    math::Vec3Q15 at;
    math::transformPointQ15(model.joints[joint.positionParent].matrix, at, {p[0], p[1], p[2]});
    joint.matrix[3] = at[0];
    joint.matrix[7] = at[1];
    joint.matrix[11] = at[2];
    markJointComputed(model, j);
}

bool jointComputed(const JointedModel& model, int32_t j) {
    return j >= 0 && j < model.jointCount && bitSet(model.jointBits.data(), j);
}

void markJointComputed(JointedModel& model, int32_t j) {
    if (j >= 0 && j < model.jointCount) {
        setBit(model.jointBits.data(), j);
    }
}

void clearPoseFlags(JointedModel& model) {
    model.jointBits.fill(0);
    for (int32_t i = 0; i < model.partCount; ++i) {
        JointedMesh& mesh = model.meshes[i];
        clearBits(mesh.boneBits, mesh.boneCount);
        clearBits(mesh.groupBits, mesh.blendGroupCount);
    }
}

void bindJointedArrays(JointedModel& model, int32_t mode, int32_t set0, int32_t set1) {
    render::RenderContext* c = render::renderContext();
    if (c == nullptr) {
        return;
    }
    if (mode == 0) {
        // One preamble for the whole draw: every batch until the next one
        // indexes the same stretch of the vertex cache, so a vertex shared by
        // batches is transformed once, by the first batch's matrix.
        render::drawCallPreamble(*c, model.vertexPositions, 0, nullptr, 0);
        for (int32_t k = 0; k < std::min<int32_t>(model.texSetCount, 2); ++k) {
            c->activeTexture = render::kGlTexture0 + static_cast<uint32_t>(k);
            if (k == 0) {
                c->texCoordPointer = model.vertexTexSets[0];
            }
        }
        model.selectedSet = {model.texSetCount >= 1 ? 0 : -1, model.texSetCount >= 2 ? 1 : -1};
        // The animated elements' copies, as Q15 values like the rest of the buffer.
        for (int32_t i = 0; i < model.elementCopyCount; ++i) {
            const ElementCopy& copy = model.elementCopies[i];
            if (copy.textureSet) {
                floatsToQ15Array(model.vertexTexSets[0] + 2 * copy.vertex, model.texSets[0] + 2 * copy.source, 2);
            } else {
                floatsToQ15Array(model.vertexPositions + 3 * copy.vertex, model.positions + 3 * copy.source, 3);
            }
        }
        return;
    }
    // bounded: a set the model does not have is not selected.
    if (model.texSetCount >= 1 && set0 != -1 && set0 != model.selectedSet[0] && set0 >= 0 && set0 < model.texSetCount) {
        c->activeTexture = render::kGlTexture0;
        c->texCoordPointer = model.vertexTexSets[set0];
        model.selectedSet[0] = set0;
    }
    if (model.texSetCount >= 2 && set1 != -1 && set1 != model.selectedSet[1] && set1 >= 0 && set1 < model.texSetCount) {
        c->activeTexture = render::kGlTexture0 + 1;
        model.selectedSet[1] = set1;
    }
}

void unbindJointedArrays(JointedModel& model) {
    render::RenderContext* c = render::renderContext();
    if (c != nullptr && model.texSetCount >= 1) {
        c->activeTexture = render::kGlTexture0;
    }
    model.selectedSet = {-1, -1};
}

void drawSubMesh(const SubMesh& sub, TextureSlot* const* slots, int32_t) {
    Engine3D* engine = engine3D();
    render::RenderContext* c = render::renderContext();
    if (engine == nullptr || c == nullptr) {
        return;
    }
    if (sub.textureCount >= 1) {
        TextureSlot* slot = slots != nullptr ? slots[0] : nullptr;
        if (engine->textureOverride != 0) {
            TextureLibrary* library = textureLibrary();
            slot = library != nullptr ? library->findTexture(static_cast<int32_t>(engine->textureOverride)) : nullptr;
        }
        // bounded: a slot the library never filled, or an id it does not
        // know, draws nothing rather than an asset that is not there.
        if (slot == nullptr || *slot == nullptr) {
            return;
        }
        const TextureAsset& asset = **slot;
        if ((asset.rawFormat & kAlphaFormatBits) != 0 && !drawnDespiteAlpha(asset.id)) {
            return;
        }
        engine->bindModelTexture(0, asset);
    } else {
        c->texture2DEnabled = 0;
    }
    c->activeTexture = render::kGlTexture0;
    bindJointedArrays(*sub.mesh->model, 1, 0, -1);
    // kept: a sub-mesh without a material (types 94 and 96) is culled as
    // any face code but the two-sided one is.
    const int32_t cull = sub.material != nullptr && sub.material->faceCode == kBothFacesCode ? kCullOff : kCullBack;
    if (engine->cullStateCache != cull) {
        c->cullEnabled = cull == kCullBack ? 1 : 0;
        engine->cullStateCache = cull;
    }
    for (int32_t b = 0; b < sub.batchCount; ++b) {
        drawMeshBatch(sub, sub.batches[b], *c);
    }
}

void drawJointedParts(JointedModelInstance& instance, int32_t first, int32_t end, int32_t flag) {
    JointedModel& model = *instance.model;
    if (instance.animation() == nullptr) {
        return;
    }
    if (flag != 0) {
        for (int32_t j = first + 1; j <= end; ++j) {
            instance.evaluateJoint(j);
            markJointComputed(model, j);
        }
    }
    // bounded: parts the model lacks are not drawn.
    for (int32_t i = std::max(first, 0); i < std::min(end, model.partCount); ++i) {
        instance.preparePart(i);
        const JointedMesh& mesh = model.meshes[i];
        TextureSlot** table = instance.textureTable != nullptr ? instance.textureTable[i] : nullptr;
        for (const SubMesh* sub = mesh.drawList; sub != nullptr; sub = sub->next) {
            drawSubMesh(*sub, table != nullptr ? table + JointedModelInstance::kUnits * sub->indexInMesh : nullptr, 0);
        }
    }
}

}  // namespace scene
