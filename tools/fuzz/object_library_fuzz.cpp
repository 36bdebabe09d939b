// The decompressed data of "objectslib.bar" over the rest of the demo data
// set, whose textures the models name: its index read as the boot reads it,
// then every entry through the model factory (simple models 93 and 97,
// jointed models 94, 96 and 98 with their animations). A refused entry
// leaves no model, and a node or car asking for it gets nothing to draw;
// what loads must hold together, its index buffers naming only its
// vertices. Every model is placed as a node and drawn; jointed ones are
// posed and their animations stepped and cross-faded over two frames,
// shared between two nodes of which one goes first; the car ids are built
// and drawn as cars.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_app.h"
#include "fuzz/fuzz_support.h"
#include "render/internal/stages.h"
#include "render/render_context.h"
#include "scene/car_model.h"
#include "scene/engine3d.h"
#include "scene/jointed_instance.h"
#include "scene/jointed_model.h"
#include "scene/mesh_node.h"
#include "scene/model.h"
#include "scene/object_library.h"
#include "scene/simple_model.h"
#include "scene/texture_library.h"
#include "scene/view_transform.h"

namespace {

using scene::JointedModel;
using scene::MeshNode;
using scene::Model;
using scene::ObjectLibrary;
using scene::SimpleModel;

constexpr const char* kArchive = "objectslib.bar";
// bounded: a large index is visited this far, and two frames are drawn
// (enough for a cross-fade), so that a run stays short.
constexpr int32_t kMaxObjects = 40;
constexpr int32_t kFrames = 2;
constexpr uint32_t kFrameMs = 170;  // tick time between frames: a third of the cross-fade
constexpr uint32_t kFlareObjects[] = {200, 201};

// Every index of the simple model's batches names one of its vertices, and
// the batches' runs follow each other through the index list.
void checkSimple(const SimpleModel& m) {
    FUZZ_CHECK(m.texSetCount <= 8 && m.batchCount >= 0);
    FUZZ_CHECK(m.uniqueVertexCount == 0 || m.vertexData != nullptr);
    uint32_t at = 0;
    for (int32_t b = 0; b < m.batchCount; ++b) {
        const scene::SimpleBatch& batch = m.batches[b];
        FUZZ_CHECK(batch.runCount >= 0 && batch.runStarts != nullptr && batch.runStarts[0] == at);
        for (int32_t k = 0; k < batch.runCount; ++k) {
            FUZZ_CHECK(batch.runStarts[k] <= batch.runStarts[k + 1]);
        }
        at = batch.runStarts[batch.runCount];
    }
    FUZZ_CHECK(at == 0 || m.indices != nullptr);
    for (uint32_t k = 0; k < at; ++k) {
        FUZZ_CHECK(m.indices[k] < m.uniqueVertexCount);
    }
}

// Every index names a vertex, every batch's range lies in the index list,
// every table index lies in its table, and the animations share the first
// one's tracks.
void checkJointed(const JointedModel& m) {
    FUZZ_CHECK(m.partCount >= 0 && m.jointCount >= 0 && m.jointCount <= scene::kMaxJoints);
    for (int32_t k = 0; k < m.indexCount; ++k) {
        FUZZ_CHECK(m.indices[k] < m.vertexCount);
    }
    for (int32_t i = 0; i < m.partCount; ++i) {
        const scene::JointedMesh& mesh = m.meshes[i];
        FUZZ_CHECK(mesh.model == &m && mesh.prepareMesh != nullptr);
        for (int32_t b = 0; b < mesh.boneCount; ++b) {
            FUZZ_CHECK(mesh.bones[b].joint >= 0 && mesh.bones[b].joint < m.jointCount);
        }
        for (int32_t g = 0; g < mesh.blendGroupCount; ++g) {
            const scene::BlendGroup& group = mesh.blendGroups[g];
            for (int32_t k = 0; k < group.influenceCount; ++k) {
                FUZZ_CHECK(group.bones[k] >= 0 && group.bones[k] < mesh.boneCount);
            }
        }
        int32_t listed = 0;
        for (const scene::SubMesh* sub = mesh.drawList; sub != nullptr; sub = sub->next, ++listed) {
            FUZZ_CHECK(sub->mesh == &mesh && sub->indexInMesh >= 0 && sub->indexInMesh < mesh.subMeshCount);
            FUZZ_CHECK(sub->textureCount <= scene::kSubMeshTextureIds);
            for (int32_t b = 0; b < sub->batchCount; ++b) {
                const scene::MeshBatch& batch = sub->batches[b];
                FUZZ_CHECK(batch.indexStart <= batch.indexEnd && batch.indexEnd <= static_cast<uint32_t>(m.indexCount));
                for (int32_t g = 0; g < batch.blendGroupCount; ++g) {
                    FUZZ_CHECK(batch.blendGroups[g] >= 0 && batch.blendGroups[g] < mesh.blendGroupCount);
                }
            }
        }
        FUZZ_CHECK(listed == mesh.subMeshCount);
    }
    FUZZ_CHECK(m.animationCount >= 1 && m.trackCount >= 2 * m.jointCount && m.valueOffsets != nullptr);
    for (int32_t a = 0; a < m.animationCount; ++a) {
        const scene::ModelAnimation& animation = m.animations[a];
        FUZZ_CHECK(animation.frameCount >= 1 && animation.trackCount == m.trackCount);
        FUZZ_CHECK(animation.valueOffsets == m.valueOffsets);
        for (int32_t t = 0; t < animation.trackCount; ++t) {
            const scene::ConstantTrack* track = animation.tracks[t];
            FUZZ_CHECK(track != nullptr && track->valueCount <= scene::kMaxTrackValues);
            FUZZ_CHECK(track->valueCount == m.valueOffsets[t + 1] - m.valueOffsets[t]);
            FUZZ_CHECK(track->values >= animation.values &&
                       track->values + track->valueCount <= animation.values + animation.valueCount);
        }
    }
    for (int32_t c = 0; c < m.elementCopyCount; ++c) {
        const scene::ElementCopy& copy = m.elementCopies[c];
        FUZZ_CHECK(copy.vertex >= 0 && copy.vertex < m.vertexCount && copy.source >= 0);
        FUZZ_CHECK(copy.source < (copy.textureSet ? m.texSetSizes[0] : m.positionCount));
    }
}

void checkModel(const Model& model) {
    const int32_t type = model.getModelType();
    if (type == scene::kSimpleModelType || type == scene::kSimpleModelOwnListType) {
        checkSimple(static_cast<const SimpleModel&>(model));
    } else {
        FUZZ_CHECK(scene::isJointedType(type));
        checkJointed(static_cast<const JointedModel&>(model));
    }
}

// The camera at (0, 0, 60) looking along +x with z up.
void placeCamera() {
    scene::ViewTransform& view = *scene::engine3D()->viewTransform;
    view.cameraZ.value = 60.0f;
    math::Vec3Q15 up = {0, 0, math::kQ15One};
    scene::lookAtTarget(view, {math::floatToQ15(1000.0f), 0, math::floatToQ15(60.0f)}, up);
    scene::updateViewMatrix(view);
}

// One texture pass over the demo textures, as far as the last one wanted.
void loadWantedTextures() {
    scene::TextureLibrary& textures = *scene::textureLibrary();
    int32_t last = -1;
    for (int32_t i = 0; i < textures.count; ++i) {
        last = (textures.flags[i] & scene::kTextureWanted) != 0 ? i : last;
    }
    if (last < 0 || textures.openTextureStream() != scene::kTextureOk) {
        return;
    }
    for (int32_t i = 0; i <= last; ++i) {
        FUZZ_CHECK(textures.loadTextureEntry(i) == scene::kTextureOk);
    }
    textures.closeTextureStream();
}

// A joint's own transform and an anchor's exist exactly for what the model has.
void checkJointAccess(scene::JointedModelInstance& instance) {
    const JointedModel& m = *instance.model;
    math::Mat4Q15 out{};
    for (int32_t j = -1; j <= m.jointCount; ++j) {
        const bool has = j >= 0 && scene::rotationTrack(j) < instance.animation()->trackCount;
        FUZZ_CHECK(instance.getJointLocalMatrix(j, out) == has);
    }
    FUZZ_CHECK(!instance.getModelNodeMatrix(-1, out) && !instance.getModelNodeMatrix(m.anchorCount, out));
    for (int32_t a = 0; a < m.anchorCount; ++a) {
        FUZZ_CHECK(instance.getModelNodeMatrix(a, out));
    }
}

// The node drawn again as drawMeshNode draws it, but with every joint
// evaluated up front and parts asked for past both ends of the model's.
void drawAllJoints(MeshNode& node, scene::JointedModelInstance& instance) {
    scene::MatrixStack& stack = *scene::engine3D()->currentStack;
    stack.pushStackMatrix(node.modelView);
    stack.applyStackTop();
    instance.resetPoseCache();
    instance.updatePose();
    instance.bindArrays(0, 0, 1);
    instance.drawParts(-1, instance.model->partCount + 1, 1);
    instance.unbindArrays();
    stack.popStackMatrix();
}

// The scene of one run: every model as a node across the view, jointed ones
// twice (the second goes after the first frame while the first goes on),
// and the cars of the ids the library holds, as the boot builds them.
struct Scene {
    std::vector<std::unique_ptr<MeshNode>> nodes;
    std::vector<std::unique_ptr<scene::CarModel>> cars;
    MeshNode flareA{kFlareObjects[0], 0};
    MeshNode flareB{kFlareObjects[1], 0};
    scene::CarSurroundings surroundings;  // the application object's pools
};

void placeNodes(const ObjectLibrary& objects, Scene& s) {
    for (int32_t i = 0; i < std::min(objects.entryCount, kMaxObjects); ++i) {
        const uint16_t id = objects.ids[i];
        const Model* model = objects.models[i];
        const int copies = model != nullptr && scene::isJointedType(model->getModelType()) ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            auto node = std::make_unique<MeshNode>(id, 0);
            const int32_t result = node->setNodeModel(id);
            FUZZ_CHECK((result == 0) == (model != nullptr) && (node->instance != nullptr) == (result == 0));
            scene::setNodeTranslation(*node, 900.0f, static_cast<float>(i * 70 - 600 + 35 * c), 0.0f);
            s.nodes.push_back(std::move(node));
        }
    }
}

