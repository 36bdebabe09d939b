// Two fixed 3D scenes drawn into a 400 by 240 frame by our renderer and by
// Mesa's off-screen OpenGL in the same run. "boxes": a textured floor
// receding to the far limit (perspective mapping) and rows of textured
// boxes on it (affine mapping), depth-tested, about 3500 triangles.
// "hills": many small triangles, 4800 submitted: a ground of hills rising
// toward the horizon and 150 stones scattered over it, most of them far
// enough to be smaller than a pixel, all perspective-mapped with one 64 by 64
// texture of 38 colours, back faces culled, depth test LESS. Prints our time
// per frame beside Mesa's with all its llvmpipe threads and with one (a
// second run of this program, since llvmpipe reads LP_NUM_THREADS once a
// process), and the ratios. `--frames=N [--scene=hills]` draws N frames of
// ours alone and prints a hash of the frame's colour and depth values: what
// scripts/raster_instructions.sh counts under callgrind.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define GL_GLEXT_PROTOTYPES
#include <GL/osmesa.h>
// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include "bench/run_times.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/render_surface.h"
#include "render/texture.h"
#include "render/texture_pool.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"

namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 240;
constexpr int32_t kTextureSize = 64;
constexpr int32_t kEye = 1024;  // one eye unit in Q15 positions

// Positions in eye units, texture coordinates in textures.
struct Mesh {
    std::vector<float> positions;
    std::vector<float> texCoords;
    std::vector<uint16_t> indices;

    uint16_t add(float x, float y, float z, float u, float v) {
        const auto index = static_cast<uint16_t>(positions.size() / 3);
        positions.insert(positions.end(), {x, y, z});
        texCoords.insert(texCoords.end(), {u, v});
        return index;
    }
    void quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { indices.insert(indices.end(), {a, b, c, a, c, d}); }
};

// 48 by 32 quads from just beyond the near limit to near the far one.
Mesh floorMesh() {
    Mesh m;
    constexpr int32_t columns = 48, rows = 32;
    for (int32_t r = 0; r <= rows; ++r) {
        // Rows spread out with distance, as a track does.
        const float z = -1100.0f - 40.0f * static_cast<float>(r * r);
        for (int32_t c = 0; c <= columns; ++c) {
            const float x = (static_cast<float>(c) - columns / 2.0f) * 250.0f * (1.0f + static_cast<float>(r) / 4);
            m.add(x, -600.0f, z, x / 1000.0f, z / 1000.0f);
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const auto i = static_cast<uint16_t>(r * (columns + 1) + c);
            const auto below = static_cast<uint16_t>(i + columns + 1);
            m.quad(i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(below + 1), below);
        }
    }
    return m;
}

// Textured boxes standing on the floor in rows on both sides of the road.
Mesh boxMesh() {
    Mesh m;
    for (int32_t k = 0; k < 40; ++k) {
        const float side = k % 2 == 0 ? -1.0f : 1.0f;
        const float x0 = side * (900.0f + 150.0f * static_cast<float>(k % 5)), z0 = -1800.0f - 700.0f * (k / 2);
        const float s = 500.0f, h = 900.0f;
        const float x[2] = {x0, x0 + s}, y[2] = {-600.0f, -600.0f + h}, z[2] = {z0, z0 - s};
        // Four walls and a roof, each with its own texture corners.
        for (int32_t face = 0; face < 4; ++face) {
            const int32_t a = face, b = (face + 1) % 4;
            const float ax = x[(a == 1 || a == 2) ? 1 : 0], az = z[a >= 2 ? 1 : 0];
            const float bx = x[(b == 1 || b == 2) ? 1 : 0], bz = z[b >= 2 ? 1 : 0];
            m.quad(m.add(ax, y[0], az, 0, 1), m.add(bx, y[0], bz, 1, 1), m.add(bx, y[1], bz, 1, 0),
                   m.add(ax, y[1], az, 0, 0));
        }
        m.quad(m.add(x[0], y[1], z[0], 0, 0), m.add(x[1], y[1], z[0], 1, 0), m.add(x[1], y[1], z[1], 1, 1),
               m.add(x[0], y[1], z[1], 0, 1));
    }
    return m;
}

