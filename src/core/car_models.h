#pragma once
// The 32 car models that the menus' car viewer shows: built by the boot
// loading state, deleted by every race load and at exit.

#include <cstdint>

namespace core {

class GameApp;

constexpr int32_t kCarModelCount = 32;

// Builds car k + 1 into slot k for every slot, which loads its model and
// flags its textures as wanted for the next texture pass.
void buildCarModels(GameApp& app);
// Deletes every car model and clears its slot.
void deleteCarModels(GameApp& app);

}  // namespace core
