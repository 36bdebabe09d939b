#pragma once
// A stand-in for the race camera until it is built: the view sits behind
// and above the player's car and looks a little ahead of it, so that the
// race can be drawn and its frames checked.

namespace race {

class RaceSession;

// Places the engine's view behind the player's car.
void placeStandInCamera(const RaceSession& session);

}  // namespace race
