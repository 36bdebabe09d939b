#include "race/race_scene.h"

#include "base/debug_log.h"
#include "content/entry_reader.h"
#include "content/pack_stream.h"
#include "race/scene_axes.h"
#include "scene/mesh_node.h"
#include "scene/model.h"
#include "scene/object_library.h"
#include "scene/simple_model.h"

namespace race {
namespace {

constexpr const char* kSceneArchive = "sceneslib.bar";
constexpr uint32_t kObjectRecordBytes = 31;
constexpr uint32_t kLightRecordBytes = 16;
constexpr int32_t kCareerRace = 10;
constexpr int32_t kAvoidObjective = 1;
constexpr int32_t kCollectObjective = 14;

// The prop kind of a kind-4, -5 or -6 object: 3, 2, 1; 0 for scenery.
int8_t propKindOf(uint8_t kind) {
    return kind >= kSceneProp && kind <= kSceneCollectPickup ? static_cast<int8_t>(3 - (kind - kSceneProp)) : 0;
}

// One object record into a new node at index i of the scene.
int32_t readObject(RaceScene& scene, content::EntryReader& in, int32_t i, int32_t pickupKind) {
    const auto id = static_cast<uint16_t>(in.u16());
    scene::MeshNode* node = new scene::MeshNode(id, static_cast<uint32_t>(i));
    if (node == nullptr) {
        return kSceneNoNode;
    }
    scene.sceneObjects[i] = node;
    std::array<float, 3> position;
    std::array<float, 4> rotation;
    for (float& v : position) {
        v = in.f32();
    }
    for (float& v : rotation) {
        v = in.f32();
    }
    const auto kindByte = static_cast<uint8_t>(in.u8());
    if (!in.ok()) {
        return kSceneDamaged;
    }
    scene::setNodeRotation(*node, rotation[0], rotation[1], rotation[2], rotation[3]);
    scene::setNodeTranslation(*node, position[0], position[1], position[2]);
    // bounded: an id the library does not hold is refused here, before any
    // model is asked for.
    const scene::ObjectLibrary* library = scene::objectLibrary();
    if (library == nullptr || library->findObjectIndex(id) < 0) {
        base::debugLog("loadSceneObjects: object %d names model %u, which the object library lacks\n", i, id);
        return kSceneNoModel;
    }
    uint8_t kind = id == kCollectPickupModel ? kSceneCollectPickup : kindByte & 0x0F;
    const int8_t propKind = propKindOf(kind);
    bool shown = true;
    if (propKind != 0) {
        shown = kind == kSceneProp || kind == pickupKind;
        kind = shown ? kSceneProp : 0;
        node->hidden = shown ? 0 : 1;
    }
    node->sceneKind = kind;
    node->sceneFlags = kindByte & 0xF0;
    if (propKind != 0 && shown) {
        // kept: the 256th shown prop is drawn but no car hits it.
        if (scene.propCount < kMaxSceneProps) {
            ScenePropPlacement& prop = scene.props[static_cast<size_t>(scene.propCount++)];
            prop = {};
            prop.placement = i;
            prop.kind = propKind;
        }
    }
    return kSceneOk;
}

// The first present record's vector as a Q15 direction: scaled by the
// race code's length (which runs about 1.414 times the true one) unless
// that is 0 or exactly one, then the height half as large again.
math::Vec3Q15 lightDirectionOf(const TrackSector& sector) {
    math::Vec3Q15 v = {math::floatToQ15(sector.direction[0]), math::floatToQ15(sector.direction[1]),
                       math::floatToQ15(sector.direction[2])};
    const math::Q15 length = math::vectorLengthQ15(v);
    if (length != 0 && length != math::kQ15One) {
        const math::Q15 scale = math::fixedDivide(math::kQ15One, length);
        for (math::Q15& c : v) {
            c = math::mulQ15(c, scale);
        }
    }
    v[2] = math::wrapMul(v[2], 3) / 2;
    return v;
}

int32_t loadTrackSectors(RaceScene& scene, content::EntryReader& in) {
    const auto n = static_cast<int32_t>(in.u8());
    if (!in.ok()) {
        return kSceneBadLights;
    }
    if (n == 0) {
        return kSceneOk;  // no light direction
    }
    if ((scene.trackSectors = base::allocArray<TrackSector>(n)) == nullptr) {
        return kSceneNoMemory;
    }
    scene.trackSectorCount = n;
    int32_t present = 0;
    for (int32_t k = 0; k < n; ++k) {
        TrackSector& sector = scene.trackSectors[k];
        sector.weight = 1.0f;
        sector.present = in.u8() == 0;
        present += sector.present ? 1 : 0;
    }
    if (!in.ok() || !in.holds(static_cast<uint64_t>(present) * kLightRecordBytes)) {
        return kSceneBadLights;
    }
    for (int32_t k = 0; k < n; ++k) {
        TrackSector& sector = scene.trackSectors[k];
        if (sector.present) {
            in.skip(4);
            for (float& c : sector.direction) {
                c = in.f32();
            }
        }
    }
    if (!in.ok()) {
        return kSceneBadLights;
    }
    // A first record that is absent gives no direction.
    if (scene.trackSectors[0].present) {
        scene.lightDirection = lightDirectionOf(scene.trackSectors[0]);
    }
    return kSceneOk;
}

int32_t readEntry(RaceScene& scene, content::EntryReader& in, const sim::TrackPath& path, int32_t track,
                  int32_t pickupKind) {
    const auto count = static_cast<int32_t>(in.u16());
    if (!in.ok()) {
        return kSceneDamaged;
    }
    if (count == 0) {
        return kSceneNoObjects;
    }
    // bounded: a count that the entry cannot hold is refused before any node is made.
    if (!in.holds(static_cast<uint64_t>(count) * kObjectRecordBytes)) {
        return kSceneDamaged;
    }
    if ((scene.sceneObjects = base::allocArray<scene::MeshNode*>(count)) == nullptr) {
        return kSceneNoMemory;
    }
    scene.sceneObjectCount = count;
    for (int32_t i = 0; i < count; ++i) {
        if (const int32_t r = readObject(scene, in, i, pickupKind); r != kSceneOk) {
            return r;
        }
    }
    if (const int32_t r = loadTrackSectors(scene, in); r != kSceneOk) {
        return r;
    }
    if (loadRacingLine(scene.racingLine, in, path, track) != kLineOk) {
        return kSceneBadLine;
    }
    return kSceneOk;
}

// Each object's model, loaded once for a run of objects that share it.
int32_t loadModels(RaceScene& scene) {
    scene::ObjectLibrary* library = scene::objectLibrary();
    int32_t previous = -1;
    for (int32_t i = 0; i < scene.sceneObjectCount; ++i) {
        scene::MeshNode& node = *scene.sceneObjects[i];
        const auto id = static_cast<int32_t>(node.objectId());
        if (id != previous) {
            previous = id;
            if (const int32_t r = library->loadObject(library->findObjectIndex(id)); r < 0) {
                base::debugLog("loadSceneObjects: model %d of object %d does not load (%d)\n", id, i, r);
                return kSceneNoModel;
            }
        }
        if (const int32_t r = node.setNodeModel(static_cast<uint32_t>(id)); r < 0) {
            base::debugLog("loadSceneObjects: model %d of object %d has no instance (%d)\n", id, i, r);
            return kSceneNoInstance;
        }
    }
    return kSceneOk;
}

// A Q15 scene direction (x, y) as a unit direction on the track's ground:
// track x = -scene x, track z = scene y. bounded: a direction standing
// upright keeps the fallback.
math::SimVec3 groundAxis(int32_t sceneX, int32_t sceneY, const math::SimVec3& fallback) {
    int32_t x = math::wrapNeg(sceneX) >> 3;  // Q15 to 4096 = 1.0
    int32_t z = sceneY >> 3;
    if (math::normalize2Safe(x, z) == 0) {
        return fallback;
    }
    return {x, 0, z};
}

// Where each prop rests, how large it is and how it is turned, once its
// model is there. The box lies on the ground: its sides follow the node's
// own x and y axes, the scene's height axis playing no part.
void placeProps(RaceScene& scene) {
    for (int32_t p = 0; p < scene.propCount; ++p) {
        ScenePropPlacement& prop = scene.props[static_cast<size_t>(p)];
        const scene::MeshNode& node = *scene.sceneObjects[prop.placement];
        const scene::Model* model = node.instance != nullptr ? node.instance->getModel() : nullptr;
        // bounded: only a simple model carries a size; a prop of another
        // kind is a point.
        float size = 0.0f;
        if (model != nullptr && (model->getModelType() == scene::kSimpleModelType ||
                                 model->getModelType() == scene::kSimpleModelOwnListType)) {
            size = static_cast<const scene::SimpleModel*>(model)->boundingRadius;
        }
        prop.size = math::truncateToInt32(size);
        prop.base = trackPointOf({node.world[3], node.world[7], node.world[11]});
        // The rotation's first two columns: the node's x and y axes.
        prop.axisA = groundAxis(node.world[0], node.world[4], {4096, 0, 0});
        prop.axisB = groundAxis(node.world[1], node.world[5], {0, 0, 4096});
    }
}

}  // namespace

void RaceScene::release() {
    for (int32_t i = 0; i < sceneObjectCount; ++i) {
        delete sceneObjects[i];
    }
    base::freeArray(sceneObjects);
    sceneObjectCount = 0;
    propCount = 0;
    base::freeArray(trackSectors);
    trackSectorCount = 0;
    lightDirection = {};
    racingLine.clear();
    for (scene::MeshNode** node : {&skyObject, &brakeFlareObject, &lightFlareObject}) {
        delete *node;
        *node = nullptr;
    }
}

int32_t shownPickupKind(int32_t raceMode, int32_t objectiveType) {
    if (raceMode != kCareerRace) {
        return 0;
    }
    return objectiveType == kAvoidObjective ? kSceneAvoidPickup
                                            : (objectiveType == kCollectObjective ? kSceneCollectPickup : 0);
}

int32_t openSceneEntry(int32_t track, SceneEntry& entry) {
    closeSceneEntry(entry);
    content::PackStream* stream = content::openPack(kSceneArchive);
    if (stream == nullptr) {
        return kSceneMissing;
    }
    content::PackIdIndex index;
    if (content::readPackIdIndex(index, stream) != content::kPackOk) {
        content::closePack(stream);
        return kSceneMissing;
    }
    // bounded: the track is an entry of the index, not a position beyond it.
    if (track < 0 || static_cast<uint32_t>(track) >= index.count) {
        content::closePack(stream);
        return kSceneNoEntry;
    }
    const auto k = static_cast<uint32_t>(track);
    if (content::seekPack(*stream, index.offsets[k]) != content::kPackOk) {
        content::closePack(stream);
        return kSceneDamaged;
    }
    entry.stream = stream;
    entry.size = content::packIdEntrySize(index, k);
    return kSceneOk;
}

void closeSceneEntry(SceneEntry& entry) {
    content::closePack(entry.stream);
    entry.size = 0;
}

int32_t loadSceneObjects(RaceScene& scene, SceneEntry& entry, const sim::TrackPath& path, int32_t track,
                         int32_t pickupKind) {
    scene.release();
    if (entry.stream == nullptr) {
        return kSceneMissing;
    }
    int32_t result = kSceneOk;
    {
        // bounded: every read stays inside the entry.
        content::EntryReader in(*entry.stream, entry.size);
        result = readEntry(scene, in, path, track, pickupKind);
    }
    closeSceneEntry(entry);
    if (result != kSceneOk) {
        return result;
    }
    if ((result = loadModels(scene)) != kSceneOk) {
        return result;
    }
    placeProps(scene);
    return kSceneOk;
}

int32_t loadSkyAndFlares(RaceScene& scene, int32_t skyModel) {
    const struct {
        scene::MeshNode** node;
        int32_t model;
    } objects[] = {
        {&scene.skyObject, skyModel},
        {&scene.brakeFlareObject, kBrakeFlareModel},
        {&scene.lightFlareObject, kLightFlareModel},
    };
    for (const auto& o : objects) {
        delete *o.node;
        *o.node = new scene::MeshNode(static_cast<uint32_t>(o.model), 0);
        if (*o.node == nullptr) {
            return kSceneNoSky;
        }
        if (const int32_t r = (*o.node)->setNodeModel(static_cast<uint32_t>(o.model)); r < 0) {
            base::debugLog("loadSkyAndFlares: model %d does not load (%d)\n", o.model, r);
            return kSceneNoSky;
        }
    }
    return kSceneOk;
}

}  // namespace race
