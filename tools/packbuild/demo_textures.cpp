/*
 * Paints the demo textures procedurally, as palette indices with RGB565 palettes. Each builder
 * sets up an entry through paletted, then hands paint a function that returns the index for a
 * texel; colours come from ramp and irregular surfaces from noise and hash. No random state is
 * involved, so repeated runs give the same texels. In the keyed formats index 0 is the transparent
 * one, while the alpha format packs opacity and colour into one byte through alphaIndex.
 * demoTextures calls the builders and returns the entries sorted by id.
 */
#include "packbuild/demo_textures.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "scene/car_textures.h"

namespace packbuild {
namespace {

// Channels are plain ints, so sums and differences may leave 0 to 255 on the way; rgb565 clamps
// them at the end.
struct Rgb {
    int r, g, b;
};

// Drops the low bits to get 5 bits of red, 6 of green and 5 of blue. {255, 110, 0} becomes 31, 27
// and 0, packed as 0xFB60.
uint16_t rgb565(Rgb c) {
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return static_cast<uint16_t>((clamp(c.r) >> 3) << 11 | (clamp(c.g) >> 2) << 5 | (clamp(c.b) >> 3));
}

// Blends from a at t = 0 to b at t = scale, which must not be zero. Integer division cuts toward
// zero: halfway from 245 to 230 is 245 - 7 = 238.
Rgb mix(Rgb a, Rgb b, int t, int scale) {
    return {a.r + (b.r - a.r) * t / scale, a.g + (b.g - a.g) * t / scale, a.b + (b.b - a.b) * t / scale};
}

// n colours from a to b.
std::vector<uint16_t> ramp(Rgb a, Rgb b, int n) {
    std::vector<uint16_t> colours;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the last colour exactly b; the lower bound of 1 avoids a
        // division by zero for a single colour. Four steps from 20 to 90 give 20, 43, 66 and 90.
        colours.push_back(rgb565(mix(a, b, i, std::max(n - 1, 1))));
    }
    return colours;
}

// A repeatable value 0..255 for a lattice point.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so the overflow here is harmless and the values are
    // the same on every platform.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) & 255u;
}

// Smooth value noise 0..255 over cells of `cell` texels, tiling over width
// and height (multiples of the cell).
int noise(uint32_t x, uint32_t y, uint32_t cell, uint32_t width, uint32_t height, uint32_t seed) {
    // The number of cells across and down. Corner coordinates are taken modulo these, which makes
    // the texture tile: with width 64 and cell 8, texel 63 lies in cell 7 and its right corner is
    // 8 % 8 = 0, the same lattice point the left edge starts from.
    const uint32_t cx = width / cell, cy = height / cell;
    const uint32_t x0 = x / cell, y0 = y / cell;
    const int fx = static_cast<int>(x % cell), fy = static_cast<int>(y % cell);
    const int c = static_cast<int>(cell);
    const int a = static_cast<int>(hash(x0 % cx, y0 % cy, seed));
    const int b = static_cast<int>(hash((x0 + 1) % cx, y0 % cy, seed));
    const int d = static_cast<int>(hash(x0 % cx, (y0 + 1) % cy, seed));
    const int e = static_cast<int>(hash((x0 + 1) % cx, (y0 + 1) % cy, seed));
    // Blends the two upper corners and the two lower ones across x, then the two results down y.
    // The outcome stays between the corner values and so within 0 to 255.
    const int top = a + (b - a) * fx / c;
    const int bottom = d + (e - d) * fx / c;
    return top + (bottom - top) * fy / c;
}

// Creates an entry with one palette and a texel array of w * h zeros. paint writes into that array
// without resizing it, so entries have to come from here first.
TextureEntry paletted(uint16_t id, uint16_t w, uint16_t h, uint16_t format, std::vector<uint16_t> palette) {
    TextureEntry t;
    t.id = id;
    t.width = w;
    t.height = h;
    t.format = format;
    t.palettes.push_back(std::move(palette));
    t.texels.assign(static_cast<size_t>(w) * h, 0);
    return t;
}

// Calls index(x, y) for the texels row by row and stores the result as a byte. The function must
// return an index that the palette has, as nothing is checked here. Where a lambda has several
// return statements they must all have the same type, hence the casts to int in the builders.
template <typename F>
void paint(TextureEntry& t, F index) {
    for (uint32_t y = 0; y < t.height; ++y) {
        for (uint32_t x = 0; x < t.width; ++x) {
            t.texels[y * t.width + x] = static_cast<uint8_t>(index(x, y));
        }
    }
}

