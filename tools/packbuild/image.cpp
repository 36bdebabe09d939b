/*
 * Draws into an RGBA pixel array with straight, not premultiplied, alpha. Triangles and circles go
 * through fillShape(), which turns sample hits into a coverage for blend(); roundedRect() samples
 * in the same way but takes a shortcut for its solid part. Blending mixes with what is already
 * there, so the order of drawing matters, while fillRect() and the gradient replace pixels
 * outright. The drawing methods clip to the picture, but at() does not check its coordinates.
 */
#include "packbuild/image.h"

#include <algorithm>
#include <cmath>

namespace packbuild {

Rgba mix(Rgba a, Rgba b, float t) {
    // Expects t in 0..1, as it is not clamped. Halves round away from zero: a quarter of the way
    // from 10 to 20 is 12.5 and gives 13.
    const auto lerp = [t](uint8_t p, uint8_t q) {
        return static_cast<uint8_t>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
    };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Image::Image(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

void Image::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) {
        return;
    }
    Rgba& d = at(x, y);
    const float sa = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    const float da = d.a / 255.0f;
    // The usual "over" rule: the old pixel counts only as far as the new one lets it through.
    // Opaque white at coverage 0.5 over opaque black gives alpha 255 and channels of 127.5,
    // rounded to 128.
    const float oa = sa + da * (1.0f - sa);
    // Both layers are fully transparent; leaving here avoids dividing by zero below.
    if (oa <= 0.0f) {
        d = {};
        return;
    }
    // Dividing by the resulting alpha keeps colours at full strength: over an empty pixel the new
    // colour comes out unchanged and only its alpha carries the coverage.
    const auto channel = [&](uint8_t s, uint8_t dd) {
        return static_cast<uint8_t>(std::lround((s * sa + dd * da * (1.0f - sa)) / oa));
    };
    d = {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), static_cast<uint8_t>(std::lround(oa * 255.0f))};
}

// Replaces the pixels, alpha included, so a transparent colour erases. A width or height of zero
// or less paints nothing.
void Image::fillRect(int x, int y, int w, int h, Rgba c) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, h_); ++yy) {
        for (int xx = std::max(x, 0); xx < std::min(x + w, w_); ++xx) {
            at(xx, yy) = c;
        }
    }
}

void Image::fillShape(int x0, int y0, int x1, int y1, Rgba c, const std::function<bool(float, float)>& inside) {
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) {
            // The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel each way. They are counted
            // first and blended once, so 6 hits give a single blend at coverage 0.375.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    hits +=
                        inside(static_cast<float>(x) + (sx + 0.5f) / 4.0f, static_cast<float>(y) + (sy + 0.5f) / 4.0f)
                            ? 1
                            : 0;
                }
            }
            if (hits > 0) {
                blend(x, y, c, static_cast<float>(hits) / 16.0f);
            }
        }
    }
}

void Image::roundedRect(float x, float y, float w, float h, float radius, Rgba c) {
    // No corner may exceed half the shorter side: a 40 x 10 box asked for radius 8 gets 5 and ends
    // in half circles.
    const float r = std::min({radius, w / 2.0f, h / 2.0f});
    const auto inside = [=](float px, float py) {
        if (px < x || py < y || px > x + w || py > y + h) {
            return false;
        }
        // The nearest point of the box shrunk by r on each side. Only in a corner do both axes
        // differ, and there the distance test cuts the arc.
        const float cx = std::clamp(px, x + r, x + w - r);
        const float cy = std::clamp(py, y + r, y + h - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    };
    // Pixels wholly inside the straight part are filled without sampling.
    const int ix0 = static_cast<int>(std::ceil(x)), iy0 = static_cast<int>(std::ceil(y));
    const int ix1 = static_cast<int>(std::floor(x + w)), iy1 = static_cast<int>(std::floor(y + h));
    const auto solid = [&](int px, int py) {
        const bool inBox = px >= ix0 && py >= iy0 && px + 1 <= ix1 && py + 1 <= iy1;
        // The middle columns or middle rows, which the corner arcs do not reach: with x = 0, w =
        // 10 and r = 3, columns 3 to 6 qualify.
        const bool offCorner = (px >= x + r && px + 1 <= x + w - r) || (py >= y + r && py + 1 <= y + h - r);
        return inBox && offCorner;
    };
    for (int py = std::max(static_cast<int>(std::floor(y)), 0); py < std::min(static_cast<int>(std::ceil(y + h)), h_);
         ++py) {
        for (int px = std::max(static_cast<int>(std::floor(x)), 0);
             px < std::min(static_cast<int>(std::ceil(x + w)), w_); ++px) {
            if (solid(px, py)) {
                blend(px, py, c);
                continue;
            }
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    hits +=
                        inside(static_cast<float>(px) + (sx + 0.5f) / 4.0f, static_cast<float>(py) + (sy + 0.5f) / 4.0f)
                            ? 1
                            : 0;
                }
            }
            if (hits > 0) {
                blend(px, py, c, static_cast<float>(hits) / 16.0f);
            }
        }
    }
}

void Image::triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba c) {
    const auto edge = [](float x0, float y0, float x1, float y1, float px, float py) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    // Rounded outwards, so that pixels the triangle only partly covers are sampled too.
    const int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx})));
    const int y0 = static_cast<int>(std::floor(std::min({ay, by, cy})));
    const int x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    const int y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    fillShape(x0, y0, x1, y1, c, [=](float px, float py) {
        const float e0 = edge(ax, ay, bx, by, px, py);
        const float e1 = edge(bx, by, cx, cy, px, py);
        const float e2 = edge(cx, cy, ax, ay, px, py);
        // A point inside lies on the same side of all three edges. Accepting either sign lets the
        // corners come in either winding; points on an edge count as inside.
        return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    });
}

void Image::circle(float cx, float cy, float r, Rgba c) {
    fillShape(static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)),
              static_cast<int>(std::ceil(cx + r)), static_cast<int>(std::ceil(cy + r)), c,
              [=](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; });
}

void Image::verticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int yy = 0; yy < h; ++yy) {
        // Dividing by h - 1 makes the last row exactly the bottom colour: of 5 rows, row 2 gets t
        // = 0.5. A single row takes the top colour.
        const Rgba c = mix(top, bottom, h > 1 ? static_cast<float>(yy) / static_cast<float>(h - 1) : 0.0f);
        fillRect(x, y + yy, w, 1, c);
    }
}

void Image::paste(const Image& src, int x, int y) {
    for (int yy = 0; yy < src.height(); ++yy) {
        for (int xx = 0; xx < src.width(); ++xx) {
            // Blending leaves this picture visible through transparent source pixels and drops
            // those that fall outside.
            blend(x + xx, y + yy, src.at(xx, yy));
        }
    }
}

Image Image::crop(int x, int y, int w, int h) const {
    // The result keeps the requested size; whatever lies beyond the source stays transparent
    // black.
    Image out(w, h);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            if (x + xx >= 0 && y + yy >= 0 && x + xx < w_ && y + yy < h_) {
                out.at(xx, yy) = at(x + xx, y + yy);
            }
        }
    }
    return out;
}

Bytes Image::rgbaBytes() const {
    Bytes out(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
        out[4 * i] = px_[i].r;
        out[4 * i + 1] = px_[i].g;
        out[4 * i + 2] = px_[i].b;
        out[4 * i + 3] = px_[i].a;
    }
    return out;
}

}  // namespace packbuild
