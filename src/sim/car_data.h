#pragma once
// "Cars.bar": the gearbox, handling and hull of each car model, one entry
// per model number in an index of form B read by position, and the
// creation of a race car from its entry.

#include <array>
#include <cstdint>
#include <vector>

#include "sim/car.h"

namespace sim {

constexpr int32_t kCarModelCount = 32;

// Row k of the car model table: car k races as "Cars.bar" entry
// modelNumber - 1 with the scene object objectId.
struct CarModelRow {
    int32_t modelNumber = 0;  // the entry + 1
    int32_t objectId = 0;
};
const std::array<CarModelRow, kCarModelCount>& carModelTable();

// One gear as the file holds it.
struct CarGearData {
    uint16_t topSpeedKmh = 0;
    uint16_t length = 0;  // hundredths of a second of full throttle
    uint16_t rpmBottom = 0;
    uint16_t rpmTop = 0;
    uint16_t steerHalfDegrees = 0;
};

// One entry, field by field.
struct CarData {
    int32_t gearCount = 0;  // 2..8, gear 0 included
    std::array<CarGearData, 8> gears{};
    uint8_t brakePower = 0;
    uint8_t slideBrake = 0;
    std::array<uint16_t, 4> slideValues{};  // the last two: slide limit and side slip sources
    std::array<uint16_t, 2> steeringValues{};
    std::array<uint16_t, 4> leanValues{};
    std::array<int16_t, 9> viewValues{};
    std::array<uint16_t, 2> jumpValues{};
    std::array<uint8_t, 2> shiftValues{};
    std::vector<SimVec3> hull;  // as stored, before doubling
};

enum CarLoadResult : int32_t {
    kCarOk = 0,
    kCarPackMissing = -1,  // "Cars.bar" does not open, or memory is short
    kCarNoEntry = -2,      // no entry for the model number
    kCarShortEntry = -3,   // the entry ends before its hull does
    kCarBadGears = -4,     // a gear count outside 2..8
    kCarBadDivisor = -5,   // a forward gear of length 0, a first gear topping out at lowSpeed, no slide limit
    kCarEmptyHull = -6,    // no hull vertices, or more than the hull's 16-bit count holds
    kCarNoTrack = -7,      // no route to stand on, or a start segment outside it
};

// The entry's fields, checked so that the driving model never divides by
// zero; `out` is written only on success.
int32_t parseCarEntry(const uint8_t* entry, size_t size, CarData& out);
int32_t readCarData(int32_t modelId, CarData& out);

// The entry's hull, doubled, as the car's new hull: kCarOk, or
// kCarPackMissing when memory is short (the car keeps its hull).
int32_t readCarHull(Car& car, const CarData& data);
// Fills a new car from its spawn record and its "Cars.bar" entry. On
// failure the car is left as it was and the result says why.
int32_t initCarFromModel(Car& car, const CarSpawnInfo& spawn, const RaceView& race);
// The same from data already read.
int32_t initCarFromData(Car& car, const CarSpawnInfo& spawn, const CarData& data, const RaceView& race);

}  // namespace sim
