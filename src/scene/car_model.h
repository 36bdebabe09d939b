#pragma once
// The 3D car: a mesh node that shows one of the 32 car models (object ids
// 1 to 32, jointed models) and knows how their parts are drawn: the paint,
// a level of detail chosen from the camera distance, steered and spinning
// wheels, lit or unlit lights with flares, a flattened shadow, skid marks
// under the wheels and ribbon trails behind the car. The race and the car
// viewer pass the car's state in; this draws it.

#include <array>
#include <cstdint>

#include "scene/mesh_node.h"
#include "scene/skid_marks.h"

namespace scene {

class JointedModelInstance;

constexpr int32_t kCarCount = 32;
constexpr int32_t kMaxCarParts = 20;
constexpr int32_t kCarWheels = 4;

// flags
constexpr uint32_t kCarFullDetail = 1;  // level from the camera distance, wheels spin

// Levels of detail: 0 and 1 full, 2 the low-detail body, 3 not drawn.
constexpr int32_t kCarLodLow = 2;
constexpr int32_t kCarLodHidden = 3;
// Q15 distances by level, and the band around each that a level must cross.
constexpr std::array<int32_t, 4> kCarLodThresholds = {0, 49152000, 81920000, 327680000};
constexpr int32_t kCarLodHysteresis = 4915200;  // 150 units

// Light bits the race passes: bit 0 lights set A and the flares of anchors
// 6 and 7; bit 15 both sets and the flares of anchors 4 and 5.
constexpr uint32_t kCarLightBrake = 0x0001;
constexpr uint32_t kCarLightFront = 0x8000;

// The wheels' texture above this speed, in km/h.
constexpr float kWheelBlurSpeed = 55.0f;
constexpr uint32_t kWheelBlurTexture = 20900;

// What a car's marks, smoke and shadow take from the race around it: the
// race (or a viewer) fills one and passes it in. Nothing here is owned.
struct CarSurroundings {
    SkidMarkPools* trailPools = nullptr;  // where skid marks and ribbon trails come from; null: none
    // Tyre smoke at a wheel's Q15 world point, into smoke; none while null.
    void (*spawnSmoke)(void* smoke, int32_t wheel, const math::Vec3Q15& point) = nullptr;
    void* smoke = nullptr;
    bool slideMarksOff = false;        // the player's assist setting: a sliding wheel leaves no mark
    math::Q15 lightX = math::kQ15One;  // the scene's light direction, for the shadow
    math::Q15 lightY = 0;
};

class CarModel : public MeshNode {
public:
    // Object 0, no instance, not visible, car id -1.
    CarModel();
    // Gives every held trail back to its pool; the instance goes with the node.
    ~CarModel() override;

    // Loads the model of car id (1 to 32) into the node and flags the paint
    // textures of every car wanted. setNodeModel's answer: 0, kNodeNoModel
    // or kNodeNoInstance (the car then has no instance and draws nothing).
    virtual int32_t setCarModel(int32_t id);

    // The jointed instance; null without one (or for a model of another kind).
    JointedModelInstance* jointedInstance() const;

    int32_t lodFloor = 0;                               // the lowest level the car may take
    math::Vec3Q15 previousPosition{};                   // world translation at the last wheel update
    std::array<float, kCarWheels> wheelSpin{};          // radians
    std::array<int32_t, kCarWheels> raceWheelValues{};  // the race's own
    uint8_t restMatricesCached = 0;
    std::array<math::Mat4Q15, kMaxCarParts> wheelRestMatrices{};  // joint-local, joints 0 to parts - 1
    std::array<SkidMarkTrail*, kCarWheels> skidTrails{};          // from pool 0 of trailPools
    std::array<SkidMarkTrail*, 4> anchorTrails{};                 // from pool 1 of trailPools, all four or none
    SkidMarkPools* trailPools = nullptr;                          // the pools the held trails came from; not owned
    int32_t carId = -1;
    uint32_t flags = 0;
    int32_t lod = 0;
    int32_t colourIndex = 0;       // 0 to 3
    int32_t baseTextureId = 0;     // the first texture of mesh 0 once the model is set; -1 without one
    math::Mat4Q15 groundMatrix{};  // its translation is where the shadow lies
};

// A new car (cleared through the allocation hooks) with the model of car id
// loaded: what the boot loading state does for each of the 32 cars. Null
// only when memory runs out; a car whose model did not load is returned
// without an instance, and *result (when given) holds setCarModel's answer.
CarModel* createCarModel(int32_t id, int32_t* result = nullptr);

// Level of detail from the camera distance, with hysteresis; hides a car
// beyond the last threshold.
void selectCarLod(CarModel& car);
// speed in km/h (negative backwards); steer turns the front wheels by
// steer x 0.5092958 radians.
void updateCarWheels(CarModel& car, float speed, float steer);
void drawCarBody(CarModel& car, int32_t ignored, float speed, float steer, int32_t ignored2, uint32_t lightBits);
// The car viewer's extra pass.
void drawCarBodyMenu(CarModel& car, int32_t ignored);
// The shadow leaning away from the light of the surroundings.
void drawCarShadow(CarModel& car, const CarSurroundings& surroundings);
// direction: two Q15 values x, y.
void drawCarShadowToward(CarModel& car, math::Q15 x, math::Q15 y);
// Flare nodes of the race scene at the light anchors.
void drawCarLightFlares(CarModel& car, MeshNode& nodeB, MeshNode& nodeA, uint32_t lightBits);
// Ribbon trails at the car's trail anchors while speed > threshold.
void updateCarAnchorTrails(CarModel& car, const CarSurroundings& surroundings, int32_t ignored, float speed,
                           float threshold);
// Skid marks and tyre smoke under the chosen wheels; alpha 0 to 255.
void updateCarSkidMarks(CarModel& car, const CarSurroundings& surroundings, uint32_t bits, int32_t ignored,
                        int32_t rearWheels, int32_t alpha);
// The ARGB swatch colour of a paint: 0 is red; 1 to 3 by their texture ids.
uint32_t carPaintColour(const CarModel& car, int32_t colourIndex);
// A race node whose texture steps through a paletted texture's palettes:
// frameIndex is kept inside the palettes, then meshes 0, 1 and 3 are drawn.
void drawTextureAnimatedNode(MeshNode& node, int32_t& frameIndex, uint32_t textureId);

}  // namespace scene