// A car whose model did not load has no instance and no base texture.
void placeCars(const ObjectLibrary& objects, Scene& s) {
    s.flareA.setNodeModel(kFlareObjects[0]);
    s.flareB.setNodeModel(kFlareObjects[1]);
    // Each car flags the paints of all 32 cars; decoding those costs a run
    // far more than it shows, so only what the models name is loaded.
    scene::TextureLibrary& textures = *scene::textureLibrary();
    const std::vector<uint8_t> named(textures.flags, textures.flags + textures.count);
    for (int32_t id = 1; id <= scene::kCarCount; ++id) {
        const int32_t index = objects.findObjectIndex(id);
        if (index < 0 || index >= kMaxObjects) {
            continue;
        }
        int32_t result = 0;
        std::unique_ptr<scene::CarModel> car(scene::createCarModel(id, &result));
        const Model* model = objects.models[index];
        FUZZ_CHECK(car != nullptr && (result == 0) == (model != nullptr));
        FUZZ_CHECK((car->jointedInstance() != nullptr) ==
                   (model != nullptr && scene::isJointedType(model->getModelType())));
        FUZZ_CHECK(car->instance != nullptr || car->baseTextureId == -1);
        car->flags = scene::kCarFullDetail;
        car->colourIndex = id % 4;
        scene::setNodeTranslation(*car, 700.0f, static_cast<float>(id % 5 * 90 - 180), 0.0f);
        car->groundMatrix = car->world;
        s.cars.push_back(std::move(car));
    }
    std::copy(named.begin(), named.end(), textures.flags);
}

