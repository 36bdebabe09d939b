/*
 * Draws the pictures of the demo set in code, from gradients, triangles, circles, rounded
 * rectangles and font lettering. Each picture function builds an Image and returns it by value,
 * and no state is kept between calls. Later shapes cover earlier ones, so the order of the drawing
 * calls is part of the picture. Slanted and thick lines go through stroke, which rests on
 * segmentDistance, and the seamless tiles get their pattern from wave.
 */
#include "packbuild/demo_art.h"

#include <algorithm>
#include <cmath>

#include "packbuild/font_raster.h"

namespace packbuild::art {
namespace {

constexpr float kPi = 3.14159265f;

// Projects the point onto the line and clamps t to the segment, so beyond an end the distance is
// to that end. For (0, 0) to (10, 0) and the point (13, 4), t is cut from 1.3 to 1 and the result
// is 5. A segment of zero length is treated as a single point, which avoids a division by zero.
float segmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float qx = x0 + t * dx - px;
    const float qy = y0 + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// A seamless wave over a square tile of side `size`.
float wave(int x, int y, int size, float kx, float ky) {
    // The tile is seamless only if kx and ky are whole numbers: a step of `size` pixels then adds
    // full turns. With kx 2 and size 64 the wave repeats every 32 pixels across.
    return std::sin(2.0f * kPi * (kx * static_cast<float>(x) + ky * static_cast<float>(y)) / static_cast<float>(size));
}

}  // namespace

// Adding the ascender turns the top edge given by the caller into the baseline drawText works
// from. The returned pen position lets callers fit an underline to the word.
int letter(Image& image, const char* fontFile, int pixelSize, int x, int y, const std::string& text, Rgba colour) {
    const FontRaster font(fontFile, pixelSize);
    return font.drawText(image, x, y + font.ascender(), text, colour);
}

Image label(const std::string& text, Rgba colour) {
    const FontRaster font("DejaVuSansCondensed-Bold.ttf", 9);
    // Empty text still gets a picture one column wide.
    Image out(std::max(font.textWidth(text), 1), font.lineHeight());
    font.drawText(out, 0, font.ascender(), text, colour);
    return out;
}

// Colours the pixels within half the width of the segment, which makes the ends round. The box
// passed to fillShape is grown by that radius and rounded outwards so that it does not cut them: x
// from 3 to 13 at width 3 gives 1 to 15.
void stroke(Image& image, float x0, float y0, float x1, float y1, float width, Rgba colour) {
    const float r = width / 2.0f;
    image.fillShape(
        static_cast<int>(std::floor(std::min(x0, x1) - r)), static_cast<int>(std::floor(std::min(y0, y1) - r)),
        static_cast<int>(std::ceil(std::max(x0, x1) + r)), static_cast<int>(std::ceil(std::max(y0, y1) + r)), colour,
        [=](float px, float py) { return segmentDistance(px, py, x0, y0, x1, y1) <= r; });
}

Image titlePicture() {
    Image p(400, 240);
    constexpr int kHorizon = 150;
    p.verticalGradient(0, 0, 400, kHorizon, rgb(0x0B1D3A), rgb(0xF0A050));
    p.circle(330, 118, 26, rgb(0xFFD27A));
    p.circle(330, 118, 34, rgb(0xFFD27A, 70));
    // Two ranges of hills.
    for (int i = 0; i < 6; ++i) {
        // Hills start 70 apart but are 130 wide, so neighbours overlap and the range covers the
        // picture from -20 to 460. The peaks stand 38, 47 and 56 above the horizon in turn.
        const float x = 70.0f * i - 20.0f;
        p.triangle(x, kHorizon, x + 60, kHorizon - 38 - 9 * (i % 3), x + 130, kHorizon, rgb(0x3B3F6B));
    }
    for (int i = 0; i < 8; ++i) {
        const float x = 55.0f * i - 30.0f;
        p.triangle(x, kHorizon, x + 40, kHorizon - 20 - 6 * (i % 2), x + 90, kHorizon, rgb(0x2A2C4F));
    }
    p.verticalGradient(0, kHorizon, 400, 90, rgb(0x3D6B35), rgb(0x1F3A1B));
    // The road runs to a vanishing point in the middle of the horizon.
    p.triangle(200, kHorizon, -120, 240, 520, 240, rgb(0x3A3A3E));
    // The edge lines share the road's vanishing point, so they narrow with it. Halfway down, at y
    // 195, the left one spans x 70 to 90.
    p.triangle(200, kHorizon, -60, 240, -20, 240, rgb(0xE8E8E8));
    p.triangle(200, kHorizon, 420, 240, 460, 240, rgb(0xE8E8E8));
    for (int i = 0; i < 6; ++i) {
        const float t0 = static_cast<float>(i) / 6.0f;
        const float t1 = t0 + 0.07f;
        // Squaring t gives the perspective: equal steps in t become longer dashes and wider gaps
        // towards the viewer. The first dash is under half a pixel high, the last runs from about
        // 212 to 223.
        const auto at = [&](float t) { return kHorizon + (240 - kHorizon) * t * t; };
        const float y0 = at(t0), y1 = at(t1);
        const float w0 = 1 + 6 * t0 * t0, w1 = 1 + 6 * t1 * t1;
        // Two triangles sharing a diagonal make up the dash, which is wider at its lower end.
        p.triangle(200 - w0, y0, 200 + w0, y0, 200 + w1, y1, rgb(0xF2D04B));
        p.triangle(200 - w0, y0, 200 - w1, y1, 200 + w1, y1, rgb(0xF2D04B));
    }
    // The logo, within the left 240 columns so that the upright screen shows it too.
    const int end = letter(p, "DejaVuSans-Bold.ttf", 38, 14, 22, "OSTRAVEL", rgb(0x000000, 150));
    // Drawn after the translucent black copy and 3 pixels up and left of it, which leaves that
    // copy showing as a shadow.
    letter(p, "DejaVuSans-Bold.ttf", 38, 11, 19, "OSTRAVEL", rgb(0xFFFFFF));
    stroke(p, 14, 72, static_cast<float>(end) - 4, 72, 4, rgb(kOrange));
    return p;
}

Image titleGroundTile() {
    Image t(32, 32, rgb(0x1F3A1B));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Picks one pixel in 17 along a row and moves 3 to the right per row: row 0 has specks
            // at x 0 and 17, row 1 at 3 and 20. This scatters them without random numbers, so each
            // build gives the same tile.
            if (((x * 7 + y * 13) % 17) == 0) {
                t.at(x, y) = rgb(0x2B4A25);
            }
        }
    }
    return t;
}