// The ground's height at (x, z): hills that grow with the distance, so that
// far ones still hide what lies behind them.
float hillHeight(float x, float z) {
    const float hills = std::sin(x / 4000.0f) * std::cos(z / 4000.0f) + 0.5f * std::sin((x + z) / 1480.0f);
    return 150.0f * hills * std::pow(-z / 2000.0f, 0.6f);
}

// 60 by 30 quads of ground from beyond the near limit to about two thirds
// of the far one, each row wider as the view widens and rising toward the
// horizon (so that it covers four fifths of the frame); then 150 stones of
// eight faces, placed on the ground by a fixed sequence, nearly all of them
// far. Texture coordinates: half a texture a ground quad, one a stone.
Mesh hillsMesh() {
    Mesh m;
    constexpr int32_t columns = 60, rows = 30;
    for (int32_t r = 0; r <= rows; ++r) {
        const float z = -1100.0f - 15.0f * static_cast<float>(r * r * r);
        for (int32_t c = 0; c <= columns; ++c) {
            const float x = static_cast<float>(c - columns / 2) * 1.02f * 0.855f * -z / (columns / 2);
            m.add(x, -1100.0f + hillHeight(x, z) - 0.33f * z, z, static_cast<float>(c) / 2, static_cast<float>(r) / 2);
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const auto i = static_cast<uint16_t>(r * (columns + 1) + c);
            const auto beyond = static_cast<uint16_t>(i + columns + 1);
            m.indices.insert(m.indices.end(), {i, beyond, static_cast<uint16_t>(beyond + 1), i,
                                               static_cast<uint16_t>(beyond + 1), static_cast<uint16_t>(i + 1)});
        }
    }
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed) / 4294967296.0f;
    };
    const float farthest = 1100.0f + 15.0f * rows * rows * rows;
    for (int32_t k = 0; k < 150; ++k) {
        const float depth = 1100.0f + (farthest - 1100.0f) * std::pow(next(), 0.5f);
        const float z = -depth;
        const float x = (next() * 2 - 1) * 0.8f * 0.855f * depth;
        const float y = -1100.0f + hillHeight(x, z) + 0.33f * depth;
        const float s = 60.0f * (0.6f + 0.8f * next());
        const uint16_t around[4] = {m.add(x + s, y, z, 0, 1), m.add(x, y, z - s, 1, 1), m.add(x - s, y, z, 0, 1),
                                    m.add(x, y, z + s, 1, 1)};
        const uint16_t top = m.add(x, y + 1.5f * s, z, 0.5f, 0);
        const uint16_t bottom = m.add(x, y - 0.5f * s, z, 0.5f, 0);
        for (int32_t i = 0; i < 4; ++i) {
            const uint16_t a = around[i], b = around[(i + 1) % 4];
            m.indices.insert(m.indices.end(), {a, b, top, b, a, bottom});
        }
    }
    return m;
}

constexpr int32_t kHillsColours = 38;

struct Scene {
    Mesh floor = floorMesh();
    Mesh boxes = boxMesh();
    Mesh hills = hillsMesh();
    std::vector<uint8_t> indices;
    std::vector<uint16_t> palette;
    // The hills' texture: grass and earth in 38 colours, none of them white.
    std::vector<uint8_t> hillsIndices;
    std::vector<uint16_t> hillsPalette;

