#include "packbuild/cars_writer.h"

#include <cmath>

#include "packbuild/demo_cars.h"

namespace packbuild {
namespace {

constexpr int kSkippedBytes = 6;

// The top speeds in km/h that the car table shows for cars 0 to 31.
constexpr std::array<uint16_t, kDemoCarCount> kTopSpeedKmh = {350, 290, 330, 260, 320, 295, 263, 315, 324, 310, 305,
                                                              235, 325, 325, 295, 215, 242, 240, 252, 240, 263, 280,
                                                              295, 295, 282, 315, 315, 315, 314, 315, 360, 367};
// The table's acceleration times in hundredths of a second.
constexpr std::array<uint16_t, kDemoCarCount> kAcceleration = {360, 580, 370, 620, 380, 470, 640, 400, 410, 400, 490,
                                                               680, 387, 425, 450, 720, 720, 700, 680, 700, 640, 540,
                                                               470, 460, 600, 410, 390, 360, 480, 470, 330, 340};
// The speed below which the game counts a car as slow: a first gear
// topping out exactly there would divide by zero.
constexpr uint16_t kSlowKmh = 120;

void putBytes(Bytes& out, const uint8_t* bytes, size_t n) {
    out.insert(out.end(), bytes, bytes + n);
}

template <size_t N>
void putU16s(Bytes& out, const std::array<uint16_t, N>& values) {
    for (uint16_t v : values) {
        putU16(out, v);
    }
}

int16_t halved(float v) {
    return static_cast<int16_t>(std::lround(v / 2.0f));
}

// The eight corners of the car's body block in the game's car axes: x
// across, y up, forward along -z; halved as the file stores them.
std::vector<std::array<int16_t, 3>> hullOf(const DemoCarBody& body) {
    std::vector<std::array<int16_t, 3>> hull;
    for (int corner = 0; corner < 8; ++corner) {
        const float x = (corner & 1) != 0 ? body.width / 2 : -body.width / 2;
        const float y = (corner & 2) != 0 ? body.top : body.bottom;
        const float z = (corner & 4) != 0 ? body.length / 2 : -body.length / 2;
        hull.push_back({halved(x), halved(y), halved(z)});
    }
    return hull;
}

}  // namespace

Bytes writeCarEntry(const CarRecord& car) {
    Bytes out;
    out.push_back(static_cast<uint8_t>(car.gears.size()));
    for (const CarGearRecord& g : car.gears) {
        putU16(out, g.topSpeedKmh);
        putU16(out, g.length);
        putU16(out, g.rpmBottom);
        putU16(out, g.rpmTop);
        putU16(out, g.steerHalfDegrees);
    }
    out.insert(out.end(), kSkippedBytes, 0);
    out.push_back(car.brakePower);
    out.push_back(car.slideBrake);
    putU16s(out, car.slideValues);
    putU16s(out, car.steeringValues);
    putU16s(out, car.leanValues);
    for (int16_t v : car.viewValues) {
        putU16(out, static_cast<uint16_t>(v));
    }
    putU16s(out, car.jumpValues);
    putBytes(out, car.shiftValues.data(), car.shiftValues.size());
    putU16(out, static_cast<uint16_t>(car.hull.size()));
    for (const std::array<int16_t, 3>& v : car.hull) {
        for (int16_t c : v) {
            putU16(out, static_cast<uint16_t>(c));
        }
    }
    return out;
}

Bytes writeCars(const std::vector<Bytes>& entries) {
    return writePackContainer(writePositionIndexed(entries));
}

CarRecord demoCarRecord(int car) {
    const auto k = static_cast<size_t>(car);
    CarRecord r;
    const int gearCount = 4 + car % 5;
    const int forward = gearCount - 1;
    // Reverse and standing: no speed of its own, the widest steering.
    r.gears.push_back({0, 100, 1000, 3000, 120});
    // Forward gears share a run to the top speed of about four times the
    // table's acceleration time, the higher gears longer.
    const int total = kAcceleration[k] * 4;
    const int shares = forward * (forward + 3) / 2;
    for (int i = 1; i <= forward; ++i) {
        const double f = std::pow(static_cast<double>(i) / forward, 0.7);
        auto top = static_cast<uint16_t>(std::lround(kTopSpeedKmh[k] * f));
        if (top == kSlowKmh) {
            ++top;
        }
        const auto length = static_cast<uint16_t>(total * (i + 1) / shares);
        const auto steer = static_cast<uint16_t>(std::lround(90 - 60 * f));
        r.gears.push_back({top, length, static_cast<uint16_t>(i == 1 ? 1000 : 3500), 7500, steer});
    }
    r.brakePower = static_cast<uint8_t>(40 + car % 20);
    r.slideBrake = static_cast<uint8_t>(20 + car % 10);
    r.slideValues = {0, 0, static_cast<uint16_t>(90 + car % 7 * 5), static_cast<uint16_t>(240 + car % 4 * 20)};
    r.steeringValues = {static_cast<uint16_t>(65 + car % 4 * 5), 0};
    r.leanValues = {100, 200, 400, 600};
    // How the race camera frames the car: kept for the camera.
    r.viewValues = {300, 900, 150, 40, 0, 10, 0, 0, 0};
    r.jumpValues = {200, 0};
    r.shiftValues = {static_cast<uint8_t>(2 + car % 3), 0};
    r.hull = hullOf(demoCarBody(car + 1));
    return r;
}

Bytes demoCars() {
    std::vector<Bytes> entries;
    for (int car = 0; car < kDemoCarCount; ++car) {
        entries.push_back(writeCarEntry(demoCarRecord(car)));
    }
    return writeCars(entries);
}

}  // namespace packbuild
