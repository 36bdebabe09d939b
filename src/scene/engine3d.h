#pragma once
// The 3D frame of every tick, and the two tables the whole program shares:
// the sine table and the reciprocal table.

#include <array>
#include <cstdint>

#include "core/alloc_hooks.h"
#include "scene/fixed_q15.h"

namespace scene {

// One full turn in 4096 steps, Q15: entry k = sin(2 pi k / 4096); the cosine
// of k is entry (k + 1024) & 4095.
constexpr int32_t kSineEntries = 4096;
using SineTable = std::array<Q15, kSineEntries>;

// Entry d = 2^30 / d (unsigned, truncated), entry 0 = 1.
constexpr int32_t kReciprocalEntries = 65536;

class Engine3D : public core::HookAllocated {
public:
    // Fills the sine table and makes the reciprocal table when it is missing.
    Engine3D();

    // 0, or negative when the engine cannot be set up.
    int32_t resetEngine3D();
    void beginFrame3D();
    void endFrame3D();
};

// The program's engine; null outside the running game.
Engine3D* engine3D();
// Makes the program's engine with its tables; false when memory runs out.
bool createEngine3D();
void destroyEngine3D();

// The sine table; all zero until an engine has been built.
const SineTable& sineTable();
// The reciprocal table; null until an engine has built it and after it is
// released. The renderer releases it with its arrays, and an exit hook
// releases it if nothing else did.
const uint32_t* reciprocalTable();
void releaseReciprocalTable();

}  // namespace scene