Image logoPicture() {
    Image p(220, 70, rgb(kPageColour));
    const int end = letter(p, "DejaVuSans-Bold.ttf", 34, 6, 4, "OSTRAVEL", rgb(kNavy));
    // The underline takes its length from the pen position, so it follows the width of the
    // lettering.
    stroke(p, 8, 50, static_cast<float>(end) - 6, 50, 5, rgb(kOrange));
    letter(p, "DejaVuSansCondensed.ttf", 11, 8, 54, "a racing game", rgb(kBlue));
    return p;
}

Image introPicture() {
    Image p(232, 72, rgb(kPageColour));
    p.roundedRect(96, 5, 40, 62, 6, rgb(kInk));
    p.roundedRect(100, 11, 32, 46, 2, rgb(kSky));
    p.circle(116, 62, 2.5f, rgb(0x505050));
    stroke(p, 164, 9, 126, 39, 3, rgb(0x707070));
    // The stylus ends on this spot of the handset's screen; the faint ring goes down first and the
    // solid dot on top.
    p.circle(125, 40, 7, rgb(kOrange, 110));
    p.circle(125, 40, 3, rgb(kOrange));
    return p;
}

Image flatTile(uint32_t colour, int size) {
    return Image(size, size, rgb(colour));
}

Image loadingTile(int variant) {
    const Rgba dark = variant == 0 ? rgb(0x0E2240) : rgb(0x2A1A10);
    const Rgba light = variant == 0 ? rgb(0x1F4C80) : rgb(0x5A3418);
    Image t(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The weights 0.3 and 0.2 around 0.5 keep the sum between 0 and 1, so the clamp
            // catches just rounding. Whole wave counts, negative ones included, keep the edges
            // matching.
            const float v = 0.5f + 0.3f * wave(x, y, 64, 2, 1) + 0.2f * wave(x, y, 64, -1, 3);
            t.at(x, y) = mix(dark, light, std::clamp(v, 0.0f, 1.0f));
        }
    }
    return t;
}

