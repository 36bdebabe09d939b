#pragma once
// A small RGBA picture with the drawing the demo art needs: filled shapes
// with smoothed edges (by 4 x 4 sampling), gradients and pasting. Plain
// float arithmetic throughout, so the same picture comes out every run.

#include <cstdint>
#include <functional>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba rgb(uint32_t rgb24, uint8_t a = 255) {
    return {static_cast<uint8_t>(rgb24 >> 16), static_cast<uint8_t>(rgb24 >> 8), static_cast<uint8_t>(rgb24), a};
}
Rgba mix(Rgba a, Rgba b, float t);

class Image {
public:
    Image() = default;
    Image(int w, int h, Rgba fill = {});

    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    bool operator==(const Image&) const = default;

    // Lays c over the pixel by its alpha times the coverage (0..1).
    void blend(int x, int y, Rgba c, float coverage = 1.0f);
    void fillRect(int x, int y, int w, int h, Rgba c);
    // Fills where `inside` holds, sampled 4 x 4 per pixel, within the box.
    void fillShape(int x0, int y0, int x1, int y1, Rgba c, const std::function<bool(float, float)>& inside);
    void roundedRect(float x, float y, float w, float h, float radius, Rgba c);
    void triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba c);
    void circle(float cx, float cy, float r, Rgba c);
    void verticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom);
    // Pastes src over this picture with its top-left at (x, y).
    void paste(const Image& src, int x, int y);
    Image crop(int x, int y, int w, int h) const;

    // Red, green, blue, alpha per pixel, top row first.
    Bytes rgbaBytes() const;

private:
    int w_ = 0;
    int h_ = 0;
    std::vector<Rgba> px_;
};

}  // namespace packbuild