    Scene()
        : indices(kTextureSize * kTextureSize),
          palette(256),
          hillsIndices(kTextureSize * kTextureSize),
          hillsPalette(kHillsColours) {
        for (int32_t i = 0; i < kTextureSize * kTextureSize; ++i) {
            const int32_t x = i % kTextureSize, y = i / kTextureSize;
            indices[i] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 128 + (x * 3 + y) % 128);
            hillsIndices[i] = static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 11 + (x / 16) * 5) % kHillsColours);
        }
        for (int32_t i = 0; i < 256; ++i) {
            palette[i] = static_cast<uint16_t>((i * 2654435761u) >> 16);
        }
        for (int32_t i = 0; i < kHillsColours; ++i) {
            const int32_t red = 4 + (i * 5) % 20, green = 16 + (i * 11) % 40, blue = 2 + (i * 3) % 10;
            hillsPalette[i] = static_cast<uint16_t>(red << 11 | green << 5 | blue);
        }
    }
    size_t triangles() const { return (floor.indices.size() + boxes.indices.size()) / 3; }
};

const Scene& scene() {
    static const Scene s;
    return s;
}

size_t drawnPixels(const uint16_t* pixels, uint16_t background) {
    size_t n = 0;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        n += pixels[i] != background;
    }
    return n;
}

// Each benchmark runs nine times; the closing comparison takes the fastest.
void repeated(benchmark::internal::Benchmark* b) {
    bench::minimumOfRepetitions(b->MinTime(0.1));
}

// Our renderer: the client arrays in Q15.
struct OurArrays {
    std::vector<int32_t> positions, texCoords;
    explicit OurArrays(const Mesh& m) {
        for (const float p : m.positions) {
            positions.push_back(static_cast<int32_t>(p) * kEye);
        }
        for (const float t : m.texCoords) {
            texCoords.push_back(static_cast<int32_t>(t * 32768.0f));
        }
    }
};

void drawOurs(render::RenderContext& c, const Mesh& mesh, const OurArrays& arrays) {
    render::drawCallPreamble(c, arrays.positions.data(), 0, arrays.texCoords.data(), 0);
    render::drawIndexedTriangles(c, static_cast<uint32_t>(mesh.indices.size()), mesh.indices.data());
}

enum class SceneKind { kBoxes, kHills };

// Our renderer set up over a scene with its texture uploaded, drawing whole
// frames into its own 400 by 240 pixels.
class OurRenderer {
public:
    explicit OurRenderer(SceneKind kind)
        : pixels_(kWidth * kHeight),
          floor_(scene().floor),
          boxes_(scene().boxes),
          hills_(scene().hills),
          palette_(kind == SceneKind::kBoxes ? scene().palette : scene().hillsPalette) {
        const Scene& s = scene();
        scene::createEngine3D();
        context_ = render::createRenderContext();
        render::RenderContext& c = *context_;
        surface_ = std::make_unique<render::WindowSurface>(pixels_.data(), kWidth, kHeight);
        render::initRenderSurface(c, *surface_, kWidth, kHeight);
        render::setViewport(c, 0, 0, kWidth, kHeight);
        render::setPerspective(c, math::floatToQ15(50.0f), 1024, 640000);
        uint32_t name = 0;
        render::genTextures(c, 1, &name);
        render::bindTexture(c, render::kGlTexture2D, name);
        if (kind == SceneKind::kBoxes) {
            render::uploadTexturePaletted(*c.boundTexture, render::kGlUnsignedShort565, kTextureSize, kTextureSize,
                                          s.indices.data(), palette_.data(), s.palette.data(), 256);
        } else {
            render::uploadTexturePaletted(*c.boundTexture, render::kGlUnsignedShort565, kTextureSize, kTextureSize,
                                          s.hillsIndices.data(), palette_.data(), s.hillsPalette.data(), kHillsColours);
        }
        c.texture2DEnabled = 1;
        c.depthTestEnabled = 1;
        c.depthFunc = kind == SceneKind::kBoxes ? render::kGlLequal : render::kGlLess;
        c.clearColour = {255, 255, 255};
    }
    ~OurRenderer() {
        render::releaseFrameBuffers(*context_);
        render::releaseTexturePool();
        render::destroyRenderContext(context_);
        scene::destroyEngine3D();
    }
    OurRenderer(const OurRenderer&) = delete;
    OurRenderer& operator=(const OurRenderer&) = delete;

