#pragma once
// What the cars and the track of a race need of the race itself: its path
// and its cars. The race session owns the view and everything it points
// at; the simulation only reads through it.

#include <cstdint>

namespace sim {

class Car;
class TrackPath;

struct RaceView {
    TrackPath* path = nullptr;   // the race's track; null before it is loaded
    Car* const* cars = nullptr;  // carCount cars in race order
    int32_t carCount = 0;
};

}  // namespace sim
