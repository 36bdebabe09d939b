// Our rasteriser against Mesa's off-screen OpenGL on the same screen-space
// triangles. The two differ by design: our pixel (x, y) is drawn when the
// point (x + 1, y) lies inside (left edges exclusive), edges step by
// truncated reciprocals, texture and depth values start at the edge and
// step by the run's whole-pixel length, and a depth tie fails. GL is lined
// up with this as far as it can be: its sample points are moved onto ours,
// its texture and depth planes are moved so that it samples them at x + 0.5,
// and its depth test is "greater" with ties failing. Every pixel is then
// sorted: interior where the rules leave only one outcome whatever the
// rounding, edge otherwise. Interior pixels must match; edge pixels are
// counted and bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "render/gl_reference.h"
#include "render/raster_fixture.h"
#include "render/texture.h"

// Mesa keeps a few allocations of its own context until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n";
}

namespace {

using render_testing::GlBlend;
using render_testing::GlCorner;
using render_testing::GlDraw;
using render_testing::GlReference;
using render_testing::invDepthAt;
using render_testing::RasterFixture;
using render_testing::rasterState;
using render_testing::ScreenCorner;
using render_testing::ScreenTriangle;

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 240;
// GL's sample point sits this far left of ours, so that a point exactly on
// an edge falls on the side our rule puts it (a multiple of GL's sub-pixel
// grid, and below the 1/240 that separates two edge crossings of one row).
constexpr double kNudgeX = 1.0 / 256;
// And this far below it: GL leaves out what lies on the top edge of a
// triangle, as we see the frame, where our rule keeps the top row.
constexpr double kNudgeY = 1.0 / 256;
// How far a GL decision may lie from the exact one.
constexpr double kGuard = 1.0 / 128;
constexpr double kDepthScale = 1.0 / (1 << 24);  // our depth value to GL's window depth

struct SceneTexture {
    int32_t width, height;
    std::vector<uint8_t> indices;
    std::vector<uint16_t> palette;
    uint32_t kind;  // upload kinds of texture.h
};

struct SceneDraw {
    ScreenTriangle corners;
    render::RasterState state;
    int32_t texture;  // index into the scene's textures; -1 for none
};

struct Scene {
    const char* name;
    uint16_t background;
    std::vector<SceneTexture> textures;
    std::vector<SceneDraw> draws;
};

// Exact geometry of one draw.

struct Plane {
    double a = 0, b = 0, c = 0;
    double at(double x, double y) const { return a * x + b * y + c; }
};

Plane planeThrough(const ScreenTriangle& t, const std::array<double, 3>& value) {
    const double x0 = t[0].x, y0 = t[0].y;
    const double x1 = t[1].x - x0, y1 = t[1].y - y0, x2 = t[2].x - x0, y2 = t[2].y - y0;
    const double d1 = value[1] - value[0], d2 = value[2] - value[0];
    const double det = x1 * y2 - x2 * y1;
    Plane p;
    if (det != 0) {
        p.a = (d1 * y2 - d2 * y1) / det;
        p.b = (x1 * d2 - x2 * d1) / det;
    }
    p.c = value[0] - p.a * x0 - p.b * y0;
    return p;
}

// One edge from p down to q: its exact x on a row, and how far our stepped
// x (truncated reciprocal) may lag behind it, in pixels and in rows.
struct EdgeLine {
    ScreenCorner p, q;
    double xAt(int32_t y) const { return p.x + static_cast<double>(q.x - p.x) * (y - p.y) / (q.y - p.y); }
    double lagShare() const {
        const int32_t dy = q.y - p.y;
        const double r = std::floor(32768.0 / dy);
        return 1.0 - r * dy / 32768.0;  // share of the way not stepped
    }
    double xLag(int32_t y) const { return std::abs(q.x - p.x) * (y - p.y) * lagShare() / (q.y - p.y) + 1e-9; }
    double rowLag(int32_t y) const { return (y - p.y) * lagShare(); }
};

enum class Cover { In, Out, Unsure };

struct PixelSample {
    Cover cover;
    double xLow, xHigh;  // where our texture and depth values are taken on the row
    double yLow, yHigh;
};

struct DrawGeometry {
    std::array<ScreenCorner, 3> sorted;
    bool perspective;
    bool constantDepth;
    Plane z, s, t, q;  // u = s / q and v = t / q in textures; affine: q = 1
    int32_t texWidth = 1, texHeight = 1;

