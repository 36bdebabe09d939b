#pragma once
// Drawing the race, once per frame: the sky, the scene objects, the track
// props, the skid ribbons, the cars with their shadows, light flares and
// smoke, then the 2D layer of streaks, HUD, countdown and finish views.

#include <cstdint>

namespace scene {
class MeshNode;
}
namespace sim {
class Car;
}

namespace race {

class RaceSession;
struct DrawList;

// The object that bobs up and down in the near list.
constexpr uint32_t kBobbingObject = 2586;

// The whole race frame.
void drawRaceSession(RaceSession& session);

// The steps of drawRaceSession.
void updatePropNodes(RaceSession& session);
void drawSky(RaceSession& session);
void buildSceneDrawLists(RaceSession& session);
// Before the first node of greater depth (rising) or of smaller depth
// (falling): nodes of equal depth keep the order they came in.
void insertByViewDepth(DrawList& list, scene::MeshNode& node, bool rising);
void prepareCarModels(RaceSession& session);
void drawRaceCars(RaceSession& session);
void drawCarLightsAndSmoke(RaceSession& session);

// A car waiting to reappear after a respawn blinks: hidden 4 frames of
// every 8 while its timer runs down.
bool hiddenByRespawnBlink(int32_t respawnTimer);
// The alpha (0..255) of the wheel-spin marks: opaque up to half of first
// gear's rev band, then fading.
int32_t wheelSpinAlpha(const sim::Car& car);
// The camera's bumper view, in which the player's car is not drawn.
bool isBumperView(const RaceSession& session);

}  // namespace race