    template <SceneKind Kind>
    void frame() {
        render::RenderContext& c = *context_;
        render::clearBuffers(c, render::kGlColorBufferBit | render::kGlDepthBufferBit);
        if constexpr (Kind == SceneKind::kBoxes) {
            c.perspectiveCorrection = 1;
            drawOurs(c, scene().floor, floor_);
            c.perspectiveCorrection = 0;
            drawOurs(c, scene().boxes, boxes_);
        } else {
            c.perspectiveCorrection = 1;
            c.cullEnabled = 1;
            drawOurs(c, scene().hills, hills_);
        }
        render::flushDepthBuckets(c);
        render::resetDepthBuckets(c);
    }
    const uint16_t* pixels() const { return pixels_.data(); }
    const uint32_t* depth() const { return context_->depthBuffer; }

private:
    std::vector<uint16_t> pixels_;
    const OurArrays floor_, boxes_, hills_;
    std::vector<uint16_t> palette_;  // the texture's, rewritten by tinting
    std::unique_ptr<render::WindowSurface> surface_;
    render::RenderContext* context_ = nullptr;
};

void BM_OurRendererFrame(benchmark::State& state) {
    OurRenderer ours(SceneKind::kBoxes);
    for (auto _ : state) {
        ours.frame<SceneKind::kBoxes>();
        benchmark::DoNotOptimize(ours.pixels());
    }
    state.counters["triangles"] = static_cast<double>(scene().triangles());
    state.counters["pixelsDrawn"] = static_cast<double>(drawnPixels(ours.pixels(), 0xFFFF));
}
BENCHMARK(BM_OurRendererFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

void BM_OurHillsFrame(benchmark::State& state) {
    OurRenderer ours(SceneKind::kHills);
    for (auto _ : state) {
        ours.frame<SceneKind::kHills>();
        benchmark::DoNotOptimize(ours.pixels());
    }
    state.counters["triangles"] = static_cast<double>(scene().hills.indices.size() / 3);
    state.counters["pixelsDrawn"] = static_cast<double>(drawnPixels(ours.pixels(), 0xFFFF));
}
BENCHMARK(BM_OurHillsFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// Mesa: the same meshes in buffer objects, projected by a frustum of the
// same focal length and limits, nearest filtering, depth-tested.
struct GlMesh {
    GLuint buffers[3] = {};
    GLsizei count = 0;
    explicit GlMesh(const Mesh& m) : count(static_cast<GLsizei>(m.indices.size())) {
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.positions.size() * sizeof(float)), m.positions.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.texCoords.size() * sizeof(float)), m.texCoords.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint16_t)),
                     m.indices.data(), GL_STATIC_DRAW);
    }
    void draw() const {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
    }
};

// What a frame of Mesa's draws in each fragment: the count of fragments
// each pixel got (depth test off, the stencil counting), as pixels covered
// and fragments over pixels covered.
void countFragments(benchmark::State& state, const GlMesh& mesh) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glClear(GL_STENCIL_BUFFER_BIT);
    mesh.draw();
    glFinish();
    std::vector<uint8_t> counts(kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, counts.data());
    double covered = 0, fragments = 0;
    for (const uint8_t n : counts) {
        covered += n != 0;
        fragments += n;
    }
    state.counters["pixelsCovered"] = covered;
    state.counters["overdraw"] = covered > 0 ? fragments / covered : 0;
}