    PixelSample sample(int32_t x, int32_t y) const {
        const ScreenCorner &a = sorted[0], &b = sorted[1], &c = sorted[2];
        PixelSample out{Cover::Out, 0, 0, 0, 0};
        if (y < a.y || y >= c.y) {
            return out;
        }
        const EdgeLine longEdge{a, c};
        const EdgeLine shortEdge = y < b.y ? EdgeLine{a, b} : EdgeLine{b, c};
        double xl = longEdge.xAt(y), ml = longEdge.xLag(y);
        double xr = shortEdge.xAt(y), mr = shortEdge.xLag(y);
        if (xr < xl) {
            std::swap(xl, xr);
            std::swap(ml, mr);
        }
        const double in = x + 1.0;
        if (std::floor(xl + ml + kGuard) <= x && in <= std::floor(xr - mr - kGuard)) {
            out.cover = Cover::In;
        } else if (x < std::floor(xl - ml - kGuard) || x >= std::floor(xr + mr + kGuard)) {
            return out;
        } else {
            out.cover = Cover::Unsure;
            return out;
        }
        // Our values at pixel x come from the left edge plus (x - x0) steps
        // over the run's whole-pixel length n, each step short by the
        // truncated reciprocal of n: the position they stand for.
        out.xLow = out.xHigh = x + 0.5;  // where GL takes them
        for (const double left : {xl - ml, xl + ml}) {
            for (const double right : {xr - mr, xr + mr}) {
                const double x0 = std::floor(left), x1 = std::floor(right);
                if (x1 <= x0) {
                    continue;
                }
                const double n = x1 - x0;
                const double r = std::floor(std::floor(1073741824.0 / n) / 32768.0);
                const double at = left + (x - x0) * (right - left) * r / 32768.0;
                out.xLow = std::min(out.xLow, at);
                out.xHigh = std::max(out.xHigh, at);
            }
        }
        out.yLow = y - std::max(longEdge.rowLag(y), shortEdge.rowLag(y));
        out.yHigh = y;
        return out;
    }

    // The range a value takes over the sample box (planes are monotone in
    // each axis, and so is their ratio where q keeps its sign).
    template <typename F>
    static std::array<double, 2> overBox(const PixelSample& p, F f) {
        const double v[4] = {f(p.xLow, p.yLow), f(p.xHigh, p.yLow), f(p.xLow, p.yHigh), f(p.xHigh, p.yHigh)};
        return {*std::min_element(v, v + 4), *std::max_element(v, v + 4)};
    }

    std::array<double, 2> depthRange(const PixelSample& p) const {
        if (constantDepth) {
            const double d = z.c;
            return {d, d};
        }
        auto r = overBox(p, [&](double x, double y) { return z.at(x, y); });
        return {r[0] - 1024, r[1] + 1024};
    }

