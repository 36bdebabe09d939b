#pragma once
// What the race keeps for drawing itself: the frame's draw lists of scene
// objects, the speed-streak rays, the bonus message and the finish view's
// figure. The race session holds one of each.

#include <array>
#include <cstdint>

#include "math/matrix_q15.h"

namespace scene {
class MeshNode;
}

namespace race {

// A list threaded through the nodes' own links; rebuilt every frame, owns nothing.
struct DrawList {
    scene::MeshNode* first = nullptr;
    scene::MeshNode* last = nullptr;
};

constexpr int32_t kStreakRings = 8;
constexpr int32_t kStreakRays = 40;
constexpr int32_t kStreakSegments = 7;
constexpr int32_t kStreakFree = -2;
constexpr int32_t kStreakWaiting = -1;

// Four screen points, in pixels.
struct StreakQuad {
    std::array<int16_t, 4> x{};
    std::array<int16_t, 4> y{};
};

// Up to 40 thin wedges from the middle of the screen to its edge. Ray r
// covers the angles 9r to 9r + 3 degrees; its quad k runs from ring k to
// ring 7, the screen-sized rectangle.
struct SpeedStreaks {
    std::array<int32_t, kStreakRings> radiusX{};  // half-width of ring i, pixels
    std::array<int32_t, kStreakRings> radiusY{};
    int32_t activeStreaks = 0;                 // rays not free
    std::array<int32_t, kStreakRays> state{};  // kStreakFree, kStreakWaiting or the segment 0..6 shown
    std::array<int32_t, kStreakRays> timer{};  // updates since the ray's last step: 0 or 1
    std::array<StreakQuad, kStreakRays * kStreakSegments> quads{};  // quad 7r + k
};

constexpr int32_t kBonusTextSize = 128;
constexpr int32_t kBonusFrames = 20;

struct BonusMessage {
    int32_t bonusTimer = 0;  // frames left; 20 when set
    std::array<char, kBonusTextSize> bonusText{};
};

constexpr int32_t kPoseSlots = 10;

// The finishers of a two-player race in finishing order: the player numbers
// that the link reports (which the overlay checks) and their finish values,
// a race time in milliseconds or a score.
struct FinishRanking {
    static constexpr int32_t kMaxRows = 9;
    int32_t count = 0;
    std::array<int32_t, kMaxRows> order{};
    std::array<int32_t, kMaxRows> values{};
};

}  // namespace race
