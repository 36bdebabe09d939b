// One entry of "sceneslib.bar", as the scene of track 1, over the rest of
// the demo data set: read by the race's scene load three times, showing no
// pickups, then those of objective 1, then those of objective 14 (and the
// racing line read for tracks 1, 3 and 6, whose heights and search
// differ). A refused entry leaves nothing once released; one that loads
// has a model instance for every object, props that name shown objects
// inside the prop table, a racing line tied to segments of the track whose
// search stays in range from points round the track, and the sky and the
// flares.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "packbuild/scene_writer.h"
#include "race/race_scene.h"
#include "race/racing_line.h"
#include "scene/mesh_node.h"
#include "scene/object_library.h"
#include "sim/track_path.h"

namespace {

constexpr const char* kArchive = "sceneslib.bar";

bool inRange(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v < hi;
}

void checkLine(const race::RacingLine& line, const sim::TrackPath& path) {
    FUZZ_CHECK(line.count >= 0 && (line.count > 0) == (line.segments != nullptr));
    for (int32_t i = 0; i < line.count; ++i) {
        FUZZ_CHECK(inRange(line.segments[i].sector, -1, path.route.segmentCount));
    }
    const sim::TrackRoute& route = path.route;
    const int32_t hints[] = {-1, 0, line.count - 1, line.count, line.count + 7};
    for (int32_t s = 0; s < route.segmentCount; s += 7) {
        const sim::SimVec3& c = route.segments[s].centre();
        const math::Vec3Q15 p = {math::wrapMul(-c.x, 32768), math::wrapMul(c.z, 32768), math::wrapMul(c.y, 32768)};
        for (const int32_t hint : hints) {
            FUZZ_CHECK(inRange(race::findRacingLineSegment(line, route, p, hint), -1, line.count));
        }
    }
    const math::Vec3Q15 far = {INT32_MIN, INT32_MAX, 0};
    for (const int32_t hint : hints) {
        FUZZ_CHECK(inRange(race::findRacingLineSegment(line, route, far, hint), -1, line.count));
    }
}

void checkScene(const race::RaceScene& scene, const sim::TrackPath& path) {
    FUZZ_CHECK(scene.sceneObjectCount >= 1 && scene.sceneObjects != nullptr);
    for (int32_t i = 0; i < scene.sceneObjectCount; ++i) {
        const scene::MeshNode* node = scene.sceneObjects[i];
        FUZZ_CHECK(node != nullptr && node->instance != nullptr);
        FUZZ_CHECK((node->objectKey >> 16) == (static_cast<uint32_t>(i) & 0xFFF));
        FUZZ_CHECK(node->hidden == 0 || (node->hidden == 1 && node->sceneKind == 0));
    }
    FUZZ_CHECK(inRange(scene.propCount, 0, race::kMaxSceneProps + 1));
    int32_t previous = -1;
    for (int32_t p = 0; p < scene.propCount; ++p) {
        const race::ScenePropPlacement& prop = scene.props[static_cast<size_t>(p)];
        FUZZ_CHECK(inRange(prop.placement, previous + 1, scene.sceneObjectCount));
        FUZZ_CHECK(prop.kind >= 1 && prop.kind <= 3 && prop.size >= 0);
        const scene::MeshNode& node = *scene.sceneObjects[prop.placement];
        FUZZ_CHECK(node.sceneKind == race::kSceneProp && node.hidden == 0);
        previous = prop.placement;
    }
    FUZZ_CHECK(inRange(scene.trackSectorCount, 0, 256) &&
               (scene.trackSectorCount > 0) == (scene.trackSectors != nullptr));
    FUZZ_CHECK(scene.trackSectorCount > 0 || scene.lightDirection == math::Vec3Q15{});
    checkLine(scene.racingLine, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::placeDemoDataSet(kArchive);
    const packbuild::Bytes pack = packbuild::writeScenes({{}, packbuild::Bytes(data, data + size)});
    fuzz::writeProgramFile(kArchive, pack.data(), pack.size());
    sim::TrackPath path;
    FUZZ_CHECK(sim::loadTrackPath(path, 1, 8, 0, nullptr) == sim::kTrackOk);
    FUZZ_CHECK(scene::createObjectLibrary());
    FUZZ_CHECK(scene::objectLibrary()->loadObjectIndex() == scene::kObjectOk);

    race::RaceScene scene;
    const struct {
        int32_t track;
        int32_t pickups;
    } loads[] = {{1, 0}, {3, race::kSceneAvoidPickup}, {6, race::kSceneCollectPickup}};
    for (const auto& load : loads) {
        race::SceneEntry entry;
        FUZZ_CHECK(race::openSceneEntry(1, entry) == race::kSceneOk && entry.size == size);
        const int32_t result = race::loadSceneObjects(scene, entry, path, load.track, load.pickups);
        FUZZ_CHECK(entry.stream == nullptr && result <= 0);
        if (result == race::kSceneOk) {
            checkScene(scene, path);
        }
        scene.release();
        FUZZ_CHECK(scene.sceneObjects == nullptr && scene.sceneObjectCount == 0 && scene.propCount == 0);
        FUZZ_CHECK(scene.trackSectors == nullptr && scene.racingLine.count == 0);
    }
    FUZZ_CHECK(race::loadSkyAndFlares(scene, race::kDefaultSkyModel) == race::kSceneOk);
    scene.release();
    scene::releaseObjectLibrary();
    return 0;
}
