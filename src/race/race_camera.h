#pragma once
// The race's drive of its camera: the field of view, the view for the race
// phase, the camera's tick around the local player's car, the speed shake
// and the 3D view of the engine; and what the camera reads of the car and
// the track.

#include <cstdint>

#include "scene/game_camera.h"

namespace sim {
class Car;
}

namespace race {

class RaceSession;

constexpr float kBaseFieldOfView = 55.0f;  // degrees, before the speed streaks' boost

// Once per race update while the race state lets the player drive.
void updateRaceCamera(RaceSession& session);
// Fast enough, the eye trembles by a few units (the C runtime's rand, so
// never part of a replay); slower, it is still.
void applyCameraShake(RaceSession& session);
// Once per update of the race state: the engine's eye moves toward where
// the camera put it, and the view matrix follows.
void smoothRaceView();
// The camera's view set as the menus and the pause menu set it: the
// player's view also becomes the remembered one in a live race.
void setRaceCameraMode(RaceSession& session, int32_t mode);
// What the camera reads of a car.
scene::CameraCar cameraCarOf(const sim::Car& car);
// What the camera says about the race.
scene::CameraContext cameraContextOf(RaceSession& session);

}  // namespace race