Image loadingBand(int variant) {
    Image b(16, 24);
    // The colours change from top to bottom only, so copies set side by side join without a seam.
    b.verticalGradient(0, 0, 16, 24, rgb(0x050A12), variant == 0 ? rgb(0x123055) : rgb(0x3A2010));
    b.fillRect(0, 0, 16, 1, rgb(kOrange));
    return b;
}

Image menuTile(int variant) {
    // Deep enough that white help and credits texts read well on it.
    const Rgba base = variant == 0 ? rgb(0x1B3560) : rgb(0x1A3462);
    const Rgba light = variant == 0 ? rgb(0x2B5088) : rgb(0x2A4F8C);
    Image t(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float v = 0.5f + 0.5f * wave(x, y, 64, 1, 1);
            // Squaring v keeps the tile mostly dark: the middle value 0.5 mixes in a quarter of
            // the light colour, and just the crests come near all of it.
            t.at(x, y) = mix(base, light, v * v);
        }
    }
    return t;
}

Image panel(int w, int h) {
    Image p(w, h);
    p.roundedRect(0, 0, static_cast<float>(w), static_cast<float>(h), 9, rgb(kNavy));
    // The inset of 2 leaves a navy rim as the border, and the radius shrinks by the same 2 so that
    // both curves stay parallel.
    p.roundedRect(2, 2, static_cast<float>(w - 4), static_cast<float>(h - 4), 7, rgb(kCream, 245));
    p.fillRect(8, 6, w - 16, 2, rgb(kOrange));
    return p;
}

Image button(int w, int h, bool highlighted) {
    Image b(w, h);
    // A low button gets a radius of half its height, so the corner curves cannot overlap.
    const float r = std::min(8.0f, static_cast<float>(h) / 2.0f);
    b.roundedRect(0, 0, static_cast<float>(w), static_cast<float>(h), r, rgb(highlighted ? 0x7A3A00 : kNavy));
    Image face(w - 2, h - 2);
    face.verticalGradient(0, 0, w - 2, h - 2, highlighted ? rgb(0xFFB45A) : rgb(0x5C8FD6),
                          highlighted ? rgb(kOrange) : rgb(kBlue));
    // The gradient fills a plain rectangle, so the rounded outline is drawn into a mask and its
    // alpha copied to the face. Blending the result one pixel in leaves the darker shape below as
    // a border. Both sides must be longer than 2 pixels.
    Image mask(w - 2, h - 2);
    mask.roundedRect(0, 0, static_cast<float>(w - 2), static_cast<float>(h - 2), r - 1, rgb(0xFFFFFF));
    for (int y = 0; y < h - 2; ++y) {
        for (int x = 0; x < w - 2; ++x) {
            Rgba c = face.at(x, y);
            c.a = mask.at(x, y).a;
            b.blend(x + 1, y + 1, c);
        }
    }
    return b;
}

