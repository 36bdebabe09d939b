#pragma once
// The game's 2D pictures and the target they are drawn into: the canvas over
// the back buffer, the indexed blitters' state, the sprites of "sprites.bar"
// and the banks of "sprites2.bar", each with the need bytes that say which
// the next load keeps, and the index of its pack.

#include <array>
#include <cstdint>
#include <memory>

#include "content/canvas2d.h"
#include "content/pack_stream.h"
#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "content/sprite_blit.h"

namespace content {

struct SpriteSet {
    Canvas2D canvas;  // bound to the back buffer by the display, at the layout in force
    std::unique_ptr<SpriteBlitState> spriteBlitState;  // made with the application object
    // Made by the first loadSpriteBanks; states set the need bytes before
    // they call it.
    std::unique_ptr<SpriteTable> sprites;
    std::array<uint8_t, kSpriteCount> spriteNeeded{};
    PackOffsetTable spriteIndex;
    // Made by the first loadSprites2Banks.
    std::unique_ptr<SpriteBankTable> spriteBanks;
    std::array<uint8_t, kSpriteBankCount> spriteBankNeeded{};
    PackOffsetTable spriteBankIndex;
};

}  // namespace content
