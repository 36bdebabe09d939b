#pragma once
// The race camera: once per race tick it places an eye point and a point to
// look at around the followed car, in the race simulation's units (world
// units, y up, 2048 angle units a turn, Q12 sines), in one of its views: a
// swing around the car before the countdown, a scripted path of
// "camera.bar", a trackside spot, the in-car view and four chase
// distances. It keeps the eye inside the road's edges and above its
// surface, and blends over ten ticks when the view changes. The race gives
// it what it needs of the car (CameraCar), of the track (CameraTrack) and
// of the race (CameraContext) every tick.

#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/sim_math.h"
#include "scene/camera_paths.h"

namespace scene {

// The views (GameCamera::mode).
enum CameraView : int32_t {
    kViewStartOrbit = 0,  // swings around the car before the countdown
    kViewPath = 2,        // a path of "camera.bar" around the car
    kViewTrackside = 3,   // a spot beside the road ahead of the car
    kViewInCar = 4,
    kViewChaseNear = 5,
    kViewChaseFar = 8,
};

// Bits of CameraCar::flags, as the car keeps them.
enum CameraCarFlag : uint32_t {
    kCameraNoReverseSwing = 0x4,
    kCameraInclineFlipA = 0x10,  // the car reverses
    kCameraInclineFlipB = 0x20,  // the car faces against the track
    kCameraPathRequested = 0x40,
};

// What the camera reads of the followed car.
struct CameraCar {
    math::SimVec3 position;
    math::SimVec3 velocity;  // the last tick's displacement
    int32_t speed = 0;       // only its sign is read: negative while the car runs backwards
    math::SimAngle pitch = 0;
    math::SimAngle yaw = 0;
    math::SimAngle roll = 0;
    int32_t lateral = 0;     // only its sign is read: the side of the road the car keeps to
    int32_t crashStep = -1;  // -1 while no crash runs
    int32_t gear = 0;
    int32_t engineValue = 0;  // rpm, within the gear's range from gearLow to gearHigh
    int32_t gearLow = 0;
    int32_t gearHigh = 0;
    int32_t reverseSwing = 0;      // grows while the car backs, up to reverseSwingFull
    int32_t reverseSwingFull = 0;  // below 2: no swing
    int32_t driftAngle = 0;        // 0 when not drifting
    int32_t throttleState = 0;     // 1 while accelerating
    bool spinning = false;
    int32_t chaseHeight = 0;  // the car's framing, world units
    int32_t chaseDistance = 0;
    int32_t inCarHeight = 0;
    int32_t viewYawA = 0;  // the in-car view turns by A - B
    int32_t viewYawB = 0;
    int32_t viewRoll = 0;  // the in-car view rolls by 4 x this
    uint32_t flags = 0;    // CameraCarFlag bits
    int32_t incline = 0;   // of the car's segment: 2048 a turn, 0..2047 as stored
};

// The track services the camera asks for, about the followed car's place.
class CameraTrack {
public:
    // Lateral point `lane` (0..8, 4 the centre line) of the segment n - 1
    // ahead of the car's next segment; for n below 1 the car's segment.
    virtual math::SimVec3 lanePointAhead(int32_t n, int32_t lane) const = 0;
    // Moves the point's x and z to at least 75 units inside the road's edges.
    virtual void keepInsideEdges(math::SimVec3& point) const = 0;
    // The road surface height at (x, z) by the car's segment and the one
    // before it; `fallback` where no plane gives one.
    virtual int32_t groundHeightAt(int32_t x, int32_t z, int32_t fallback) const = 0;

protected:
    ~CameraTrack() = default;
};

// What the camera reads of the race.
struct CameraContext {
    bool replayShown = false;      // a replay is shown: the player's views run from 3
    bool portrait = false;         // the portrait layout frames the chase views higher
    int32_t countdownTicks = 0;    // above 0 while the start countdown runs
    int32_t* savedView = nullptr;  // the view the settings remember; null: none
};

class GameCamera : public base::HookAllocated {
public:
    // Views from the player's remembered view; reads "camera.bar".
    explicit GameCamera(int32_t view);
    GameCamera(const GameCamera&) = delete;
    GameCamera& operator=(const GameCamera&) = delete;
    ~GameCamera();

    CameraPaths paths{};        // the paths of "camera.bar" in file order; empty slots have no keys
    CameraTrackSet pathTracks;  // the path the path view plays
    math::SimVec3 eye;          // computed by the current view
    math::SimAngle pitch = 0;   // view angles
    math::SimAngle yaw = 0;
    math::SimAngle roll = 0;
    math::SimVec3 target;         // looked at
    int32_t lastEyeY = 0;         // eye y of the previous update
    math::SimVec3 tracksideSpot;  // the trackside view's eye
    int32_t tilt = 0;             // roll in tenths of a degree; not 0 only in a drifting chase view
    int32_t shakeX = 0;           // the race's shake offsets
    int32_t shakeZ = 0;
    int32_t mode = 0;
    int32_t lastMode = -1;  // the view of the previous update
    int32_t userMode = 0;   // the view the player chose
    int32_t lastGear = 0;
    int32_t zoom = 0;       // extra chase distance
    int32_t pitchLead = 0;  // follows the incline of the car's segment
    int32_t chaseYaw = 0;
    int32_t chaseDistance = 0;
    int32_t prevChaseYaw = 0;
    int32_t prevChaseDistance = 0;
    int32_t lastChaseMode = -1;  // the view in which the chase smoothing last ran; -1 none
    bool lastCarSpin = false;
    int32_t orbitSide = 0;           // +1 or -1: the side of the start orbit and the reverse swing; 0 none
    math::SimVec3 smoothEye;         // the eye after the blend: the eye the race uses
    math::SimVec3 transitionOffset;  // the old eye relative to the car when a blend starts
    math::SimVec3 lastCarPos;        // the car's position at the last update without a blend
    int32_t transition = -1;         // blend ticks left, 10 down to 0; -1 idle
    int32_t groundHeight = 0;        // under the eye
    int32_t tracksideDelay = 0;      // ticks before the trackside spot may move again
    int32_t orbitFrame = 0;          // ticks of the start orbit
};

// mode = any view; a player's view (4..8, or 3..8 while a replay is shown)
// becomes userMode too and, in a live race, the remembered view. The chase
// smoothing starts afresh.
void setCameraMode(GameCamera& camera, int32_t mode, const CameraContext& context);
// The player's view after (step +1) or before (-1) `view`, wrapping from the
// last chase view to the lowest player view (3 while a replay is shown,
// else 4) and back.
int32_t stepPlayerView(int32_t view, int32_t step, const CameraContext& context);

// Camera requests of updateCamera.
enum CameraRequest : int32_t { kCameraKeep = 0, kCameraNextView = 2, kCameraPreviousView = 3 };

// One race tick of the camera.
void updateCamera(GameCamera& camera, const CameraTrack& track, const CameraCar& car, int32_t request,
                  const CameraContext& context);

// The Q12 axis of the view (yaw, pitch, roll): minus the third row of the
// yaw matrix turned by the roll and then the pitch; it points ahead.
math::SimVec3 viewAxis(math::SimAngle yaw, math::SimAngle pitch, math::SimAngle roll);

}  // namespace scene