    // The texel of the sample box, or nothing when the box straddles a
    // texel boundary once rounding is allowed for.
    std::optional<int32_t> texel(const PixelSample& p) const {
        const auto u = overBox(p, [&](double x, double y) { return s.at(x, y) / q.at(x, y); });
        const auto v = overBox(p, [&](double x, double y) { return t.at(x, y) / q.at(x, y); });
        double tolerance = 1.0 / 256 + 300.0 / 32768;  // the 8-bit start of an affine run, edge steps
        if (perspective) {
            const double zLow = overBox(p, [&](double x, double y) { return z.at(x, y); })[0];
            const double size = std::max({std::abs(u[0]), std::abs(u[1]), std::abs(v[0]), std::abs(v[1])});
            // z >> 7 and its reciprocal >> 7 each drop a fraction: u comes
            // back short by up to their sum.
            const double k = std::floor(zLow / 128);
            const double w = std::floor(std::floor(1073741824.0 / k) / 128);
            tolerance = (size + 2) * (1 / k + 1 / w) + 1e-3;
        }
        const auto whole = [](double value, int32_t size) { return static_cast<int64_t>(std::floor(value * size)); };
        const int64_t c0 = whole(u[0] - tolerance, texWidth), c1 = whole(u[1] + tolerance, texWidth);
        const int64_t r0 = whole(v[0] - tolerance, texHeight), r1 = whole(v[1] + tolerance, texHeight);
        if (c0 != c1 || r0 != r1) {
            return std::nullopt;
        }
        const auto wrap = [](int64_t k, int32_t size) { return static_cast<int32_t>(((k % size) + size) % size); };
        return wrap(r0, texHeight) * texWidth + wrap(c0, texWidth);
    }
};

DrawGeometry geometryOf(const SceneDraw& d, const Scene& scene) {
    DrawGeometry g;
    g.sorted = d.corners;
    std::stable_sort(g.sorted.begin(), g.sorted.end(),
                     [](const ScreenCorner& a, const ScreenCorner& b) { return a.y < b.y; });
    g.perspective = render::mappingKind(d.state) == 2;
    g.constantDepth = d.corners[0].invDepth == d.corners[1].invDepth && d.corners[0].invDepth == d.corners[2].invDepth;
    std::array<double, 3> z{}, s{}, t{}, q{};
    for (int32_t k = 0; k < 3; ++k) {
        z[k] = 8.0 * d.corners[k].invDepth;
        const double u = d.corners[k].u / 32768.0, v = d.corners[k].v / 32768.0;
        s[k] = g.perspective ? u * z[k] : u;
        t[k] = g.perspective ? v * z[k] : v;
        q[k] = g.perspective ? z[k] : 1.0;
    }
    g.z = planeThrough(d.corners, z);
    g.s = planeThrough(d.corners, s);
    g.t = planeThrough(d.corners, t);
    g.q = planeThrough(d.corners, q);
    if (d.texture >= 0) {
        g.texWidth = scene.textures[d.texture].width;
        g.texHeight = scene.textures[d.texture].height;
    }
    return g;
}

// True where every draw's effect on the pixel is certain under both rules.
bool isInterior(const Scene& scene, const std::vector<DrawGeometry>& geometry, int32_t x, int32_t y) {
    std::array<double, 2> stored{0, 0};  // the depth buffer's value, as a range
    bool storedExact = true;
    for (size_t i = 0; i < scene.draws.size(); ++i) {
        const SceneDraw& d = scene.draws[i];
        const DrawGeometry& g = geometry[i];
        const PixelSample p = g.sample(x, y);
        if (p.cover == Cover::Unsure) {
            return false;
        }
        if (p.cover == Cover::Out) {
            continue;
        }
        const uint32_t depthMode = render::depthMode(d.state);
        const uint32_t blend = render::blendMode(d.state);
        const auto z = g.depthRange(p);
        if (depthMode == 1 || depthMode == 3) {
            const bool tie = g.constantDepth && storedExact && z[0] == stored[0];
            if (!tie && z[0] <= stored[1] && z[1] > stored[0]) {
                return false;  // the test could go either way
            }
            if (tie || z[1] <= stored[0]) {
                continue;  // fails: kept: a tie never passes
            }
        }
        bool opaqueTexel = true;
        if (blend != 1) {
            const std::optional<int32_t> texel = g.texel(p);
            if (!texel) {
                return false;
            }
            const SceneTexture& tex = scene.textures[d.texture];
            const uint8_t index = tex.indices[*texel];
            if (tex.kind == render::kPaletteKeyed && render::colourKeyBit(d.state)) {
                opaqueTexel = index != 0;
            }
            if (blend == 8) {
                opaqueTexel = (index & (tex.palette.size() > 8 ? 224 : 248)) != 0;
            }
        }
        if (opaqueTexel && (depthMode == 2 || depthMode == 3)) {
            stored = z;
            storedExact = g.constantDepth;
        }
    }
    return true;
}

std::vector<std::array<float, 4>> glTexels(const SceneTexture& t) {
    std::vector<std::array<float, 4>> texels;
    const bool alphaIndex = t.kind == render::kPaletteIndexAlpha;
    const uint32_t mask = t.palette.size() > 8 ? 224 : 248;
    const uint32_t shift = t.palette.size() > 8 ? 5 : 3;
    for (const uint8_t index : t.indices) {
        const uint16_t c = t.palette[alphaIndex ? index & ~mask & 255 : index];
        float alpha = 1.0f;
        if (t.kind == render::kPaletteKeyed && index == 0) {
            alpha = 0.0f;
        } else if (alphaIndex) {
            alpha = static_cast<float>((index & mask) >> shift) / static_cast<float>(1 << (8 - shift));
        }
        texels.push_back({static_cast<float>(c >> 11) / 31.0f, static_cast<float>((c >> 5) & 63) / 63.0f,
                          static_cast<float>(c & 31) / 31.0f, alpha});
    }
    return texels;
}

GlDraw glDrawOf(const Scene& scene, const SceneDraw& d, const DrawGeometry& g,
                const std::vector<uint32_t>& glTextures) {
    GlDraw out{};
    const uint32_t depthMode = render::depthMode(d.state);
    const uint32_t blend = render::blendMode(d.state);
    out.texture = blend == 1 || d.texture < 0 ? 0 : glTextures[d.texture];
    out.depthTest = depthMode == 1 || depthMode == 3;
    out.depthWrite = depthMode == 2 || depthMode == 3;
    out.blend = blend == 1 ? GlBlend::Shadow : blend == 8 ? GlBlend::Alpha : GlBlend::Replace;
    const bool keyed = d.texture >= 0 && scene.textures[d.texture].kind == render::kPaletteKeyed;
    out.alphaTest = blend == 8 || (keyed && render::colourKeyBit(d.state));
    for (int32_t k = 0; k < 3; ++k) {
        const ScreenCorner& c = d.corners[k];
        // GL's sample of pixel (x, y) falls on our (x + 1 - nudge, y); its
        // planes are moved so that it reads them at our (x + 0.5, y).
        const double px = c.x - 0.5 + kNudgeX, py = c.y - kNudgeY;
        out.corners[k] = GlCorner{c.x - 0.5 + kNudgeX,
                                  GlReference::kHeight - 0.5 - c.y + kNudgeY,
                                  g.z.at(px, py) * kDepthScale,
                                  g.s.at(px, py),
                                  g.t.at(px, py),
                                  g.q.at(px, py)};
    }
    return out;
}

class ReferenceTest : public RasterFixture {
protected:
    std::vector<uint16_t> drawOurs(const Scene& scene) {
        std::vector<uint32_t> names;
        for (const SceneTexture& t : scene.textures) {
            names.push_back(makeTexture(t.width, t.height, t.indices, t.palette, t.kind));
        }
        fillFrame(scene.background);
        std::fill_n(ctx().depthBuffer, kWidth * kHeight, 0u);
        std::fill_n(ctx().shadowMask, kWidth * kHeight, uint8_t{0});
        for (const SceneDraw& d : scene.draws) {
            drawTriangle(d.corners, d.state, d.texture < 0 ? 0 : names[d.texture]);
        }
        return pixels;
    }