// Noise over a ramp of n colours.
TextureEntry noisy(uint16_t id, uint16_t size, Rgb dark, Rgb light, int n, uint32_t cell, uint32_t seed) {
    TextureEntry t = paletted(id, size, size, kTexturePaletted, ramp(dark, light, n));
    paint(t, [&](uint32_t x, uint32_t y) {
        // Three parts smooth noise and one part grain per texel, which stays within 0 to 255.
        // Scaling by n / 256 then gives 0 to n - 1: with 16 colours, 128 becomes 8 and 255 becomes
        // 15. The size must be a multiple of the cell for the noise to tile.
        const int v = (noise(x, y, cell, size, size, seed) * 3 + static_cast<int>(hash(x, y, seed + 7))) / 4;
        return v * n / 256;
    });
    return t;
}

// Index-alpha index byte for palettes of at most 8 colours: 5 opacity bits
// over 3 colour bits.
uint8_t alphaIndex(int opacity31, int colour) {
    // Opacity is clamped but colour is not: above 7 it would spill into the opacity bits. Full
    // opacity with colour 1 is 31 * 8 + 1 = 249.
    return static_cast<uint8_t>((std::clamp(opacity31, 0, 31) << 3) | colour);
}

int square(int v) {
    return v * v;
}

// --- the game's own ids -------------------------------------------------

TextureEntry marker(uint16_t id, Rgb colour) {
    // Two by two checks of 4 texels, in the given colour and white.
    TextureEntry t = paletted(id, 8, 8, kTexturePaletted, {rgb565(colour), rgb565({255, 255, 255})});
    paint(t, [](uint32_t x, uint32_t y) { return ((x / 4) + (y / 4)) & 1; });
    return t;
}

TextureEntry wheelBlur() {
    TextureEntry t = paletted(20900, 64, 64, kTexturePaletted, ramp({20, 20, 22}, {150, 150, 155}, 16));
    paint(t, [](uint32_t x, uint32_t y) {
        const int d = square(static_cast<int>(x) - 32) + square(static_cast<int>(y) - 32);
        if (d > 30 * 30) {
            return 1;  // tyre wall
        }
        if (d > 20 * 20) {
            return 3 + static_cast<int>(hash(x / 2, y / 2, 5) & 1);
        }
        // Within the rim d is at most 400, so d / 80 gives 0 to 5 and the indices run from 8 to
        // 13, stepping brighter toward the outside.
        return 8 + (d / 80) % 8;  // rim, blurred in rings
    });
    return t;
}

// A wheel seen from the side: tyre, silver rim with eight spokes and a hub;
// outside the disc, the tread.
TextureEntry wheel() {
    // Indices 0 to 3 are the dark rubber and 4 to 7 the silver. The tests below go from the
    // outside inward, each relying on the earlier ones having returned.
    std::vector<uint16_t> palette = ramp({12, 12, 14}, {60, 60, 64}, 4);
    const std::vector<uint16_t> rim = ramp({120, 120, 128}, {225, 225, 232}, 4);
    palette.insert(palette.end(), rim.begin(), rim.end());
    TextureEntry t = paletted(kWheelTexture, 32, 32, kTexturePaletted, palette);
    paint(t, [](uint32_t ux, uint32_t uy) {
        const int x = static_cast<int>(ux) - 16, y = static_cast<int>(uy) - 16;
        const int d = square(x) + square(y);
        if (d > 16 * 16) {
            return (ux + uy) % 4 == 0 ? 2 : 1;  // tread
        }
        if (d > 11 * 11) {
            return 0;  // tyre wall
        }
        if (d < 3 * 3) {
            return 7;  // hub
        }
        // Eight spokes over a darker rim.
        return (std::abs(x) < 2 || std::abs(y) < 2 || std::abs(x - y) < 2 || std::abs(x + y) < 2) ? 6 : 4;
    });
    return t;
}

