#pragma once
// The frame size the context was bound with (400 by 240, or 240 by 400 in
// the portrait layout): the bounds that projection clamps to.

#include <cstdint>

#include "render/render_context.h"

namespace render {

struct ScreenSize {
    int32_t width;
    int32_t height;
};

inline ScreenSize gameScreenSize(const RenderContext& context) {
    return {context.frameWidth, context.frameHeight};
}

}  // namespace render