Image arrow(int w, int h, Direction direction, Rgba colour) {
    Image a(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    switch (direction) {
        case Direction::Left:
            a.triangle(1, H / 2, W - 1, 1, W - 1, H - 1, colour);
            break;
        case Direction::Right:
            a.triangle(W - 1, H / 2, 1, 1, 1, H - 1, colour);
            break;
        case Direction::Up:
            a.triangle(W / 2, 1, 1, H - 1, W - 1, H - 1, colour);
            break;
        case Direction::Down:
            a.triangle(W / 2, H - 1, 1, 1, W - 1, 1, colour);
            break;
        case Direction::UpRight:
            a.triangle(W - 1, 1, W * 0.35f, 1, W - 1, H * 0.65f, colour);
            // The shaft ends inside the head, so no gap shows between them: at 32 by 32 it stops
            // at (24, 8), within the triangle (31, 1), (11.2, 1), (31, 20.8). DownLeft is the same
            // figure turned by half a circle.
            stroke(a, 3, H - 3, W * 0.75f, H * 0.25f, W * 0.18f, colour);
            break;
        case Direction::DownLeft:
            a.triangle(1, H - 1, 1, H * 0.35f, W * 0.65f, H - 1, colour);
            stroke(a, W - 3, 3, W * 0.25f, H * 0.75f, W * 0.18f, colour);
            break;
    }
    return a;
}

Image icon(Icon kind, int size, Rgba colour) {
    Image i(size, size);
    const float u = static_cast<float>(size) / 24.0f;  // drawn on a 24-unit square
    switch (kind) {
        case Icon::Flag:
            stroke(i, 5 * u, 3 * u, 5 * u, 22 * u, 2 * u, colour);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 4; ++c) {
                    // Filling the cells with an even sum of row and column gives the chequered
                    // pattern, 6 of 12 cells.
                    if ((r + c) % 2 == 0) {
                        i.fillRect(static_cast<int>(6 * u + c * 4 * u), static_cast<int>(3 * u + r * 4 * u),
                                   static_cast<int>(4 * u), static_cast<int>(4 * u), colour);
                    }
                }
            }
            break;
        case Icon::Trophy:
            i.roundedRect(6 * u, 3 * u, 12 * u, 10 * u, 5 * u, colour);
            stroke(i, 12 * u, 13 * u, 12 * u, 18 * u, 3 * u, colour);
            i.fillRect(static_cast<int>(7 * u), static_cast<int>(18 * u), static_cast<int>(10 * u),
                       static_cast<int>(3 * u), colour);
            stroke(i, 4 * u, 5 * u, 6 * u, 10 * u, 1.5f * u, colour);
            stroke(i, 20 * u, 5 * u, 18 * u, 10 * u, 1.5f * u, colour);
            break;
        case Icon::Gear:
            for (int k = 0; k < 8; ++k) {
                // Eight teeth stand 45 degrees apart, 8 units from the centre; the disc of radius
                // 7.5 drawn next joins them.
                const float a = 2 * kPi * static_cast<float>(k) / 8.0f;
                i.circle(12 * u + 8 * u * std::cos(a), 12 * u + 8 * u * std::sin(a), 2.5f * u, colour);
            }
            i.circle(12 * u, 12 * u, 7.5f * u, colour);
            i.circle(12 * u, 12 * u, 3 * u, rgb(0, 0));
            // Assigning the pixel replaces its alpha, which opens a see-through hole over the
            // disc. Distances are taken from pixel centres and compared squared, so 9 * u * u
            // stands for a radius of 3 units.
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - 12 * u, dy = static_cast<float>(y) + 0.5f - 12 * u;
                    if (dx * dx + dy * dy < 9 * u * u) {
                        i.at(x, y) = {};
                    }
                }
            }
            break;
        case Icon::Link:
            stroke(i, 3 * u, 8 * u, 18 * u, 8 * u, 2.5f * u, colour);
            i.triangle(21 * u, 8 * u, 16 * u, 4 * u, 16 * u, 12 * u, colour);
            stroke(i, 6 * u, 16 * u, 21 * u, 16 * u, 2.5f * u, colour);
            i.triangle(3 * u, 16 * u, 8 * u, 12 * u, 8 * u, 20 * u, colour);
            break;
        case Icon::Car:
            i.roundedRect(2 * u, 10 * u, 20 * u, 7 * u, 2 * u, colour);
            i.roundedRect(6 * u, 6 * u, 11 * u, 6 * u, 2 * u, colour);
            i.circle(7 * u, 18 * u, 2.5f * u, colour);
            i.circle(17 * u, 18 * u, 2.5f * u, colour);
            break;
        case Icon::Calendar:
            i.roundedRect(3 * u, 5 * u, 18 * u, 16 * u, 2 * u, colour);
            i.fillRect(static_cast<int>(5 * u), static_cast<int>(10 * u), static_cast<int>(14 * u),
                       static_cast<int>(9 * u), rgb(0xFFFFFF));
            i.fillRect(static_cast<int>(7 * u), static_cast<int>(12 * u), static_cast<int>(3 * u),
                       static_cast<int>(3 * u), colour);
            break;
        case Icon::Stats:
            for (int k = 0; k < 4; ++k) {
                // The bars are 5, 9, 13 and 17 units high; subtracting the height from 21 units
                // puts them on one base line.
                const int h = static_cast<int>((5 + 4 * k) * u);
                i.fillRect(static_cast<int>((3 + 5 * k) * u), static_cast<int>(21 * u) - h, static_cast<int>(3.5f * u),
                           h, colour);
            }
            break;
        case Icon::Tick:
            stroke(i, 3 * u, 13 * u, 9 * u, 19 * u, 3.5f * u, colour);
            // Starts where the first stroke ends, so the round ends merge into the corner of the
            // tick.
            stroke(i, 9 * u, 19 * u, 21 * u, 5 * u, 3.5f * u, colour);
            break;
        case Icon::Lock:
            i.roundedRect(4 * u, 11 * u, 16 * u, 12 * u, 2 * u, colour);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - 12 * u, dy = static_cast<float>(y) + 0.5f - 11 * u;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    // Keeps the upper half of a ring between 4 and 7 units. Its centre lies on the
                    // top edge of the body, so the shackle meets the body without a gap.
                    if (dy < 0 && d > 4 * u && d < 7 * u) {
                        i.at(x, y) = colour;
                    }
                }
            }
            break;
        case Icon::Tap:
            // Takes over the colour but sets its own alpha of 90, so the outer disc stays faint
            // around the solid one.
            i.circle(12 * u, 12 * u, 10 * u, Rgba{colour.r, colour.g, colour.b, 90});
            i.circle(12 * u, 12 * u, 4.5f * u, colour);
            break;
        case Icon::Star:
            for (int k = 0; k < 5; ++k) {
                const float a = -kPi / 2 + 2 * kPi * static_cast<float>(k) / 5.0f;
                // Each triangle joins the centre to one point and the point two places on, 144
                // degrees away. The five together fill a five-pointed star, and the start at -90
                // degrees puts a point at the top.
                const float b = a + 2 * kPi * 2 / 5.0f;
                i.triangle(12 * u, 12 * u, 12 * u + 10 * u * std::cos(a), 12 * u + 10 * u * std::sin(a),
                           12 * u + 10 * u * std::cos(b), 12 * u + 10 * u * std::sin(b), colour);
            }
            break;
        case Icon::Cross:
            stroke(i, 5 * u, 5 * u, 19 * u, 19 * u, 3.5f * u, colour);
            stroke(i, 19 * u, 5 * u, 5 * u, 19 * u, 3.5f * u, colour);
            break;
        case Icon::Back:
            i.triangle(3 * u, 12 * u, 11 * u, 5 * u, 11 * u, 19 * u, colour);
            // The shaft starts one unit inside the head, which reaches to 11, so the two overlap.
            stroke(i, 10 * u, 12 * u, 20 * u, 12 * u, 4 * u, colour);
            break;
        case Icon::Play:
            i.triangle(7 * u, 4 * u, 7 * u, 20 * u, 20 * u, 12 * u, colour);
            break;
    }
    return i;
}

}  // namespace packbuild::art