// Four puffs, one per quarter cell; density decides how thick.
TextureEntry smoke(uint16_t id, int density) {
    TextureEntry t = paletted(id, 64, 64, kTexturePalettedKeyed, ramp({120, 120, 125}, {245, 245, 245}, 8));
    paint(t, [&](uint32_t x, uint32_t y) {
        const int cx = static_cast<int>(x % 32) - 16, cy = static_cast<int>(y % 32) - 16;
        const int cell = static_cast<int>((x / 32) + 2 * (y / 32));
        // The puffs grow from cell to cell, with radii of 9, 11, 13 and 15 texels. The noise adds
        // up to 7 more, which makes the outline ragged.
        const int radius = 9 + cell * 2;
        const int wobble = noise(x, y, 8, 64, 64, 40 + static_cast<uint32_t>(density)) / 32;
        const int d = square(cx) + square(cy);
        // The second test punches holes into thin smoke. At density 8 the limit is 16 and no texel
        // is dropped; at density 2 it is 10, so hash remainders 10 to 15 become holes.
        if (d > square(radius + wobble) || static_cast<int>(hash(x, y, 3) % 16) >= density + 8) {
            return 0;  // transparent
        }
        // Brightest in the middle: for radius 9 the centre gives 81 * 7 / 82 = 6 and so index 7,
        // and texels at or beyond the radius give index 1. The leading 1 keeps the puff off the
        // transparent index.
        return 1 + std::min(6, (square(radius) - std::min(d, square(radius))) * 7 / (square(radius) + 1));
    });
    return t;
}

TextureEntry skidMark() {
    TextureEntry t = paletted(30921, 32, 32, kTexturePalettedKeyed, ramp({15, 15, 15}, {60, 60, 60}, 4));
    paint(t, [](uint32_t x, uint32_t y) {
        if (x < 3 || x > 28) {
            return 0;
        }
        // Grooves run along v at every sixth column, and cross cuts repeat every 8 rows. The term
        // x / 6 * 3 shifts the cuts by 3 rows from one column block to the next, so the blocks
        // look staggered.
        const bool groove = (x % 6) == 2 || ((y + x / 6 * 3) % 8) == 0;
        return groove ? 0 : 1 + static_cast<int>(hash(x, y, 9) % 3);
    });
    return t;
}

// White to transparent across u, for the ribbons and the speed streaks.
TextureEntry streak(uint16_t id) {
    TextureEntry t = paletted(id, 32, 32, kTexturePalettedAlpha, {rgb565({255, 255, 255}), rgb565({200, 220, 255})});
    paint(t, [&](uint32_t x, uint32_t y) {
        const int across = 31 - std::abs(static_cast<int>(y) * 2 - 31);  // 0 at the edges, 31 in the middle
        // Only id 30950 also fades along u. At row 15, where across is 30, its opacity at x = 16
        // is 30 * 16 / 31 = 15, while the other streak has 30 over the full width.
        const int along = id == 30950 ? static_cast<int>(x) : 31;
        return alphaIndex(across * along / 31, static_cast<int>(y & 1));
    });
    return t;
}

// Chevrons in palette index 1 on transparent index 0: the race rewrites
// colour 1 with the guide's colour.
TextureEntry guide() {
    TextureEntry t = paletted(30923, 32, 32, kTexturePalettedKeyed, {rgb565({0, 0, 0}), rgb565({40, 220, 60})});
    paint(t, [](uint32_t x, uint32_t y) {
        // Adding the distance from the middle column bends the bars into chevrons, and the modulo
        // repeats them every 16 rows, twice over the texture. Six rows of each 16 are painted.
        const int v = (static_cast<int>(y) + std::abs(static_cast<int>(x) - 16)) % 16;
        return x >= 4 && x < 28 && v < 6 ? 1 : 0;
    });
    return t;
}

TextureEntry weatherDrop() {
    TextureEntry t = paletted(30001, 16, 16, kTexturePalettedKeyed, ramp({0, 0, 0}, {200, 220, 255}, 4));
    paint(t, [](uint32_t x, uint32_t y) {
        // Counting the x distance four times squeezes the circle into an upright ellipse, 3 texels
        // to either side and 6 up and down. Its shades go from 3 in the middle to 1 at the rim,
        // never 0.
        const int d = square(static_cast<int>(x) - 8) * 4 + square(static_cast<int>(y) - 8);
        return d < 48 ? 3 - std::min(2, d / 16) : 0;
    });
    return t;
}