    std::vector<uint16_t> drawGl(GlReference& gl, const Scene& scene, const std::vector<DrawGeometry>& geometry) {
        std::vector<uint32_t> names;
        for (const SceneTexture& t : scene.textures) {
            names.push_back(gl.addTexture(t.width, t.height, glTexels(t)));
        }
        gl.clear(scene.background);
        for (size_t i = 0; i < scene.draws.size(); ++i) {
            gl.draw(glDrawOf(scene, scene.draws[i], geometry[i], names));
        }
        return gl.topRows(kWidth, kHeight);
    }

    // Draws the scene both ways, prints the counts and checks them: every
    // interior pixel the same, at most edgeShare of the edge pixels apart.
    void compare(const Scene& scene, double edgeShare) {
        GlReference gl;
        ASSERT_TRUE(gl.ready()) << "no off-screen GL context";
        std::vector<DrawGeometry> geometry;
        for (const SceneDraw& d : scene.draws) {
            geometry.push_back(geometryOf(d, scene));
        }
        const std::vector<uint16_t> ours = drawOurs(scene);
        const std::vector<uint16_t> theirs = drawGl(gl, scene, geometry);
        int32_t interior = 0, interiorDiffer = 0, edge = 0, edgeDiffer = 0, drawnInterior = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kWidth + x;
                const bool differ = ours[i] != theirs[i];
                if (isInterior(scene, geometry, x, y)) {
                    ++interior;
                    drawnInterior += ours[i] != scene.background;
                    if (differ && ++interiorDiffer <= 5) {
                        ADD_FAILURE() << scene.name << ": interior pixel " << x << ", " << y << " is " << std::hex
                                      << ours[i] << ", GL has " << theirs[i];
                    }
                } else {
                    ++edge;
                    edgeDiffer += differ;
                }
            }
        }
        std::printf("[%s] %s: interior %d (%d drawn), %d differ; edge %d, %d differ\n", gl.rendererName(), scene.name,
                    interior, drawnInterior, interiorDiffer, edge, edgeDiffer);
        EXPECT_EQ(interiorDiffer, 0) << scene.name;
        EXPECT_GT(drawnInterior, 1000) << scene.name;  // the scene shows enough to compare
        EXPECT_LE(edgeDiffer, edgeShare * edge) << scene.name;
    }
};

