#pragma once
// The track's scene from "sceneslib.bar", entry k for track k: the placed
// objects (road pieces, scenery, props and mission pickups) as mesh nodes,
// the light records and the light direction they give, and the racing
// line; then the sky and the two light flares of the car drawing. The race
// session owns one RaceScene and hands the props to its track path.
//
// An entry holds a u16 object count (at least 1), that many records of 31
// bytes {u16 model id, 3 f32 position, 4 f32 rotation quaternion, u8 kind
// byte}, the light list {u8 n, n presence bytes (0 present), 16 bytes per
// present record: 4 not read and a 3 f32 direction}, and the racing line
// (race/racing_line.h). Positions are scene axes (race/scene_axes.h) in
// world units.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/sim_math.h"
#include "math/vector_q15.h"
#include "race/racing_line.h"

namespace content {
struct PackStream;
}
namespace scene {
class MeshNode;
}
namespace sim {
class TrackPath;
}

namespace race {

// Every failure reaches the race load as its scene failure.
enum SceneLoadResult : int32_t {
    kSceneOk = 0,
    kSceneMissing = -1,    // "sceneslib.bar" does not open, or its index cannot be read
    kSceneNoObjects = -1,  // an entry without objects
    kSceneNoMemory = -2,   // for the objects or the light records
    kSceneNoNode = -3,
    kSceneNoEntry = -4,     // no entry for the track
    kSceneBadLights = -5,   // a light list that runs past the entry
    kSceneNoModel = -5,     // a model id the object library lacks, or a model that does not load
    kSceneNoInstance = -6,  // a model without an instance
    kSceneNoSky = -7,       // the sky or a flare does not load
    kSceneDamaged = -8,     // an entry that ends inside its objects, or one the data cannot reach
    kSceneBadLine = -9,     // the racing line
};

// Object kinds: the low nibble of the kind byte. 4 is a prop that any car
// knocks over; 5 and 6 are mission pickups, hidden but in the career
// events whose objective counts them. Other kinds are scenery.
constexpr uint8_t kSceneProp = 4;
constexpr uint8_t kSceneAvoidPickup = 5;        // shown for objective type 1
constexpr uint8_t kSceneCollectPickup = 6;      // shown for objective type 14
constexpr uint16_t kCollectPickupModel = 2380;  // always kind 6
constexpr int32_t kMaxSceneProps = 255;
constexpr uint16_t kDefaultSkyModel = 999;
constexpr uint16_t kBrakeFlareModel = 200;
constexpr uint16_t kLightFlareModel = 201;

// One light record; the first present one gives the light direction.
struct TrackSector {
    std::array<float, 3> direction{};
    float weight = 1.0f;
    bool present = false;
};

// A shown prop or pickup, for the track path's prop table.
struct ScenePropPlacement {
    int32_t placement = 0;  // the scene object that draws it
    int8_t kind = 0;        // 3 a prop any car hits; 2 and 1 pickups of kinds 5 and 6, for the local player
    int32_t size = 0;       // the model's radius in world units (0 for a model that carries none)
    math::SimVec3 base{};   // its place on the track, in track axes
    // The node's own x and y axes turned onto the track's ground (track x
    // and z), 4096 long: the sides of its square box.
    math::SimVec3 axisA{4096, 0, 0};
    math::SimVec3 axisB{0, 0, 4096};
};

class RaceScene : public base::HookAllocated {
public:
    RaceScene() = default;
    RaceScene(const RaceScene&) = delete;
    RaceScene& operator=(const RaceScene&) = delete;
    ~RaceScene() { release(); }

    // Deletes every object and record; an empty scene.
    void release();

    scene::MeshNode** sceneObjects = nullptr;  // sceneObjectCount nodes, owned, in entry order
    int32_t sceneObjectCount = 0;
    std::array<ScenePropPlacement, kMaxSceneProps> props{};  // props 0 .. propCount - 1
    int32_t propCount = 0;
    TrackSector* trackSectors = nullptr;  // trackSectorCount records, owned; present ones carry a direction
    int32_t trackSectorCount = 0;
    math::Vec3Q15 lightDirection{};  // Q15; zero when the entry gives none
    RacingLine racingLine;
    scene::MeshNode* skyObject = nullptr;  // owned, as are the flares
    scene::MeshNode* brakeFlareObject = nullptr;
    scene::MeshNode* lightFlareObject = nullptr;
};

// The pickup kind a race shows: in a career event (race mode 10) kind 5
// for objective type 1 and kind 6 for type 14; 0 (neither) otherwise.
int32_t shownPickupKind(int32_t raceMode, int32_t objectiveType);

// An open scene entry: the stream stands at its first byte.
struct SceneEntry {
    content::PackStream* stream = nullptr;  // owned until loadSceneObjects or closeSceneEntry
    uint32_t size = 0;
};

// Opens "sceneslib.bar" at the entry of track `track`; the entry is found
// by position and must lie inside the index. kSceneOk, kSceneMissing,
// kSceneNoEntry or kSceneDamaged (no entry is left open on failure).
int32_t openSceneEntry(int32_t track, SceneEntry& entry);
void closeSceneEntry(SceneEntry& entry);

// Reads the open entry into the scene (released first) and closes it, in
// every case: the objects with their kinds (pickupKind is what
// shownPickupKind gave), the light records and direction, the racing line
// tied to `path`'s segments; then loads each object's model, which the
// object library must hold, and places the props. 0 or a SceneLoadResult.
int32_t loadSceneObjects(RaceScene& scene, SceneEntry& entry, const sim::TrackPath& path, int32_t track,
                         int32_t pickupKind);

// The sky dome (skyModel: 999 unless the race script named another) and
// the brake and light flares: 0 or kSceneNoSky.
int32_t loadSkyAndFlares(RaceScene& scene, int32_t skyModel);

}  // namespace race