TextureEntry signal(uint16_t id, Rgb colour) {
    TextureEntry t =
        paletted(id, 32, 32, kTexturePaletted, {rgb565({30, 30, 30}), rgb565(colour), rgb565({255, 255, 255})});
    paint(t, [&](uint32_t x, uint32_t y) {
        const int d = square(static_cast<int>(x) - 16) + square(static_cast<int>(y) - 16);
        if (d > 14 * 14) {
            return 0;
        }
        // The white core grows with the id, which tells the signals apart by more than colour:
        // 30940 has the limit 2 * 9 = 18 and 30943 has 45. An id of 30938 or below would get no
        // core.
        return d < static_cast<int>(id - 30938) * 9 ? 2 : 1;
    });
    return t;
}

// Soft glows for the alpha textures that models may draw.
TextureEntry glow(uint16_t id, Rgb colour) {
    TextureEntry t = paletted(id, 32, 32, kTexturePalettedAlpha, {rgb565(colour), rgb565({255, 255, 255})});
    paint(t, [](uint32_t x, uint32_t y) {
        const int d = square(static_cast<int>(x) - 16) + square(static_cast<int>(y) - 16);
        // Falls with the squared distance: 31 at the centre, 24 at 8 texels and 0 from 16 texels
        // on. The lower bound matters in the corners, where the formula goes negative.
        const int opacity = std::max(0, 31 - d * 31 / 256);
        return alphaIndex(opacity, d < 16 ? 1 : 0);
    });
    return t;
}

// --- the cars -------------------------------------------------------------

// The paint of each of the 32 x 4 car textures: column 0 is red; the paint
// textures take the colour their id is listed under.
Rgb paintOf(uint16_t id) {
    // There is no default case, so a compiler can warn when a new paint is not handled. Red leaves
    // the switch and takes the colour after it.
    switch (scene::carPaintOf(id)) {
        case scene::CarPaint::kBlue:
            return {33, 33, 165};
        case scene::CarPaint::kYellow:
            return {255, 255, 0};
        case scene::CarPaint::kSilver:
            return {206, 206, 206};
        case scene::CarPaint::kBlack:
            return {30, 30, 30};
        case scene::CarPaint::kWhite:
            return {250, 250, 250};
        case scene::CarPaint::kGreen:
            return {18, 151, 23};
        case scene::CarPaint::kRed:
            break;
    }
    return {230, 20, 20};
}

// Palette: 0-15 the paint from dark to light, 16-19 glass, 20-23 the
// stripe, 24 headlight, 25 tail light, 26 black, 27 white, 28 grey.
// Layout (u across, v down): rows 0-79 the body panels with the row's
// stripe pattern, 80-103 the windows, 104-111 a band of headlight, tail
// light, black trim and grey trim (a quarter of the width each; the same
// in every paint, for the car parts drawn without the paint), 112-127 the
// number roundel band.
TextureEntry carTexture(uint16_t id, int row) {
    const Rgb p = paintOf(id);
    // From a quarter of the paint's brightness to 60 above it. Red {230, 20, 20} runs from {57, 5,
    // 5} to {255, 80, 80}. The order in which the colours are appended below fixes the indices
    // that the painting code uses.
    std::vector<uint16_t> palette = ramp(
        {p.r / 4, p.g / 4, p.b / 4}, {std::min(255, p.r + 60), std::min(255, p.g + 60), std::min(255, p.b + 60)}, 16);
    const std::vector<uint16_t> glass = ramp({20, 30, 50}, {90, 120, 160}, 4);
    // Bright paints get a dark stripe and dark paints a light one. Silver adds up to 618 and gets
    // the dark one, red with 270 the light one.
    const Rgb stripe = (p.r + p.g + p.b) > 450 ? Rgb{30, 30, 30} : Rgb{245, 245, 245};
    const std::vector<uint16_t> stripes = ramp(stripe, mix(stripe, p, 1, 2), 4);
    palette.insert(palette.end(), glass.begin(), glass.end());
    palette.insert(palette.end(), stripes.begin(), stripes.end());
    palette.push_back(rgb565({255, 250, 200}));
    palette.push_back(rgb565({200, 0, 0}));
    palette.push_back(rgb565({10, 10, 10}));
    palette.push_back(rgb565({255, 255, 255}));
    palette.push_back(rgb565({70, 70, 75}));
    TextureEntry t = paletted(id, 128, 128, kTexturePaletted, palette);
    // Style 0 has no stripe, 1 a wide one in the middle, 2 a pair of narrow ones and 3 diagonal
    // bands 12 texels wide that repeat every 60.
    const int style = row % 4;
    paint(t, [&](uint32_t ux, uint32_t uy) {
        const int x = static_cast<int>(ux), y = static_cast<int>(uy);
        if (y < 80) {
            const bool onStripe = (style == 1 && std::abs(x - 64) < 10) ||
                                  (style == 2 && (std::abs(x - 52) < 5 || std::abs(x - 76) < 5)) ||
                                  (style == 3 && ((x + y) / 12) % 5 == 0);
            if (onStripe) {
                return 20 + (y / 20);
            }
            // The panels darken downward, from 14 or 15 in the top row to 4 or 5 at row 79. Lines
            // of index 2 at every 32 columns and 40 rows draw the panel gaps.
            const int shade = 4 + (80 - y) / 8 + static_cast<int>(hash(ux / 4, uy / 4, 11) & 1);
            return (x % 32 == 0 || y % 40 == 0) ? 2 : std::min(shade, 15);
        }
        if (y < 104) {
            return 16 + std::min(3, (x % 32) / 8 + (y - 80) / 12);
        }
        if (y < 112) {
            // The last quarter needs the extra 2 to skip white at index 27: x = 70 gives 24 + 2 =
            // 26, black, and x = 100 gives 24 + 2 + 2 = 28, grey.
            return 24 + std::min(x / 32, 2) + (x >= 96 ? 2 : 0);
        }
        // A white roundel with the car's row number in black bars.
        const int d = square(x % 32 - 16) + square(y - 120);
        if (d < 49) {
            // The divisor x / 32 + 2 runs from 2 to 5 over the four roundels. A roundel whose
            // divisor divides the row gets a solid bar, the others a broken one: row 6 has solid
            // bars in the first two only.
            return (x % 32 >= 13 && x % 32 <= 18 && ((y - 114) % 3 == 0 || row % (x / 32 + 2) == 0)) ? 26 : 27;
        }
        return 8;
    });
    return t;
}

