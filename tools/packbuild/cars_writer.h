#pragma once
// "Cars.bar": the gearbox, handling and collision hull of each car model,
// entry k for model number k + 1 (index form B, found by position). The
// demo set has one entry per car, entry k for car k.

#include <array>
#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

constexpr int kDemoCarCount = 32;

struct CarGearRecord {
    uint16_t topSpeedKmh = 0;
    uint16_t length = 0;  // hundredths of a second of full throttle
    uint16_t rpmBottom = 0;
    uint16_t rpmTop = 0;
    uint16_t steerHalfDegrees = 0;
};

struct CarRecord {
    std::vector<CarGearRecord> gears;  // gear 0 (reverse and standing) first; the count is written as a byte
    uint8_t brakePower = 0;
    uint8_t slideBrake = 0;
    std::array<uint16_t, 4> slideValues{};  // the first two unread; then the slide limit and side slip sources
    std::array<uint16_t, 2> steeringValues{};
    std::array<uint16_t, 4> leanValues{};
    std::array<int16_t, 9> viewValues{};
    std::array<uint16_t, 2> jumpValues{};
    std::array<uint8_t, 2> shiftValues{};
    std::vector<std::array<int16_t, 3>> hull;  // halved: the game doubles every coordinate
};

Bytes writeCarEntry(const CarRecord& car);
// Entries in order, entry k for model number k + 1.
Bytes writeCars(const std::vector<Bytes>& entries);

// Car k of the demo set: top speed from the car table's figures, 4 to 8
// gears, and a hull around the demo car's body block.
CarRecord demoCarRecord(int car);
Bytes demoCars();

}  // namespace packbuild
