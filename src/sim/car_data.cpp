/*
 * Turns an entry of "Cars.bar" into a car ready to race. The entry is parsed into a CarData and
 * checked as a whole before a car is touched; initCarFromData then builds the hull, places the car
 * on its route and scales the stored numbers to the driving model's units. The car needs its route
 * beforehand. Fields that are not set here keep what they held, so the code counts on a newly
 * created car for the rest.
 */
#include "sim/car_data.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "sim/internal/pack_entry.h"

namespace sim {
namespace {

constexpr const char* kCarsFile = "Cars.bar";
constexpr int32_t kSmallestGearCount = 2;
constexpr int32_t kLargestGearCount = 8;  // the car holds eight gear records
constexpr int32_t kSkippedBytes = 6;
constexpr int32_t kLowSpeed = 142;  // model speed below which a car counts as slow
constexpr int32_t kOpponentTopGearPercent = 130;
constexpr int32_t kStartGrip = 0x100000;
constexpr int32_t kStartRpm = 1000;
constexpr uint32_t kGroundContact = 0x200;

// Whole division drops the remainder: 100 km/h gives 118.
int32_t modelSpeedOf(int32_t kmh) {
    return kmh * 160 / 135;
}

// Whether the driving model can divide by what the entry gives: every
// forward gear's length, the first gear's speed range and the slide limit.
bool dividesSafely(const CarData& d) {
    // Starts at 1: gear 0 does not drive forward and may have a length of 0.
    for (int32_t i = 1; i < d.gearCount; ++i) {
        if (d.gears[static_cast<size_t>(i)].length == 0) {
            return false;
        }
    }
    // The first gear's range is taken from lowSpeed up to its top speed.
    return modelSpeedOf(d.gears[1].topSpeedKmh) != kLowSpeed && d.slideValues[2] != 0;
}

CollisionHull* makeHull(const CarData& data) {
    auto* hull = new CollisionHull;
    if (hull == nullptr) {
        return nullptr;
    }
    hull->vertices = base::allocArray<SimVec3>(data.hull.size());
    if (hull->vertices == nullptr) {
        delete hull;
        return nullptr;
    }
    // Fits 16 bits because parseCarEntry refuses more than INT16_MAX vertices; data from elsewhere
    // has to keep that limit too.
    hull->vertexCount = static_cast<int16_t>(data.hull.size());
    int32_t smallestZ = 99999, largestZ = -99999, widest = 0;
    for (size_t i = 0; i < data.hull.size(); ++i) {
        const SimVec3& v = data.hull[i];
        const SimVec3 doubled = {v.x * 2, v.y * 2, v.z * 2};
        hull->vertices[i] = doubled;
        smallestZ = std::min(smallestZ, doubled.z);
        largestZ = std::max(largestZ, doubled.z);
        widest = std::max(widest, std::abs(doubled.x));
    }
    // The front lies toward negative z: stored z from -120 to 90 is doubled to -240 to 180, which
    // gives a front of 240 and a rear of 180.
    hull->frontLength = -smallestZ;
    hull->rearLength = largestZ;
    hull->halfWidth = widest;
    return hull;
}

template <typename T, size_t N>
void readValues(ByteCursor& c, std::array<T, N>& values, uint32_t (ByteCursor::*read)()) {
    for (T& v : values) {
        v = static_cast<T>((c.*read)());
    }
}

}  // namespace

const std::array<CarModelRow, kCarModelCount>& carModelTable() {
    // Car k races as entry k with object k + 1, the object the menus show.
    static const std::array<CarModelRow, kCarModelCount> table = [] {
        std::array<CarModelRow, kCarModelCount> rows{};
        for (int32_t k = 0; k < kCarModelCount; ++k) {
            rows[static_cast<size_t>(k)] = {k + 1, k + 1};
        }
        return rows;
    }();
    return table;
}

int32_t parseCarEntry(const uint8_t* entry, size_t size, CarData& out) {
    ByteCursor c(std::span<const uint8_t>(entry, size));
    CarData d;
    d.gearCount = c.i8();
    // Tested before the range, so that an empty entry is reported as short and not as one with bad
    // gears.
    if (!c.ok()) {
        return kCarShortEntry;
    }
    // Two is the least, gear 0 and one forward gear, since later code reads gears[1] without a
    // test. The upper limit keeps the loop below inside the gear array.
    if (d.gearCount < kSmallestGearCount || d.gearCount > kLargestGearCount) {
        return kCarBadGears;
    }
    for (int32_t i = 0; i < d.gearCount; ++i) {
        CarGearData& g = d.gears[static_cast<size_t>(i)];
        g.topSpeedKmh = static_cast<uint16_t>(c.u16());
        g.length = static_cast<uint16_t>(c.u16());
        g.rpmBottom = static_cast<uint16_t>(c.u16());
        g.rpmTop = static_cast<uint16_t>(c.u16());
        g.steerHalfDegrees = static_cast<uint16_t>(c.u16());
    }
    c.skip(kSkippedBytes);
    d.brakePower = static_cast<uint8_t>(c.u8());
    d.slideBrake = static_cast<uint8_t>(c.u8());
    readValues(c, d.slideValues, &ByteCursor::u16);
    readValues(c, d.steeringValues, &ByteCursor::u16);
    readValues(c, d.leanValues, &ByteCursor::u16);
    readValues(c, d.viewValues, &ByteCursor::u16);
    readValues(c, d.jumpValues, &ByteCursor::u16);
    readValues(c, d.shiftValues, &ByteCursor::u8);
    const uint32_t vertices = c.u16();
    // One test for all the reads since the gear count: until then the values only went into d,
    // which is dropped on failure.
    if (!c.ok()) {
        return kCarShortEntry;
    }
    // bounded: the hull keeps its vertex count in 16 signed bits.
    if (vertices == 0 || vertices > INT16_MAX) {
        return kCarEmptyHull;
    }
    // Six bytes a vertex, three 16-bit numbers. Tested before the resize, so a short entry fails
    // before room is made for vertices it does not hold.
    if (!c.holds(uint64_t{vertices} * 6)) {
        return kCarShortEntry;
    }
    d.hull.resize(vertices);
    for (SimVec3& v : d.hull) {
        // A braced list is evaluated from left to right, so x, y and z are read in stored order.
        v = {c.i16(), c.i16(), c.i16()};
    }
    if (!dividesSafely(d)) {
        return kCarBadDivisor;
    }
    // The only write to out: a failed parse leaves the caller's data as it was.
    out = std::move(d);
    return kCarOk;
}

int32_t readCarData(int32_t modelId, CarData& out) {
    std::vector<uint8_t> entry;
    const int32_t read = readPackEntry(kCarsFile, modelId, entry);
    if (read != kEntryOk) {
        // Only a missing pack is told apart; every other failed read becomes kCarNoEntry.
        return read == kEntryPackMissing ? kCarPackMissing : kCarNoEntry;
    }
    return parseCarEntry(entry.data(), entry.size(), out);
}

int32_t readCarHull(Car& car, const CarData& data) {
    CollisionHull* hull = makeHull(data);
    if (hull == nullptr) {
        return kCarPackMissing;
    }
    // Deleted only once the new hull exists, so a failure leaves the car with its old one.
    delete car.hull;
    car.hull = hull;
    return kCarOk;
}

int32_t initCarFromModel(Car& car, const CarSpawnInfo& spawn, const RaceView& race) {
    CarData data;
    const int32_t read = readCarData(spawn.modelId, data);
    return read != kCarOk ? read : initCarFromData(car, spawn, data, race);
}

int32_t initCarFromData(Car& car, const CarSpawnInfo& spawn, const CarData& data, const RaceView& race) {
    const TrackRoute* route = car.route;
    // Comes before the first write to the car, and the neighbouring segments below are looked up
    // from a segment known to be on the route.
    if (route == nullptr || spawn.startSegment < 0 || spawn.startSegment >= route->segmentCount) {
        return kCarNoTrack;
    }
    if (int32_t r = readCarHull(car, data); r != kCarOk) {
        return r;
    }
    car.driverName = spawn.name;
    car.finished = 0;
    car.brakeScale = 100;
    // Where the car starts.
    car.currentSegment = spawn.startSegment;
    car.previousSegment = segmentBehind(*route, spawn.startSegment, 1);
    car.nextSegment = segmentAhead(*route, spawn.startSegment, 1);
    car.position = car.previousPosition = spawn.startPosition != nullptr ? *spawn.startPosition : SimVec3{};
    car.groundHeight = car.position.y;
    const SimVec3 angles = spawn.startAngles != nullptr ? *spawn.startAngles : SimVec3{};
    car.pitch = angles.x;
    car.yaw = angles.y;
    car.roll = angles.z;
    // Needs the three angles above, and gives the axes their first values.
    buildCarMatrix(car);
    // The gearbox.
    for (int32_t i = 0; i < data.gearCount; ++i) {
        const CarGearData& in = data.gears[static_cast<size_t>(i)];
        CarGear& g = car.gears[static_cast<size_t>(i)];
        g.topSpeed = modelSpeedOf(in.topSpeedKmh);
        // The entry counts hundredths of a second: 250 gives 10240, two and a half seconds of full
        // throttle.
        g.length = in.length * 4096 / 100;
        g.rpmBottom = in.rpmBottom;
        g.rpmTop = in.rpmTop;
        // A full turn is 720 half degrees or 2048 angle units: 90 gives 256, and then 384 for the
        // player.
        g.steerAngle = in.steerHalfDegrees * 2048 / 720;
        if (spawn.isPlayer != 0) {
            g.steerAngle = g.steerAngle * 3 / 2;
        }
    }
    const CarGear& last = car.gears[static_cast<size_t>(data.gearCount - 1)];
    car.firstGearLength = car.gears[1].length;
    car.topGear = data.gearCount - 1;
    // Taken before an opponent's top gear is raised further down, so this field keeps the speed as
    // read.
    car.topSpeed = last.topSpeed;
    car.topRpm = last.rpmTop;
    // Handling.
    car.brakePower = data.brakePower;
    car.slideBrake = data.slideBrake;
    car.coastDrag = data.slideBrake * 60 / 100;
    // A stored 150 gives 4096, and 75 gives 2048.
    car.steerSpeed = car.baseSteerSpeed =
        static_cast<int32_t>(static_cast<float>(data.steeringValues[0]) / 150.0f * 4096.0f);
    car.slideBuild = 1;
    car.slideDecay = 3;
    car.slideLimitBase = data.slideValues[2] * 5 / 2;
    car.sideSlipScale = data.slideValues[3] * 2 / 3;
    car.gear = 1;
    car.lowSpeed = car.jumpSpeed = kLowSpeed;
    car.contactFlags = kGroundContact;
    car.engineRpm = kStartRpm;
    car.shiftTime = data.shiftValues[0];
    // About a third more than the stored value: 256 gives 341.
    car.jumpThreshold = data.jumpValues[0] + data.jumpValues[0] * 85 / 256;
    std::copy(data.viewValues.begin(), data.viewValues.end(), car.viewValues.begin());
    std::copy(data.leanValues.begin(), data.leanValues.end(), car.leanValues.begin());
    // Laps: a car on segment 0 arms its lap count when it crosses the line.
    const bool onStartLine = spawn.startSegment == 0;
    car.lapQuarter = onStartLine ? -1 : 0;
    car.currentQuarter = onStartLine ? 3 : 0;
    car.raceDistance = -1;
    car.edgeSide = 1;
    car.segmentFraction = 4095;
    car.grip = kStartGrip;
    car.racePosition = spawn.startPlace;
    car.sessionWords = {0, 0, 0, 4};
    // Has to come before the opponent's fields are set below, which it would otherwise wipe; the
    // player's car keeps the cleared values, lane aside.
    car.ai = {};
    car.ai.lane = 999;
    car.netShadow = {0, -1};
    car.startAngles = angles;
    car.netTarget = car.netPreviousTarget = car.position;
    if (spawn.isPlayer == 0) {
        car.ai.startPlace = spawn.startPlace;
        car.ai.firstCounter = -1;
        car.ai.opponentType = spawn.opponentType;
        car.ai.aiMode = spawn.aiMode;
        CarGear& top = car.gears[static_cast<size_t>(car.topGear)];
        // A top gear of 200 becomes 260, while car.topSpeed stays at 200.
        top.topSpeed = top.topSpeed * kOpponentTopGearPercent / 100;
    }
    if (spawn.isRacing == 0) {
        car.flags |= kCarNotRacing;
        // One less than the start without wrapping round the route, so a start on segment 0 gives
        // -1.
        car.skipSegment = spawn.startSegment - 1;
    } else {
        car.skipSegment = 0;
    }
    const TrackPath* path = race.path;
    // The player begins with the number of cars remaining, or 0 without a path; an opponent begins
    // with its own start place.
    car.bestPosition = spawn.isPlayer != 0 ? (path != nullptr ? path->carsRemaining : 0) : spawn.startPlace;
    return kCarOk;
}

}  // namespace sim