// --- props, sky and ground -------------------------------------------------

TextureEntry kerb() {
    TextureEntry t = paletted(kKerbTexture, 32, 32, kTexturePaletted, {rgb565({220, 20, 20}), rgb565({245, 245, 245})});
    paint(t, [](uint32_t x, uint32_t) { return (x / 16) & 1; });
    return t;
}

// The tarmac across (u: 0 at one edge, 1 at the other) and along (v):
// white edge lines, a centre line dashed over half of each repeat, and on
// the start-line texture a chequered band over the first quarter of v.
TextureEntry road(uint16_t id, bool startLine) {
    // The 14 greys come first and white and black follow at 14 and 15, so the grain's v * 14 /
    // 256, at most 13, cannot reach the marking colours.
    std::vector<uint16_t> palette = ramp({45, 45, 50}, {110, 110, 115}, 14);
    palette.push_back(rgb565({235, 235, 235}));
    palette.push_back(rgb565({20, 20, 20}));
    constexpr int kWhite = 14, kBlack = 15;
    TextureEntry t = paletted(id, 64, 64, kTexturePaletted, palette);
    paint(t, [&](uint32_t x, uint32_t y) {
        // Tested before the lines so that the chequers cover them, including the first dash of the
        // centre line.
        if (startLine && y < 16) {
            return ((x / 8) + (y / 8)) % 2 == 0 ? kWhite : kBlack;
        }
        if (x == 2 || x == 61 || ((x == 31 || x == 32) && y % 32 < 16)) {
            return kWhite;
        }
        // The same cell, seeds and end colours as the asphalt entry in demoTextures, so the grain
        // of road and plain asphalt follows one pattern. Change them together to keep that match.
        const int v = (noise(x, y, 8, 64, 64, 1) * 3 + static_cast<int>(hash(x, y, 8))) / 4;
        return v * 14 / 256;
    });
    return t;
}

TextureEntry cone() {
    TextureEntry t = paletted(kConeTexture, 32, 32, kTexturePaletted,
                              {rgb565({255, 110, 0}), rgb565({230, 90, 0}), rgb565({250, 250, 250})});
    // A white band over rows 12 to 17; elsewhere two oranges alternate every 4 columns.
    paint(t, [](uint32_t x, uint32_t y) { return (y >= 12 && y < 18) ? 2 : static_cast<int>((x / 4) & 1); });
    return t;
}