void mesaFrames(benchmark::State& state, SceneKind kind) {
    const Scene& s = scene();
    std::vector<uint16_t> pixels(kWidth * kHeight);
    const GLint stencilBits = kind == SceneKind::kHills ? 8 : 0;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGB_565, 24, stencilBits, 0, nullptr);
    if (context == nullptr || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight)) {
        state.SkipWithError("no off-screen GL context");
        return;
    }
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double nearDepth = 1024, farDepth = 640000, focal = 234;
    glFrustum(-nearDepth * 200 / focal, nearDepth * 200 / focal, -nearDepth * 120 / focal, nearDepth * 120 / focal,
              nearDepth, farDepth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const bool boxes = kind == SceneKind::kBoxes;
    const std::vector<uint8_t>& indices = boxes ? s.indices : s.hillsIndices;
    const std::vector<uint16_t>& palette = boxes ? s.palette : s.hillsPalette;
    std::vector<uint16_t> texels(kTextureSize * kTextureSize);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = palette[indices[i]];
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTextureSize, kTextureSize, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(boxes ? GL_LEQUAL : GL_LESS);
    if (!boxes) {
        // Ours drops a triangle that runs anticlockwise down the screen.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
    }
    glDisable(GL_DITHER);
    glClearColor(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    {
        const GlMesh floor(s.floor), boxMeshes(s.boxes), hills(s.hills);
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (boxes) {
                floor.draw();
                boxMeshes.draw();
            } else {
                hills.draw();
            }
            glFinish();
        }
        state.counters["triangles"] = static_cast<double>(boxes ? s.triangles() : s.hills.indices.size() / 3);
        state.counters["pixelsDrawn"] = static_cast<double>(drawnPixels(pixels.data(), 0xFFFF));
        if (!boxes) {
            countFragments(state, hills);
        }
    }
    OSMesaDestroyContext(context);
}

void BM_MesaFrame(benchmark::State& state) {
    mesaFrames(state, SceneKind::kBoxes);
}
BENCHMARK(BM_MesaFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

void BM_MesaHillsFrame(benchmark::State& state) {
    mesaFrames(state, SceneKind::kHills);
}
BENCHMARK(BM_MesaHillsFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// The options of this program beside Google Benchmark's.
struct Options {
    long frames = -1;                    // --frames=N: draw N frames of ours alone and print their hash
    SceneKind kind = SceneKind::kBoxes;  // --scene=hills: ... of the hills
    bool mesaOnly = false;               // --mesa-only: Mesa's frames alone, their times on lines of their own
    std::string picture;                 // --picture=FILE: with --frames, the last frame as a PPM picture
    std::string passedOn;                // the benchmark options a child run is given too
};

Options readOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--frames=", 0) == 0) {
            o.frames = std::strtol(arg.c_str() + 9, nullptr, 10);
        } else if (arg.rfind("--picture=", 0) == 0) {
            o.picture = arg.substr(10);
        } else if (arg == "--scene=hills") {
            o.kind = SceneKind::kHills;
        } else if (arg == "--mesa-only") {
            o.mesaOnly = true;
        } else if (arg.rfind("--benchmark_", 0) == 0 && arg.rfind("--benchmark_filter", 0) != 0) {
            o.passedOn += " '" + arg + "'";
        }
    }
    return o;
}

// FNV-1a over bytes: a frame's colour and depth values, to see that a change
// to the renderer leaves every one of them as it was.
uint64_t hashBytes(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        h = (h ^ p[i]) * 0x100000001B3u;
    }
    return h;
}

// For callgrind: N frames of ours and nothing else, so that two runs of
// different N differ by exactly N frames' instructions.
// The frame as a binary PPM, each RGB565 channel widened to eight bits.
void writePicture(const std::string& file, const uint16_t* pixels) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        std::perror(file.c_str());
        return;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        const uint16_t p = pixels[i];
        const uint8_t rgb[3] = {static_cast<uint8_t>((p >> 11) * 255 / 31),
                                static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63),
                                static_cast<uint8_t>((p & 31) * 255 / 31)};
        std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
}

