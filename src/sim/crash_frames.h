#pragma once
// The built-in tumbles of a crash: 34 rows of up to 160 frames, played
// one frame per tick.

#include <array>
#include <cstdint>

namespace sim {

struct CrashFrame {
    std::array<int32_t, 4> rotation{};  // unit quaternion x, y, z, w of the drawn body (65536 = 1.0)
    int32_t lateral = 0;                // along the car's side axis
    int32_t height = 0;                 // above the road; below 0 puts the body on the road
    int32_t forward = 0;                // along the car's forward axis
};

struct CrashRow {
    static constexpr int32_t kMaxFrames = 160;
    int32_t frameCount = 0;
    std::array<CrashFrame, kMaxFrames> frames{};  // frameCount of them; the rest zero
};

constexpr int32_t kCrashRows = 34;
using CrashFrameTable = std::array<CrashRow, kCrashRows>;

// Built once. Only the second differences of the lateral and forward
// channels move the car, so a constant added to either changes nothing.
const CrashFrameTable& crashFrameTable();

}  // namespace sim