TextureEntry tyres() {
    TextureEntry t = paletted(kTyreStackTexture, 32, 32, kTexturePaletted, ramp({10, 10, 10}, {70, 70, 70}, 4));
    paint(t, [](uint32_t x, uint32_t y) {
        // Index 0 every 8 rows is the gap between two tyres. The two comparisons each add 0 or 1,
        // which gives 1 to 3 for the rubber.
        return (y % 8 == 0) ? 0 : 1 + static_cast<int>((x + y) % 6 < 2) + (y % 8 == 4);
    });
    return t;
}

TextureEntry barrier() {
    TextureEntry t = paletted(kBarrierTexture, 64, 32, kTexturePaletted,
                              {rgb565({30, 60, 200}), rgb565({245, 245, 245}), rgb565({90, 90, 90})});
    paint(t, [](uint32_t x, uint32_t y) {
        if (y < 2 || y >= 30) {
            return 2;
        }
        // Diagonal stripes 8 texels wide. The pattern repeats every 16 texels, which divides the
        // width of 64, so barriers joined end to end show no break.
        return static_cast<int>(((x + y) / 8) & 1);
    });
    return t;
}

TextureEntry tree() {
    std::vector<uint16_t> palette = {0};
    const std::vector<uint16_t> leaves = ramp({20, 70, 20}, {90, 170, 60}, 6);
    palette.insert(palette.end(), leaves.begin(), leaves.end());
    palette.push_back(rgb565({100, 65, 30}));
    TextureEntry t = paletted(kTreeTexture, 64, 64, kTexturePalettedKeyed, palette);
    paint(t, [](uint32_t ux, uint32_t uy) {
        const int x = static_cast<int>(ux), y = static_cast<int>(uy);
        if (y >= 44) {
            return std::abs(x - 32) < 4 ? 7 : 0;  // trunk
        }
        // The crown is 2 texels wide to either side at the top and 27 at row 43, which fits within
        // the 32 texels on each side of the trunk.
        const int half = (y + 4) * 28 / 48;  // wider toward the bottom
        if (std::abs(x - 32) > half) {
            return 0;
        }
        return 1 + static_cast<int>(noise(ux, uy, 8, 64, 64, 21)) * 6 / 256;
    });
    return t;
}

TextureEntry board() {
    TextureEntry t = paletted(kBoardTexture, 64, 32, kTexturePaletted,
                              {rgb565({250, 210, 0}), rgb565({20, 20, 120}), rgb565({250, 250, 250})});
    paint(t, [](uint32_t x, uint32_t y) {
        if (y < 3 || y >= 29 || x < 3 || x >= 61) {
            return 1;
        }
        // Each 10 columns hold a mock letter of 6: a stem 2 texels wide with bars at the top,
        // middle and bottom, which reads as an "E".
        const bool letter =
            y >= 10 && y < 22 && (x % 10) < 6 && ((x % 10) < 2 || y < 12 || y >= 20 || (y >= 15 && y < 17));
        return letter ? 1 : 0;
    });
    return t;
}

TextureEntry pickup() {
    TextureEntry t = paletted(kPickupTexture, 32, 32, kTexturePaletted,
                              {rgb565({255, 200, 0}), rgb565({255, 255, 150}), rgb565({200, 120, 0})});
    paint(t, [](uint32_t x, uint32_t y) {
        // Adding the two distances instead of squaring them gives a diamond: a pale core, a golden
        // ring and a darker surround.
        const int d = std::abs(static_cast<int>(x) - 16) + std::abs(static_cast<int>(y) - 16);
        return d < 6 ? 1 : (d < 12 ? 0 : 2);
    });
    return t;
}

// Hills against a transparent sky.
TextureEntry mountains() {
    std::vector<uint16_t> palette = {0};
    const std::vector<uint16_t> rock = ramp({110, 115, 130}, {55, 80, 60}, 6);  // grey peaks, green feet
    palette.insert(palette.end(), rock.begin(), rock.end());
    palette.push_back(rgb565({240, 240, 250}));
    TextureEntry t = paletted(kMountainTexture, 128, 64, kTexturePalettedKeyed, palette);
    paint(t, [](uint32_t ux, uint32_t uy) {
        // The ridge depends on the column alone, with its top between rows 10 and 49. The noise
        // wraps at 128, so the left and right edges meet when the hills are repeated around the
        // horizon.
        const int top = 10 + noise(ux, 0, 16, 128, 64, 31) * 40 / 256;
        const int y = static_cast<int>(uy);
        if (y < top) {
            return 0;
        }
        if (y < top + 4 && top < 24) {
            return 7;  // snow on the high peaks
        }
        return 1 + std::min(5, (y - top) / 8);
    });
    return t;
}