void drawNodes(Scene& s, int32_t frame) {
    for (std::unique_ptr<MeshNode>& node : s.nodes) {
        scene::cullMeshNode(*node);
        scene::drawMeshNode(*node);
        if (node->instance == nullptr || !scene::isJointedType(node->instance->getModel()->getModelType())) {
            continue;
        }
        auto& instance = static_cast<scene::JointedModelInstance&>(*node->instance);
        const float time = instance.getAnimationTime();
        FUZZ_CHECK(time >= 0.0f && time <= static_cast<float>(instance.animation()->frameCount));
        checkJointAccess(instance);
        drawAllJoints(*node, instance);
        // A new animation each frame, so that the next cross-fades from this one.
        node->setNodeAnimation((frame + 1) % node->getNodeAnimationCount());
    }
}

// The cars as the race draws them, the lights on in the second frame, when
// the car viewer's pass and the palette-stepping draw follow.
void drawCars(Scene& s, int32_t frame) {
    const render::RenderContext& c = *render::renderContext();
    for (std::unique_ptr<scene::CarModel>& car : s.cars) {
        const uint16_t stamp = c.stages->drawStamp;
        scene::cullMeshNode(*car);
        const uint32_t lights = frame == 1 ? scene::kCarLightBrake | scene::kCarLightFront : 0;
        scene::drawCarBody(*car, 0, 40.0f + 20.0f * frame, 0.3f * frame - 0.3f, 0, lights);
        scene::drawCarShadow(*car, s.surroundings);
        scene::drawCarLightFlares(*car, s.flareB, s.flareA, lights);
        scene::updateCarAnchorTrails(*car, s.surroundings, 0, 80.0f - 40.0f * frame, 30.0f);
        scene::updateCarSkidMarks(*car, s.surroundings, 0x401, 0, 1, 180);
        if (frame == 1) {
            scene::drawCarBodyMenu(*car, 0);
            int32_t paletteFrame = 9;
            scene::drawTextureAnimatedNode(*car, paletteFrame, car->baseTextureId > 0 ? car->baseTextureId : 0);
        }
        FUZZ_CHECK(car->instance != nullptr || c.stages->drawStamp == stamp);
    }
}

