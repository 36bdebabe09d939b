// The tumbles, drawn up as keys: each row turns the body about one axis,
// fast at first and slowing, shifts it sideways and along by a smooth step
// over its first quarter (the impact throws the car off its own path, and
// it carries on from there), and bounces it in arcs of halving height over
// the first seven tenths of the row before it settles at its last height.
// The shifts start and end without slope, so that they move the car without
// leaving it a speed of their own. The channels are integer arithmetic, as
// the simulation reads them; only the drawn rotation uses floating point.

#include "sim/crash_frames.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kOne = 65536;  // 1.0 of the key curves and the rotations

struct TumbleKeys {
    int16_t frames;
    std::array<int16_t, 3> axis;  // per mille; made unit
    int16_t turn;                 // tenths of a degree about the axis over the row
    int16_t lateral;              // lateral channel at the last frame
    int16_t forwardFrom;
    int16_t forwardTo;
    int16_t bounce;  // height of the first bounce
    int8_t bounces;
    int8_t endHeight;
};

// Rows 0 to 33 by the impact that names them: 24, 4, 3 and 2 a car alone
// against a wall; 20 to 23 and 26 to 33 head-on; 25 and 10 to 12 struck
// from behind; 13 to 15 struck from the side. The others stand unnamed.
constexpr std::array<TumbleKeys, kCrashRows> kTumbles = {{
    {39, {0, 1000, 80}, 1800, 120, 0, 300, 40, 2, 0},        {100, {700, 700, 100}, 5400, -400, 0, 900, 90, 3, 0},
    {43, {80, 1000, 0}, 1600, 60, 0, 200, 30, 1, 0},         {65, {120, 1000, 40}, 2500, -80, 0, 350, 50, 2, 0},
    {73, {1000, 60, 150}, 4200, 0, 0, 500, 120, 3, -2},      {77, {300, 900, 300}, 3000, 250, 0, 600, 60, 2, 0},
    {103, {900, 0, 400}, 5400, -300, 0, 1100, 110, 3, -2},   {160, {0, 200, 1000}, 9000, 500, 0, 1600, 140, 4, -3},
    {59, {500, 800, 0}, 2000, -150, 0, 400, 45, 2, 0},       {28, {0, 1000, 0}, 900, 40, 0, 120, 20, 1, 0},
    {69, {200, 1000, 100}, 2700, 90, 0, 700, 50, 2, 0},      {111, {400, 900, 200}, 4500, -160, 0, 1200, 80, 3, -1},
    {117, {800, 500, 300}, 6300, 140, 0, 1300, 100, 3, -2},  {104, {620, -771, -143}, 1744, -761, 0, 1352, 80, 2, -2},
    {103, {100, -300, 1000}, 3600, 820, 0, 500, 90, 3, -1},  {103, {0, 400, 1000}, 5400, -900, 0, 650, 110, 3, -2},
    {78, {600, 600, 500}, 3300, 200, 0, 500, 60, 2, 0},      {78, {-500, 800, 300}, 3300, -200, 0, 500, 60, 2, 0},
    {111, {1000, 300, 0}, 5000, 100, 0, -700, 90, 3, -1},    {111, {1000, -300, 0}, 5000, -100, 0, -700, 90, 3, -1},
    {115, {1000, 100, 100}, 5400, 60, 0, -900, 120, 3, -2},  {41, {1000, 0, 0}, 1800, 0, 0, -300, 50, 1, 0},
    {93, {1000, -150, 80}, 3600, -120, 0, -700, 100, 3, -1}, {93, {900, 300, -200}, 3600, 180, 0, -650, 90, 3, -1},
    {78, {980, 180, 40}, 1490, 0, 294, 294, 63, 3, 0},       {101, {300, 1000, -100}, 4000, -200, 0, 1100, 70, 3, 0},
    {81, {800, 0, 600}, 3000, 300, 0, -600, 80, 2, -1},      {81, {1000, 200, 0}, 3600, -60, 0, -500, 100, 2, -2},
    {59, {1000, -100, 0}, 1800, 30, 0, -350, 60, 2, 0},      {61, {700, 0, -700}, 2700, -220, 0, -400, 70, 2, -1},
    {61, {700, 0, 700}, 2700, 220, 0, -400, 70, 2, -1},      {79, {1000, 0, 300}, 3600, 100, 0, -550, 90, 2, -2},
    {61, {1000, 0, -200}, 1800, -80, 0, -380, 60, 2, 0},     {81, {900, -400, 0}, 3000, -150, 0, -560, 80, 2, -1},
}};

