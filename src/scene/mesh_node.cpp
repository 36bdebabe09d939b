/*
 * Gives a placed object its model instance, decides per frame whether it is in view, and draws it.
 * Setting a model goes through the object library, loading the object on first use, and then
 * builds an instance the node owns. Culling tests distance first and the view volume second, and
 * leaves the modelview and depth in the node. Drawing reads that stored modelview, so culling has
 * to come first in the frame. The animation and texture calls pass through to the instance and do
 * nothing, or answer 0, without one.
 */
#include "scene/mesh_node.h"

#include "scene/engine3d.h"
#include "scene/model.h"
#include "scene/object_library.h"
#include "scene/view_transform.h"

namespace scene {
namespace {

// Large backdrops: culled by distance on x only, and further away.
bool isBackdrop(uint32_t id) {
    return id == 4413 || id == 5054 || id == 5086;
}
// Never culled by the view volume.
constexpr uint32_t kAlwaysInViewId = 4413;

// Both bounds are inclusive: a distance of exactly the limit is still kept.
bool beyond(int64_t d, int64_t limit) {
    return d > limit || d < -limit;
}

}  // namespace

// The masks keep the two fields from overlapping: id 4413 with variant 2 gives 4413 + 131072 =
// 135485, and objectId() returns 4413 again.
SceneNode::SceneNode(uint32_t objectId, uint32_t variant)
    : objectKey((objectId & 0xFFFF) | ((variant & 0xFFF) << 16)) {}

MeshNode::~MeshNode() {
    delete instance;
}

int32_t MeshNode::setNodeModel(uint32_t objectId) {
    // The old instance goes before anything can fail, and the pointer is cleared so that the
    // destructor does not delete it a second time after an early return.
    delete instance;
    instance = nullptr;
    ObjectLibrary* library = objectLibrary();
    if (library == nullptr) {
        return kNodeNoModel;
    }
    // Masked as in the constructor. The node's own objectKey is not updated here, and culling goes
    // on using that key.
    const int32_t id = static_cast<int32_t>(objectId & 0xFFFF);
    Model* model = library->findObject(id);
    if (model == nullptr) {
        const int32_t index = library->findObjectIndex(id);
        if (index < 0 || library->loadObject(index) != kObjectOk) {
            return kNodeNoModel;
        }
        // loadObject answers only with a code, so the model is fetched by a second look-up.
        model = library->findObject(id);
    }
    instance = createModelInstance(model);
    if (instance == nullptr) {
        return kNodeNoInstance;
    }
    instance->setAnimation(0);
    instance->resolveTextures();
    sortedParts = instance->hasSortedParts() ? 1 : 0;
    return 0;
}

void MeshNode::drawNode(int32_t) {
    drawMeshNode(*this);
}

void MeshNode::setNodeAnimation(int32_t index) {
    if (instance != nullptr) {
        instance->setAnimation(index);
    }
}

int32_t MeshNode::getNodeAnimationCount() {
    return instance != nullptr ? instance->getModel()->animationCount : 0;
}

int32_t MeshNode::getNodeAnimation() {
    return instance != nullptr ? instance->getAnimation() : 0;
}

void MeshNode::setNodeAnimationTime(float time) {
    if (instance != nullptr) {
        instance->setAnimationTime(time);
    }
}

float MeshNode::getNodeAnimationTime() {
    return instance != nullptr ? instance->getAnimationTime() : 0.0f;
}

void MeshNode::setNodeTexture(int32_t unit, TextureSlot* slot) {
    if (instance != nullptr) {
        instance->setTextureForAllParts(unit, slot);
    }
}

void setNodeTranslation(SceneNode& node, float x, float y, float z) {
    node.world[3] = math::floatToQ15(x);
    node.world[7] = math::floatToQ15(y);
    node.world[11] = math::floatToQ15(z);
}

void setNodeRotation(SceneNode& node, float x, float y, float z, float w) {
    // Writes the whole world matrix, so a translation set earlier is lost.
    math::quaternionToMatrix(node.world, math::floatToQ15(x), math::floatToQ15(y), math::floatToQ15(z),
                             math::floatToQ15(w));
}

int32_t cullMeshNode(MeshNode& node) {
    // Cleared first, so that each early return leaves the node invisible. modelView and viewDepth
    // may then be stale.
    node.visible = 0;
    const Engine3D* engine = engine3D();
    // bounded: a node without an instance (its model failed) is never drawn.
    if (node.hidden != 0 || node.instance == nullptr || engine == nullptr || engine->viewTransform == nullptr) {
        return 0;
    }
    math::Vec3Q15 eye;
    cameraPositionQ15(*engine->viewTransform, eye);
    // The differences are taken in 64 bits, so that points far apart do
    // not wrap into near ones.
    const int64_t dx = static_cast<int64_t>(eye[0]) - node.world[3];
    const int64_t dy = static_cast<int64_t>(eye[1]) - node.world[7];
    const uint32_t id = node.objectId();
    // Height is not tested. With the eye at x = 0, an object 25000 units away on x is dropped at
    // the 20000 limit, while a backdrop there stays, its limit being 35000.
    if (isBackdrop(id) ? beyond(dx, kBackdropCullLimit) : beyond(dx, kCullLimit) || beyond(dy, kCullLimit)) {
        return 0;
    }
    // The product is built in the node's own copy, in the order view x world; the engine's view
    // matrix stays untouched for the next node.
    node.modelView = engine->viewTransform->viewMatrix;
    math::mulMatrixQ15InPlace(node.modelView, node.world);
    // Comes after the distance test, so distant nodes skip this work, and before the view-volume
    // test, which then sees the instance's updated state.
    node.instance->updateAnimation();
    if (id != kAlwaysInViewId && !node.instance->isVisible(node.modelView, 0)) {
        return 0;
    }
    // The translation column of view x world is the node's origin seen from the eye, so its length
    // is the distance.
    node.viewDepth = math::vec3Length({node.modelView[3], node.modelView[7], node.modelView[11]});
    node.visible = 1;
    return 1;
}

void drawMeshNode(MeshNode& node) {
    Engine3D* engine = engine3D();
    if (node.instance == nullptr || engine == nullptr || engine->currentStack == nullptr) {
        return;
    }
    MatrixStack& stack = *engine->currentStack;
    // Pushed for this draw only; the pop at the end gives the next node the stack as it was.
    stack.pushStackMatrix(node.modelView);
    stack.applyStackTop();
    ModelInstance& instance = *node.instance;
    instance.resetPoseCache();
    instance.updatePose();
    instance.bindArrays(0, 0, 1);
    // The end is exclusive, so this covers the parts 0 to partCount - 1.
    instance.drawParts(0, instance.getModel()->partCount, 0);
    instance.unbindArrays();
    stack.popStackMatrix();
}

}  // namespace scene
