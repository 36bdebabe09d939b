#pragma once
// What the cars and the track of a race need of the race itself: its path
// and its cars, the session's phase and countdown, the counters the
// simulation raises for the mission objectives, the weather, the game's
// driving settings and tables, and the sounds the simulation asks for. The
// race session owns the view and everything it points at; the simulation
// reads through it and writes only the counters and the sound requests.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sim {

class Car;
class TrackPath;
struct EasingTables;
struct OpponentTables;

// The settings the driving model reads; the game's defaults.
struct DrivingSettings {
    uint8_t controlScheme = 2;  // 2 keys, 1 tilt
    uint16_t assistPreset = 4;  // 0 to 5
    uint8_t assistSlide = 1;    // a wider slide, and no automatic slide
    uint8_t assistBrake = 0;    // stronger brakes
    uint8_t brakeScaleOption = 0;
    int32_t topSpeedCap = 90;  // percent of its top speed a player car may reach
};

// A sound effect the simulation asks for: the race audio plays the list
// after the tick and clears it; an effect that still plays is not started
// again.
struct SoundRequest {
    int32_t effect = 0;
    bool looped = false;
};

class SoundRequests {
public:
    static constexpr int32_t kCapacity = 8;

    // A request already pending is not added twice. bounded: a full list
    // drops the request.
    void request(int32_t effect, bool looped);
    void clear() { count_ = 0; }
    int32_t count() const { return count_; }
    const SoundRequest& operator[](int32_t i) const { return items_[static_cast<size_t>(i)]; }

private:
    std::array<SoundRequest, kCapacity> items_{};
    int32_t count_ = 0;
};

struct RaceView {
    RaceView() = default;
    RaceView(TrackPath* path, Car* const* cars, int32_t carCount) : path(path), cars(cars), carCount(carCount) {}

    TrackPath* path = nullptr;   // the race's track; null before it is loaded
    Car* const* cars = nullptr;  // carCount cars in car-index order: the car list
    int32_t carCount = 0;

    // The race session's.
    int32_t phase = 0;           // 0 while racing
    int32_t countdownTicks = 0;  // above 0 while the start countdown runs
    int32_t countdownStep = 0;   // 0 before the countdown starts, up to 6
    int32_t carHitCount = 0;     // the local player's hits on cars and crash contacts
    int32_t propHitCount = 0;    // props the local player knocked over
    bool fieldDense = false;     // rain, fog or snow thick enough to matter

    // The game's.
    int32_t raceTrack = 1;       // track identifier 1 to 8
    bool sessionActive = false;  // a two-player race
    DrivingSettings settings;
    const EasingTables* easing = nullptr;       // null: the tables the boot builds, made here
    const OpponentTables* opponents = nullptr;  // null: the boot's values

    SoundRequests sounds;
};

// The car at the path's player index; null when there is none.
Car* playerCarOf(const RaceView& race);
const EasingTables& easingTablesOf(const RaceView& race);
// The boot's words: turn rates and lean scales.
int32_t turnRateStill(const RaceView& race);
int32_t turnRateMid(const RaceView& race);
int32_t turnRateFast(const RaceView& race);
int32_t leanScalePitch(const RaceView& race);
int32_t leanScaleRoll(const RaceView& race);

}  // namespace sim
