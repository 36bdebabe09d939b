#pragma once
// One racing car: its motion and orientation, its gearbox and handling from
// "Cars.bar", and the state that the driving model, the opponents, the
// laps and the race session keep in it. Speeds: `speed` in world units a
// tick; `modelSpeed` in the gearbox's units, km/h = modelSpeed x 135 / 160.

#include <array>
#include <cstdint>

#include "sim/moving_object.h"
#include "sim/race_view.h"

namespace sim {

// Bits of Car::flags.
enum CarFlag : uint32_t {
    kCarBrakeLights = 0x1,
    kCarTiltAtLimit = 0x2,
    kCarInAir = 0x8,
    kCarReversing = 0x10,
    kCarFacingBack = 0x20,
    kCarCrashed = 0x40,
    kCarTouchedCar = 0x80,
    kCarFullLock = 0x100,
    kCarEngineDriving = 0x200,
    kCarDrifting = 0x400,
    kCarWrongWay = 0x2000,
    kCarLocalPlayer = 0x4000,
    kCarNotRacing = 0x100000,
    kCarLeaving = 0x200000,
};

// Gear 0 is reverse and standing; 1 .. topGear drive forward.
struct CarGear {
    int32_t topSpeed = 0;  // model speed at the top of the gear
    int32_t length = 0;    // gear progress to the top; 4096 is one second of full throttle
    int32_t rpmBottom = 0;
    int32_t rpmTop = 0;
    int32_t steerAngle = 0;  // angle units at the top of the gear
};

// The opponent AI's state in the car.
struct CarAi {
    int32_t gapClass = 0;
    int32_t lane = 0;  // -1, 0 or 1; 999 at creation, steered like 0
    int32_t defaultLane = 0;
    int32_t aiMode = 0;
    int32_t speedBias = 0;
    int32_t targetSpeed = 0;
    int32_t playerGap = 0;
    SimVec3 stuckCheckPosition;
    int32_t opponentType = 0;
    int32_t startPlace = 0;
    int32_t firstCounter = 0;           // -1 at creation
    int32_t paceState = 0;              // 0 to 3, set by the race tick's rubber band
    std::array<int32_t, 2> lapWords{};  // cleared at every completed lap
};

// What the race scene hands the creation of one car.
struct CarSpawnInfo {
    int32_t modelId = 0;  // entry of "Cars.bar"
    int32_t startSegment = 0;
    const SimVec3* startPosition = nullptr;  // not owned
    const SimVec3* startAngles = nullptr;    // pitch, yaw, roll
    uint8_t isOpponent = 0;
    int32_t startPlace = 0;  // the race position before the first standings; -1 for the player
    uint8_t isRacing = 1;    // 0 makes a car that the race tick skips
    const char* name = nullptr;
    uint8_t isPlayer = 0;
    int32_t opponentType = -1;
    int32_t aiMode = -1;
};

class Car : public MovingObject {
public:
    // An empty car on the race's route (none when the race has no path).
    explicit Car(const RaceView& race);

    int32_t getMass() const override;
    int32_t getFixedValue() const override;
    SimVec3 getAngles() const override;
    math::SimAngle getYaw() const override;
    SimVec3 getForwardAxis() const override;
    SimVec3 getSideAxis() const override;
    void getAxes(SimVec3& forward, SimVec3& side) const override;
    bool isRacingOnGround() const override;
    int32_t collideWith(MovingObject& other, int32_t code) override;
    void addAngles(const SimVec3& delta) override;
    int32_t getRadius(int32_t wide) const override;
    MovingObject* notifyContact() override;
    int32_t receiveCollision(MovingObject& a, MovingObject& b, int32_t code) override;