// A texture of size x size texels whose colours come from `palette`
// through indices laid out by `index`(column, row).
template <typename F>
SceneTexture texture(int32_t size, std::vector<uint16_t> palette, uint32_t kind, F index) {
    SceneTexture t{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size), std::move(palette), kind};
    for (int32_t r = 0; r < size; ++r) {
        for (int32_t c = 0; c < size; ++c) {
            t.indices[static_cast<size_t>(r) * size + c] = static_cast<uint8_t>(index(c, r));
        }
    }
    return t;
}

uint16_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// 16 colours whose channels times 5/8 round down and to nearest alike, so
// that GL's rounded blends agree with our truncated ones.
std::vector<uint16_t> safePalette() {
    const uint32_t five[] = {31, 26, 21, 18, 15, 10, 7, 2};
    const uint32_t six[] = {63, 58, 53, 50, 47, 42, 39, 34};
    std::vector<uint16_t> p;
    for (uint32_t i = 0; i < 16; ++i) {
        p.push_back(rgb(five[i % 8], six[(i * 3) % 8], five[(i * 5 + 2) % 8]));
    }
    return p;
}

SceneTexture chequer(uint32_t kind = render::kGlUnsignedShort565) {
    return texture(16, safePalette(), kind, [](int32_t c, int32_t r) { return (c * 7 + r * 3) % 16; });
}

ScreenCorner corner(int32_t x, int32_t y, int32_t u, int32_t v, uint32_t eyeDepth = 4096) {
    return ScreenCorner{x, y, invDepthAt(eyeDepth), u, v};
}

// A quad of the plane through eye-space points, projected as the vertex
// stage does (focal length 234, centre 200, 120), as two triangles.
std::array<ScreenTriangle, 2> projectedQuad(const std::array<std::array<double, 3>, 4>& eye,
                                            const std::array<std::array<int32_t, 2>, 4>& uv) {
    std::array<ScreenCorner, 4> c;
    for (int32_t k = 0; k < 4; ++k) {
        const double depth = -eye[k][2];
        c[k] = ScreenCorner{static_cast<int32_t>(std::lround(200 + 234 * eye[k][0] / depth)),
                            static_cast<int32_t>(std::lround(120 - 234 * eye[k][1] / depth)),
                            invDepthAt(static_cast<uint32_t>(depth)), uv[k][0], uv[k][1]};
    }
    return {ScreenTriangle{c[0], c[1], c[2]}, ScreenTriangle{c[0], c[2], c[3]}};
}

constexpr int32_t kTex = 32768;  // one whole texture in Q15

