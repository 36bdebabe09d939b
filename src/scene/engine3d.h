#pragma once
// The 3D frame of every tick.

#include <cstdint>

#include "core/alloc_hooks.h"

namespace scene {

class Engine3D : public core::HookAllocated {
public:
    // 0, or negative when the engine cannot be set up.
    int32_t resetEngine3D();
    void beginFrame3D();
    void endFrame3D();
};

// The program's engine; null outside the running game.
Engine3D* engine3D();
// Makes the program's engine; false when memory runs out.
bool createEngine3D();
void destroyEngine3D();

}  // namespace scene