void drawScene(core::GameApp& app, const ObjectLibrary& objects) {
    Scene s;
    s.surroundings.trailPools = &app.skidMarkPools;
    placeNodes(objects, s);
    placeCars(objects, s);
    loadWantedTextures();
    scene::Engine3D& engine = *scene::engine3D();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        app.tickTime += kFrameMs;
        scene::setAnimationTickTime(app.tickTime);
        engine.beginFrame3D();
        drawNodes(s, frame);
        drawCars(s, frame);
        engine.endFrame3D();
        // The second copies go: the first ones must not be left evaluating
        // tracks against a pose that went with them.
        for (size_t k = 1; frame == 0 && k < s.nodes.size(); ++k) {
            if (s.nodes[k]->objectId() == s.nodes[k - 1]->objectId()) {
                s.nodes.erase(s.nodes.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::placeDemoDataSet(kArchive);
    fuzz::writePackFile(kArchive, data, size);
    fuzz::AppScope scope(fuzz::Screen::kWith);
    core::GameApp& app = scope.app();
    ObjectLibrary& objects = *scene::objectLibrary();

    // The boot's reads of the two indices.
    FUZZ_CHECK(scene::textureLibrary()->loadTextureIndex() == scene::kTextureOk);
    const int32_t indexed = objects.loadObjectIndex();
    FUZZ_CHECK(indexed == scene::kObjectOk || indexed == scene::kObjectBadIndex);
    if (indexed != scene::kObjectOk) {
        FUZZ_CHECK(objects.entryCount == 0 && objects.models == nullptr && objects.findObject(0) == nullptr);
        return 0;
    }
    FUZZ_CHECK(objects.stream != nullptr);
    for (int32_t i = 0; i < objects.entryCount; ++i) {
        FUZZ_CHECK(objects.offsets[i] <= objects.offsets[i + 1]);
        FUZZ_CHECK(objects.findObjectIndex(objects.ids[i]) == i && objects.models[i] == nullptr);
    }

    // Every entry through the factory, later ones first so that the
    // archive is restarted for the earlier ones; a second load reads nothing.
    const int32_t visited = std::min(objects.entryCount, kMaxObjects);
    for (int32_t i = visited; i-- > 0;) {
        const int32_t result = objects.loadObject(i);
        FUZZ_CHECK(result == scene::kObjectOk || result == scene::kObjectNoModel);
        FUZZ_CHECK((result == scene::kObjectOk) == (objects.models[i] != nullptr));
        if (objects.models[i] != nullptr) {
            checkModel(*objects.models[i]);
            const Model* loaded = objects.models[i];
            FUZZ_CHECK(objects.loadObject(i) == scene::kObjectOk && objects.models[i] == loaded);
            FUZZ_CHECK(objects.findObject(objects.ids[i]) == loaded);
        }
    }
    placeCamera();
    drawScene(app, objects);
    objects.unloadObjects();
    for (int32_t i = 0; i < objects.entryCount; ++i) {
        FUZZ_CHECK(objects.models[i] == nullptr);
    }
    return 0;
}