TEST_F(ReferenceTest, AffineMapping) {
    Scene s{"affine mapping", rgb(2, 10, 7), {chequer()}, {}};
    const render::RasterState st = rasterState(0, 0);
    const ScreenTriangle shapes[] = {
        {corner(10, 10, 0, 0), corner(138, 10, kTex, 0), corner(10, 138, 0, kTex)},
        {corner(150, 5, -kTex, 3 * kTex), corner(395, 40, 0, 3 * kTex + 9000), corner(200, 70, -20000, 4 * kTex)},
        {corner(150, 100, 5 * kTex, 0), corner(390, 235, 6 * kTex + 12345, kTex), corner(160, 230, 5 * kTex, kTex)},
        {corner(10, 150, 0, 0), corner(140, 150, kTex / 2, kTex / 3), corner(60, 235, -kTex / 4, kTex)},
        {corner(260, 100, 0, 0), corner(395, 90, kTex, kTex / 2), corner(270, 140, -kTex / 2, kTex)},
        {corner(145, 80, 0, 0), corner(148, 230, 0, kTex), corner(140, 200, kTex / 8, kTex / 2)},
    };
    for (const ScreenTriangle& t : shapes) {
        s.draws.push_back({t, st, 0});
    }
    compare(s, 0.2);
}

TEST_F(ReferenceTest, PerspectiveMapping) {
    Scene s{"perspective mapping", rgb(2, 10, 7), {chequer()}, {}};
    const render::RasterState st = rasterState(2, 3);
    // A floor receding from the eye and a wall at an angle behind it.
    for (const auto& t :
         projectedQuad({{{-3000, -600, -1100}, {3000, -600, -1100}, {3000, -600, -9000}, {-3000, -600, -9000}}},
                       {{{0, 0}, {4 * kTex, 0}, {4 * kTex, 4 * kTex}, {0, 4 * kTex}}})) {
        s.draws.push_back({t, st, 0});
    }
    for (const auto& t :
         projectedQuad({{{-2500, 1500, -2000}, {2500, 1500, -7000}, {2500, -600, -7000}, {-2500, -600, -2000}}},
                       {{{0, 0}, {3 * kTex, 0}, {3 * kTex, kTex + 9999}, {0, kTex + 9999}}})) {
        s.draws.push_back({t, st, 0});
    }
    compare(s, 0.45);
}

TEST_F(ReferenceTest, ColourKeysLeaveDepthAlone) {
    // Index 0 every few texels: holes through which a later, farther
    // triangle shows, since the keyed one wrote no depth there.
    SceneTexture keyed = texture(16, safePalette(), render::kPaletteKeyed, [](int32_t c, int32_t r) {
        return (c % 4 == 1 || r % 5 == 2) ? 0 : 1 + (c + r) % 15;
    });
    Scene s{"colour keys", rgb(7, 39, 2), {chequer(), keyed}, {}};
    s.draws.push_back({{corner(0, 0, 0, 0, 9000), corner(400, 0, 2 * kTex, 0, 9000), corner(0, 240, 0, kTex, 9000)},
                       rasterState(0, 3),
                       0});
    s.draws.push_back({{corner(40, 20, 0, 0, 2000), corner(360, 30, kTex, 0, 2600), corner(60, 220, 0, kTex, 2200)},
                       rasterState(0, 3, 1),
                       1});
    s.draws.push_back(
        {{corner(20, 60, 0, 0, 5000), corner(380, 50, 3 * kTex, kTex, 5000), corner(200, 235, kTex, 2 * kTex, 5000)},
         rasterState(2, 3),
         0});
    // The key off: index 0 is drawn like any colour.
    s.draws.push_back(
        {{corner(300, 150, 0, 0, 1500), corner(395, 150, kTex, 0, 1500), corner(395, 235, kTex, kTex, 1500)},
         rasterState(2, 3, 0),
         1});
    compare(s, 0.2);
}

