/*
 * Builds the demo set's sprites in index order. demoSprites walks the sprite numbers and picks a
 * builder for each: spriteFont for the character-table fonts, countdownSprite for the countdown
 * and placeholderSprite for the rest. A sprite's position in the returned vector is its number, so
 * each pass of the loop has to append exactly one entry.
 */
#include "packbuild/demo_sprites.h"

#include <string>

#include "packbuild/demo_fonts.h"
#include "packbuild/demo_race_banks.h"
#include "packbuild/font_raster.h"

namespace packbuild {
namespace {

constexpr int kSprites = 55;

// A labelled outline, "S" and the sprite's number, in palette indices:
// 1 the outline and letters, 2 a dark fill behind them.
SpriteData placeholderSprite(int index) {
    const FontRaster font("DejaVuSansCondensed-Bold.ttf", 9);
    const std::string text = "S" + std::to_string(index);
    // Leaves three pixels beside the text and two above and below it. Both sizes are narrowed to a
    // byte further down, so a longer label or a larger font must keep them at 255 or less.
    const int w = font.textWidth(text) + 6;
    const int h = font.lineHeight() + 4;
    SpriteModuleData m;
    m.width = static_cast<uint8_t>(w);
    m.height = static_cast<uint8_t>(h);
    m.pixels.assign(static_cast<size_t>(w) * h, 2);
    for (int x = 0; x < w; ++x) {
        m.pixels[x] = m.pixels[static_cast<size_t>(h - 1) * w + x] = 1;
    }
    for (int y = 0; y < h; ++y) {
        m.pixels[static_cast<size_t>(y) * w] = m.pixels[static_cast<size_t>(y) * w + w - 1] = 1;
    }
    int x = 3;
    for (const char c : text) {
        const Glyph g = font.glyphOfByte(static_cast<uint8_t>(c));
        for (int gy = 0; gy < g.height; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                const int px = x + g.left + gx;
                const int py = 2 + font.ascender() - g.top + gy;
                // Coverage from 96 up counts as ink, because the palette has no in-between shades.
                // The bounds test keeps glyph parts that stick out off the outline and inside the
                // pixel array.
                if (g.coverage[static_cast<size_t>(gy) * g.width + gx] >= 96 && px > 0 && py > 0 && px < w - 1 &&
                    py < h - 1) {
                    m.pixels[static_cast<size_t>(py) * w + px] = 1;
                }
            }
        }
        x += g.advance;
    }
    SpriteData s;
    s.modules.push_back(std::move(m));
    s.frameModules.push_back({0, 0, 0, 0});
    s.frames.push_back({1, 0, {0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(h)}});
    // The placeholders keep their palette in ARGB4444, as some sprites do.
    s.paletteFormat = kPaletteArgb4444;
    s.paletteSize = 3;
    // Index 0 is fully transparent and no placeholder pixel uses it; 1 is magenta, 2 a dark grey.
    s.palettes = {{0x00000000, 0xFFFF00FF, 0xFF202020}};
    return s;
}

}  // namespace

std::vector<SpriteData> demoSprites() {
    std::vector<SpriteData> sprites;
    for (int i = 0; i < kSprites; ++i) {
        switch (i) {
            case 1:  // the online request screens' font
                sprites.push_back(
                    spriteFont(0, {"DejaVuSans-Bold.ttf", 11, false}, {{0xFFFFFFFF, 0xFF9AA4B0, 0xFF101010}}));
                break;
            case 2:
                sprites.push_back(
                    spriteFont(1, {"DejaVuSansCondensed.ttf", 12, false},
                               {{0xFFFFFFFF, 0xFF9AA4B0, 0xFF101010}, {0xFFFFE040, 0xFFA08C30, 0xFF101010}}));
                break;
            case 7:  // name entry and rankings: the own row is drawn in the third colour
                sprites.push_back(spriteFont(2, {"DejaVuSans-Bold.ttf", 15, false},
                                             {{0xFFFFFFFF, 0xFF9AA4B0, 0xFF101010},
                                              {0xFFFFE040, 0xFFA08C30, 0xFF101010},
                                              {0xFFFF8C28, 0xFFA05A20, 0xFF101010},
                                              {0xFF6FA8DC, 0xFF40648A, 0xFF101010}}));
                break;
            // The constant must differ from 1, 2 and 7, or the switch does not compile.
            case kCountdownSpriteIndex:
                sprites.push_back(countdownSprite());
                break;
            default:
                sprites.push_back(placeholderSprite(i));
                break;
        }
    }
    return sprites;
}

}  // namespace packbuild
