#pragma once
// Mesa's off-screen OpenGL as a black-box reference rasteriser: screen-space
// triangles with given window positions, depths and projective texture
// coordinates, drawn into an RGB565 frame with nearest filtering.

#include <array>
#include <cstdint>
#include <vector>

namespace render_testing {

// One corner in GL window coordinates (y up), window depth 0..1, and
// texture coordinates (s, t, q): GL samples s / q and t / q, in textures.
struct GlCorner {
    double x, y;
    double depth;
    double s, t, q;
};

enum class GlBlend {
    Replace,  // the texel
    Shadow,   // the pixel times 20/32, once per pixel between clears
    Alpha,    // the texel over the pixel by its alpha
};

struct GlDraw {
    std::array<GlCorner, 3> corners;
    uint32_t texture;  // from addTexture; 0 for none
    bool depthTest;    // passes when greater, ties fail
    bool depthWrite;
    bool alphaTest;  // texels of alpha 0 are left out, depth and all
    GlBlend blend;
};

class GlReference {
public:
    // A frame of 512 by 256 pixels, of which callers use the top left; the
    // power-of-two size keeps window coordinates exact in floats.
    static constexpr int32_t kWidth = 512;
    static constexpr int32_t kHeight = 256;

    GlReference();
    ~GlReference();
    GlReference(const GlReference&) = delete;
    GlReference& operator=(const GlReference&) = delete;

    bool ready() const { return context_ != nullptr; }
    const char* rendererName() const;

    // RGBA texels, row by row, each channel 0..1.
    uint32_t addTexture(int32_t width, int32_t height, const std::vector<std::array<float, 4>>& texels);
    // Colour to an RGB565 value, depth and stencil to 0.
    void clear(uint16_t colour);
    void draw(const GlDraw& d);
    // Row y of the frame counted from the top, as RGB565.
    std::vector<uint16_t> topRows(int32_t width, int32_t height);

private:
    void* context_ = nullptr;
    std::vector<uint16_t> buffer_;
};

}  // namespace render_testing
