#pragma once
// The game-screen size as the display keeps it (400 by 240, or 240 by 400 in
// the portrait layout): the bounds that projection clamps to.

#include <cstdint>

#include "core/display.h"

namespace render {

struct ScreenSize {
    int32_t width;
    int32_t height;
};

inline ScreenSize gameScreenSize() {
    const core::Display& d = core::display();
    return {d.gameWidth, d.gameHeight};
}

}  // namespace render