TextureEntry sky() {
    std::vector<uint16_t> palette = ramp({60, 110, 200}, {190, 215, 245}, 24);
    const std::vector<uint16_t> cloud = ramp({215, 225, 240}, {255, 255, 255}, 8);
    palette.insert(palette.end(), cloud.begin(), cloud.end());
    TextureEntry t = paletted(kSkyTexture, 256, 128, kTexturePaletted, palette);
    paint(t, [](uint32_t x, uint32_t y) {
        const int band = static_cast<int>(y) * 24 / 128;  // v grows toward the horizon
        // Adding y / 8 lets clouds thicken toward the horizon: the top row needs noise above 190,
        // the bottom row only above 175. Cloud shades are capped at index 31, the last in the
        // palette.
        const int c = noise(x, y, 32, 256, 128, 17) - 150 + static_cast<int>(y) / 8;
        return c > 40 ? 24 + std::min(7, (c - 40) / 8) : band;
    });
    return t;
}

TextureEntry flare() {
    TextureEntry t = paletted(kFlareTexture, 32, 32, kTexturePalettedKeyed, ramp({0, 0, 0}, {255, 250, 230}, 8));
    paint(t, [](uint32_t x, uint32_t y) {
        const int d = square(static_cast<int>(x) - 16) + square(static_cast<int>(y) - 16);
        // Index 7 in the centre down to 1 just inside 15 texels; from there on transparent.
        return d >= 225 ? 0 : 1 + (225 - d) * 6 / 225;
    });
    return t;
}

}  // namespace

std::vector<TextureEntry> demoTextures() {
    std::vector<TextureEntry> all;
    all.push_back(marker(kMarkerTexture, {255, 0, 255}));
    // The cell argument sets how coarse the surface looks: 4 for gravel, 8 for asphalt, 16 for
    // grass and concrete. Separate seeds keep the surfaces from sharing one pattern.
    all.push_back(noisy(kAsphaltTexture, 64, {45, 45, 50}, {110, 110, 115}, 16, 8, 1));
    all.push_back(noisy(kGrassTexture, 64, {30, 90, 25}, {100, 170, 60}, 16, 16, 2));
    all.push_back(kerb());
    all.push_back(noisy(kGravelTexture, 64, {150, 130, 90}, {225, 205, 160}, 16, 4, 3));
    all.push_back(noisy(kConcreteTexture, 64, {130, 130, 125}, {200, 200, 195}, 16, 16, 4));
    all.push_back(road(kRoadTexture, false));
    all.push_back(road(kStartLineTexture, true));
    all.push_back(cone());
    all.push_back(tyres());
    all.push_back(barrier());
    all.push_back(tree());
    all.push_back(board());
    all.push_back(pickup());
    all.push_back(mountains());
    all.push_back(sky());
    all.push_back(flare());
    all.push_back(wheel());
    all.push_back(glow(3507, {120, 200, 255}));
    all.push_back(glow(20015, {150, 180, 220}));
    // The row chooses the stripe style and roundel bars and the id chooses the paint, so textures
    // of one row differ only in the colours of their palettes.
    for (int row = 0; row < static_cast<int>(scene::kCarTextureIds.size()); ++row) {
        for (const uint16_t id : scene::kCarTextureIds[row]) {
            all.push_back(carTexture(id, row));
        }
    }
    all.push_back(wheelBlur());
    all.push_back(marker(30000, {0, 255, 255}));
    all.push_back(weatherDrop());
    all.push_back(smoke(30911, 8));
    all.push_back(smoke(30912, 6));
    all.push_back(smoke(30913, 4));
    all.push_back(smoke(30914, 2));
    all.push_back(skidMark());
    all.push_back(streak(30922));
    all.push_back(guide());
    all.push_back(signal(30940, {220, 30, 30}));
    all.push_back(signal(30941, {240, 200, 0}));
    all.push_back(signal(30942, {30, 200, 40}));
    all.push_back(signal(30943, {40, 80, 230}));
    all.push_back(streak(30950));
    // Lets the calls above stand in any order, since the returned list is ascending by id whatever
    // the values of the named constants are.
    std::sort(all.begin(), all.end(), [](const TextureEntry& a, const TextureEntry& b) { return a.id < b.id; });
    return all;
}

}  // namespace packbuild