template <SceneKind Kind>
int drawFrames(long frames, const std::string& picture) {
    OurRenderer ours(Kind);
    for (long i = 0; i < frames; ++i) {
        ours.frame<Kind>();
    }
    if (!picture.empty()) {
        writePicture(picture, ours.pixels());
    }
    uint64_t h = hashBytes(0xCBF29CE484222325u, ours.pixels(), kWidth * kHeight * sizeof(uint16_t));
    h = hashBytes(h, ours.depth(), kWidth * kHeight * sizeof(uint32_t));
    std::printf("%ld frames, colour and depth hash %016llx\n", frames, static_cast<unsigned long long>(h));
    return 0;
}

// Mesa's frames with one llvmpipe thread: llvmpipe reads LP_NUM_THREADS once
// a process, so this program runs itself again for it. Gives microseconds a
// frame of each scene, negative where the child gave none.
void mesaOneThread(const Options& options, double& boxes, double& hills) {
    boxes = hills = -1;
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) {
        return;
    }
    const std::string command = "LP_NUM_THREADS=1 '" + self + "' --mesa-only" + options.passedOn;
    std::printf("\nMesa with one llvmpipe thread (LP_NUM_THREADS=1):\n");
    std::fflush(stdout);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        return;
    }
    char line[512];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        const char* boxesResult = std::strstr(line, "mesa frame us ");
        const char* hillsResult = std::strstr(line, "mesa hills frame us ");
        if ((boxesResult == nullptr || std::sscanf(boxesResult, "mesa frame us %lf", &boxes) != 1) &&
            (hillsResult == nullptr || std::sscanf(hillsResult, "mesa hills frame us %lf", &hills) != 1)) {
            std::fputs(line, stdout);
        }
    }
    pclose(child);
}

void printRatios(const char* scene, double ours, double mesa, double mesaOne) {
    std::printf("\n%s, per frame (the fastest of nine runs): ours %.1f us\n", scene, ours);
    if (mesa > 0) {
        std::printf("  Mesa, all threads: %.1f us; Mesa / ours = %.2f\n", mesa, mesa / ours);
    }
    if (mesaOne > 0) {
        std::printf("  Mesa, one thread:  %.1f us; Mesa / ours = %.2f\n", mesaOne, mesaOne / ours);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = readOptions(argc, argv);
    if (options.frames >= 0) {
        return options.kind == SceneKind::kBoxes ? drawFrames<SceneKind::kBoxes>(options.frames, options.picture)
                                                 : drawFrames<SceneKind::kHills>(options.frames, options.picture);
    }
    benchmark::Initialize(&argc, argv);
    bench::RunTimes times;
    if (options.mesaOnly) {
        benchmark::RunSpecifiedBenchmarks(&times, "^BM_Mesa");
        double mesa = 0;
        if (times.find("BM_MesaFrame", mesa)) {
            std::printf("mesa frame us %f\n", mesa);
        }
        if (times.find("BM_MesaHillsFrame", mesa)) {
            std::printf("mesa hills frame us %f\n", mesa);
        }
        benchmark::Shutdown();
        return 0;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("Mesa with %s llvmpipe threads (LP_NUM_THREADS %s):\n", threads ? threads : "all its",
                threads ? threads : "unset");
    benchmark::RunSpecifiedBenchmarks(&times);
    double boxesOne = -1, hillsOne = -1;
    mesaOneThread(options, boxesOne, hillsOne);
    double ours = 0, mesa = -1;
    if (times.find("BM_OurRendererFrame", ours)) {
        times.find("BM_MesaFrame", mesa);
        printRatios("boxes", ours, mesa, boxesOne);
    }
    mesa = -1;
    if (times.find("BM_OurHillsFrame", ours)) {
        times.find("BM_MesaHillsFrame", mesa);
        printRatios("hills", ours, mesa, hillsOne);
    }
    benchmark::Shutdown();
    return 0;
}