TEST_F(ReferenceTest, DepthTestedOverlap) {
    Scene s{"depth-tested overlap", rgb(0, 0, 0), {chequer()}, {}};
    // Two triangles through each other, both testing and writing.
    s.draws.push_back(
        {{corner(20, 20, 0, 0, 1500), corner(380, 40, 2 * kTex, 0, 6000), corner(40, 220, 0, 2 * kTex, 1500)},
         rasterState(0, 3),
         0});
    s.draws.push_back(
        {{corner(380, 10, 0, 0, 1500), corner(360, 230, 0, kTex, 1500), corner(30, 120, kTex, kTex / 2, 6000)},
         rasterState(2, 3),
         0});
    // A tie: the second of two triangles at one constant depth never passes.
    s.draws.push_back({{corner(150, 150, 0, 0, 1200), corner(250, 150, kTex, 0, 1200), corner(150, 230, 0, kTex, 1200)},
                       rasterState(0, 3),
                       0});
    s.draws.push_back({{corner(140, 140, kTex / 2, kTex / 2, 1200), corner(260, 140, kTex, kTex / 2, 1200),
                        corner(260, 235, kTex, kTex, 1200)},
                       rasterState(0, 3),
                       0});
    // Test without writing, then writing without testing, over the same place.
    s.draws.push_back(
        {{corner(280, 60, 0, 0, 3000), corner(390, 60, kTex, 0, 3000), corner(390, 200, kTex, kTex, 3000)},
         rasterState(0, 1),
         0});
    s.draws.push_back(
        {{corner(300, 100, 0, 0, 8000), corner(398, 100, kTex / 2, 0, 8000), corner(300, 180, 0, kTex / 2, 8000)},
         rasterState(0, 2),
         0});
    s.draws.push_back(
        {{corner(290, 90, 0, kTex / 4, 7000), corner(398, 90, kTex, 0, 7000), corner(398, 190, kTex, kTex, 7000)},
         rasterState(2, 1),
         0});
    compare(s, 0.2);
}

TEST_F(ReferenceTest, ShadowsDarkenOnce) {
    Scene s{"shadow", rgb(31, 63, 31), {chequer()}, {}};
    s.draws.push_back(
        {{corner(0, 0, 0, 0), corner(400, 0, 3 * kTex, 0), corner(0, 240, 0, 2 * kTex)}, rasterState(0, 0), 0});
    const render::RasterState shadow = rasterState(0, 0, 0, 1);
    s.draws.push_back({{corner(50, 30, 0, 0), corner(300, 60, 0, 0), corner(90, 200, 0, 0)}, shadow, -1});
    s.draws.push_back({{corner(150, 20, 0, 0), corner(390, 150, 0, 0), corner(120, 230, 0, 0)}, shadow, -1});
    s.draws.push_back({{corner(100, 100, 0, 0), corner(200, 100, 0, 0), corner(100, 200, 0, 0)}, shadow, -1});
    compare(s, 0.3);
}

TEST_F(ReferenceTest, IndexAlphaBlends) {
    // Opacity in eighths over 16 colours; each blend lands on whole
    // channel values so that GL's rounding cannot part from our floor.
    std::vector<uint16_t> palette(16);
    for (uint32_t i = 0; i < 16; ++i) {
        palette[i] = rgb(8 * (i % 4), 8 * ((i / 4) % 4) + 16, 8 * ((i + 1) % 4));
    }
    SceneTexture alpha = texture(16, palette, render::kPaletteIndexAlpha,
                                 [](int32_t c, int32_t r) { return ((c + r) % 8) << 5 | ((c * 3 + r) % 16); });
    std::vector<uint16_t> dark(16, rgb(0, 0, 0));
    SceneTexture ground = texture(16, dark, render::kGlUnsignedShort565, [](int32_t, int32_t) { return 0; });
    Scene s{"index alpha", rgb(0, 0, 0), {ground, alpha}, {}};
    s.draws.push_back({{corner(0, 0, 0, 0, 9000), corner(400, 0, kTex, 0, 9000), corner(0, 240, 0, kTex, 9000)},
                       rasterState(0, 3),
                       0});
    s.draws.push_back(
        {{corner(20, 10, 0, 0, 3000), corner(380, 20, 2 * kTex, 0, 3000), corner(40, 230, 0, 2 * kTex, 3000)},
         rasterState(0, 3, 0, 8),
         1});
    // Farther, testing only: it shows only where the nearer one's texels
    // were transparent and so wrote no depth, and never blends twice.
    s.draws.push_back(
        {{corner(390, 5, 0, 0, 4000), corner(380, 235, 0, kTex, 6000), corner(150, 120, kTex, kTex / 2, 6000)},
         rasterState(2, 1, 0, 8),
         1});
    compare(s, 0.2);
}

}  // namespace