    int32_t brakePercent = 0;
    int32_t brakeScale = 0;    // 30..100: how hard the brakes bite, when the settings scale them
    int32_t brakeCounter = 0;  // ticks since the player last held the brake; every 30 the scale recovers
    uint8_t brakeHeld = 0;     // the player held the brake last tick
    int32_t tiltInput = 0;     // -4096..4096 from the tilt sensor
    int32_t steeringDelta = 0;
    SimVec3 hullMin;  // bounds of the hull; filled for the player's car only
    SimVec3 hullMax;
    const char* driverName = nullptr;  // not owned
    math::SimAngle pitch = 0;
    math::SimAngle yaw = 0;
    math::SimAngle roll = 0;
    SimVec3 wantedVelocity;
    math::Matrix34 orientation{};
    SimVec3 forwardAxis;  // 4096 long, from orientation
    SimVec3 sideAxis;
    std::array<CarGear, 8> gears{};
    int32_t firstGearLength = 0;  // gear 1's length as read
    int32_t gear = 0;
    int32_t previousGear = 0;
    int32_t topGear = 0;
    int32_t shiftDelay = 0;
    int32_t shiftTime = 0;  // a change takes shiftTime + 4 ticks
    int32_t modelSpeed = 0;
    int32_t gearProgress = 0;
    int32_t brakePower = 0;
    int32_t slideBrake = 0;
    int32_t coastDrag = 0;
    int32_t topSpeed = 0;  // the last gear's, as read
    int32_t lowSpeed = 0;
    int32_t jumpSpeed = 0;
    int32_t steerLimit = 0;
    int32_t steering = 0;  // -4096..4096
    int32_t steerSpeed = 0;
    int32_t baseSteerSpeed = 0;
    int32_t smoothedSteering = 0;
    int32_t slideAngle = 0;
    int32_t easedSlide = 0;
    int32_t slideBuild = 0;
    int32_t slideDecay = 0;
    int32_t slideLimitBase = 0;
    int32_t sideSlipScale = 0;
    int32_t spinRate = 0;
    int32_t spinDirection = 0;
    int32_t spinOffset = 0;
    int32_t grip = 0;  // 0..0x100000
    int32_t engineRpm = 0;
    int32_t brakeBuild = 0;
    int32_t throttleState = 0;
    int32_t steeringVelocity = 0;
    int32_t turnRate = 0;
    int32_t bodyTilt = 0;
    int32_t lastLapTime = 0;  // ticks
    int32_t lapTime = 0;
    int32_t bestLapTime = 0;
    int32_t raceTime = 0;
    int32_t lapsCompleted = 0;
    int32_t lapQuarter = 0;  // 0..3, -1 while the lap is not armed
    int32_t currentQuarter = 0;
    int32_t raceDistance = 0;
    int32_t liftSpeed = 0;
    int32_t takeoffSegment = 0;
    int32_t takeoffNext = 0;
    int32_t takeoffPrevious = 0;
    int32_t airTicks = 0;
    uint8_t bigJump = 0;
    int32_t slopeStep = 0;
    int32_t surfaceDrag = 0;
    int32_t wallNudge = 0;
    // Read from "Cars.bar" for the race camera.
    std::array<int32_t, 9> viewValues{};
    // The last two are the body lean factors; the first two are kept for
    // the race camera.
    std::array<int32_t, 4> leanValues{};
    int32_t jumpThreshold = 0;
    int32_t racePosition = 0;  // 1 = first
    uint8_t finished = 0;
    int32_t jumpTimer = 0;
    int32_t landingBounce = 0;
    int32_t lapsLed = 0;
    std::array<int32_t, 4> sessionWords{};  // the race session's and the HUD's; the last starts at 4
    int32_t topRpm = 0;
    uint32_t flags = 0;   // CarFlag bits
    uint32_t state2 = 0;  // bit 8 while in the air
    CarAi ai;
    int32_t skipSegment = 0;
    int32_t finishedTicks = 0;
    uint8_t brakeLightTicks = 0;
    int32_t autoSlideAngle = 0;
    int32_t autoSlideArmed = 0;
    int32_t soundRpm = 0;
    int32_t score = 0;
    int32_t driftScore = 0;
    uint8_t speedBonusArmed = 0;
    int32_t speedBonus = 0;
    int32_t speedBonusTicks = 0;
    int32_t bestPosition = 0;
    int32_t overtakes = 0;
    int32_t overtakeBonus = 0;
    int32_t lapRecordBonus = 0;
    int32_t respawnTimer = 0;
    int32_t fullLockTicks = 0;
    int32_t counterSteerCount = 0;
    uint8_t spinning = 0;
    int32_t driftExitCount = 0;
    int32_t driftTicks = 0;
    int32_t driftStartSpeed = 0;
    uint8_t slipstream = 0;
    int32_t wallTicks = 0;
    SimVec3 netTarget;
    SimVec3 netPreviousTarget;
    SimVec3 netVelocity;
    std::array<int32_t, 2> netShadow{};
    int32_t netYaw = 0;
    SimVec3 startAngles;
};

// orientation from yaw, pitch and roll; the forward axis is minus its row
// 2 and the side axis its row 0.
void buildCarMatrix(Car& car);
// The bounds of the hull's vertices; (100000, ...) and (-100000, ...) with
// none.
void computeHullBounds(Car& car);
// The car at the path's player index among the race's cars.
bool isLocalPlayerCar(const Car& car, const RaceView& race);
// velocity = v with no acceleration, previousPosition one step back.
void setVelocity(Car& car, const SimVec3& v);
// After the car has moved: velocity, speed and accelerations from the step.
void updateVelocity(Car& car);

}  // namespace sim
