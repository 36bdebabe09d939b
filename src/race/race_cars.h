#pragma once
// The field of a race: the cars and paints of the grid slots, the race's
// cars on their grid places with their drivers, opponent types and base
// paces, and the eight race car models. Every random draw comes from the
// race stream, so a replay or a restart of a two-player race draws alike.

#include <cstdint>

namespace core {
class GameApp;
}

namespace race {

class RaceSession;

// Failures of the race's own objects, below the scene's results: the
// first is a lack of memory, the others fail the scene.
enum RaceFieldResult : int32_t {
    kFieldOk = 0,
    kFieldNoMemory = -20,    // the path, the minimap, a car, a prop, the weather, the smoke or a car model
    kFieldNoTrack = -21,     // the track's collision data does not load
    kFieldNoCar = -22,       // a car's entry of "Cars.bar" does not load
    kFieldNoCarModel = -23,  // a race car model does not load
};

// The race set-up names cars, paints, a track and an opponent count that
// the tables hold; checked before any of them is looked up.
bool isRaceSetupValid(const core::GameApp& app);
// The car and paint of every grid slot: the players' own, and for the
// others a car of the player's class drawn with a paint that differs from
// the player's when it is the player's car.
void pickOpponentCars(RaceSession& session);
// The cars of the race in car-index order on the race's path, and the
// width of the drivers' name column.
int32_t createRaceCars(RaceSession& session);
// The eight race car models, one per grid slot in its paint.
int32_t createCarModels(RaceSession& session);

}  // namespace race