// Frames that are drawn up by hand: the start of the high-speed crash
// against a wall and the end of a side impact.
constexpr CrashFrame kWallCrashStart[2] = {{{186, 0, 82, 65536}, 0, 10, 294}, {{2196, 399, 97, 65498}, 0, 24, 294}};
constexpr int32_t kWallCrashRow = 24;
constexpr CrashFrame kSideImpactEnd = {{40576, -50501, -9384, 3193}, -761, -2, 1352};
constexpr int32_t kSideImpactRow = 13;

// 3u^2 - 2u^3: from 0 to 1 with no slope at either end.
int64_t smoothStep(int64_t u) {
    return (((u * u) >> 16) * (3 * kOne - 2 * u)) >> 16;
}

// 2u - u^2: fast at first, no slope at the end.
int64_t easeOut(int64_t u) {
    return (u * (2 * kOne - u)) >> 16;
}

int64_t bounceAt(const TumbleKeys& k, int32_t f, int32_t last) {
    const int32_t span = last * 7 / 10;
    if (k.bounces <= 0 || span < k.bounces) {
        return 0;
    }
    const int32_t arc = span / k.bounces;
    if (f >= arc * k.bounces) {
        return 0;
    }
    const int64_t w = static_cast<int64_t>(f % arc) * kOne / arc;
    const int64_t peak = k.bounce >> (f / arc);
    return (peak * 4 * w * (kOne - w)) >> 32;
}

CrashRow buildRow(const TumbleKeys& k) {
    CrashRow row;
    row.frameCount = k.frames;
    const int32_t last = k.frames - 1;
    const int32_t shiftFrames = std::max(8, last / 4);
    const double ax = k.axis[0], ay = k.axis[1], az = k.axis[2];
    const double axisLength = std::sqrt(ax * ax + ay * ay + az * az);
    for (int32_t f = 0; f < k.frames; ++f) {
        CrashFrame& frame = row.frames[static_cast<size_t>(f)];
        const int64_t u = static_cast<int64_t>(f) * kOne / last;
        const int64_t s = smoothStep(std::min<int64_t>(static_cast<int64_t>(f) * kOne / shiftFrames, kOne));
        frame.lateral = static_cast<int32_t>((k.lateral * s) >> 16);
        frame.forward = static_cast<int32_t>(k.forwardFrom + (((k.forwardTo - k.forwardFrom) * s) >> 16));
        frame.height = static_cast<int32_t>(10 + (((k.endHeight - 10) * s) >> 16) + bounceAt(k, f, last));
        const double half = k.turn * kPi / 3600.0 * static_cast<double>(easeOut(u)) / kOne;
        const double sine = std::sin(half) / axisLength;
        frame.rotation = {static_cast<int32_t>(std::lround(ax * sine * kOne)),
                          static_cast<int32_t>(std::lround(ay * sine * kOne)),
                          static_cast<int32_t>(std::lround(az * sine * kOne)),
                          static_cast<int32_t>(std::lround(std::cos(half) * kOne))};
    }
    return row;
}

CrashFrameTable buildTable() {
    CrashFrameTable table;
    for (size_t r = 0; r < kTumbles.size(); ++r) {
        table[r] = buildRow(kTumbles[r]);
    }
    CrashRow& wall = table[kWallCrashRow];
    wall.frames[0] = kWallCrashStart[0];
    wall.frames[1] = kWallCrashStart[1];
    CrashRow& side = table[kSideImpactRow];
    side.frames[static_cast<size_t>(side.frameCount - 1)] = kSideImpactEnd;
    return table;
}

}  // namespace

const CrashFrameTable& crashFrameTable() {
    static const CrashFrameTable table = buildTable();
    return table;
}

}  // namespace sim
