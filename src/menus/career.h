#pragma once
// The career record that GameApp holds.

#include <cstdint>

#include "core/alloc_hooks.h"

namespace menus {

class Career : public core::HookAllocated {
public:
    // Reads "data.sav" once per career: 0, -1 no file, -2 wrong magic.
    int32_t loadCareer();
    // Saves the game; the caller frees the record afterwards.
    void destroyCareer();

private:
    bool loaded = false;
};

}  // namespace menus
