// One fixed 3D scene drawn into a 400 by 240 frame by our renderer and by
// Mesa's off-screen OpenGL in the same run: a textured floor receding to the
// far limit (perspective mapping) and rows of textured boxes on it (affine
// mapping), depth-tested, about 3500 triangles. Prints our time per frame
// beside Mesa's with all its llvmpipe threads and with one (a second run of
// this program, since llvmpipe reads LP_NUM_THREADS once a process), and
// the ratios. `--frames=N` draws N frames of ours alone and prints a hash of
// the frame's colour and depth values: what scripts/raster_instructions.sh
// counts under callgrind.

#include <benchmark/benchmark.h>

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

struct Scene {
    Mesh floor = floorMesh();
    Mesh boxes = boxMesh();
    std::vector<uint8_t> indices;
    std::vector<uint16_t> palette;

    Scene() : indices(kTextureSize * kTextureSize), palette(256) {
        for (int32_t i = 0; i < kTextureSize * kTextureSize; ++i) {
            const int32_t x = i % kTextureSize, y = i / kTextureSize;
            indices[i] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 128 + (x * 3 + y) % 128);
        }
        for (int32_t i = 0; i < 256; ++i) {
            palette[i] = static_cast<uint16_t>((i * 2654435761u) >> 16);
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

// Our renderer set up over the scene with the texture uploaded, drawing
// whole frames into its own 400 by 240 pixels.
class OurRenderer {
public:
    OurRenderer() : pixels_(kWidth * kHeight), floor_(scene().floor), boxes_(scene().boxes), palette_(scene().palette) {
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
        render::uploadTexturePaletted(*c.boundTexture, render::kGlUnsignedShort565, kTextureSize, kTextureSize,
                                      s.indices.data(), palette_.data(), s.palette.data(), 256);
        c.texture2DEnabled = 1;
        c.depthTestEnabled = 1;
        c.depthFunc = render::kGlLequal;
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

    void frame() {
        render::RenderContext& c = *context_;
        render::clearBuffers(c, render::kGlColorBufferBit | render::kGlDepthBufferBit);
        c.perspectiveCorrection = 1;
        drawOurs(c, scene().floor, floor_);
        c.perspectiveCorrection = 0;
        drawOurs(c, scene().boxes, boxes_);
        render::flushDepthBuckets(c);
        render::resetDepthBuckets(c);
    }
    const uint16_t* pixels() const { return pixels_.data(); }
    const uint32_t* depth() const { return context_->depthBuffer; }

private:
    std::vector<uint16_t> pixels_;
    const OurArrays floor_, boxes_;
    std::vector<uint16_t> palette_;  // the texture's, rewritten by tinting
    std::unique_ptr<render::WindowSurface> surface_;
    render::RenderContext* context_ = nullptr;
};

void BM_OurRendererFrame(benchmark::State& state) {
    OurRenderer ours;
    for (auto _ : state) {
        ours.frame();
        benchmark::DoNotOptimize(ours.pixels());
    }
    state.counters["triangles"] = static_cast<double>(scene().triangles());
    state.counters["pixelsDrawn"] = static_cast<double>(drawnPixels(ours.pixels(), 0xFFFF));
}
BENCHMARK(BM_OurRendererFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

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

void BM_MesaFrame(benchmark::State& state) {
    const Scene& s = scene();
    std::vector<uint16_t> pixels(kWidth * kHeight);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGB_565, 24, 0, 0, nullptr);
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
    std::vector<uint16_t> texels(kTextureSize * kTextureSize);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = s.palette[s.indices[i]];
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
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DITHER);
    glClearColor(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    {
        const GlMesh floor(s.floor), boxes(s.boxes);
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            floor.draw();
            boxes.draw();
            glFinish();
        }
    }
    state.counters["triangles"] = static_cast<double>(s.triangles());
    state.counters["pixelsDrawn"] = static_cast<double>(drawnPixels(pixels.data(), 0xFFFF));
    OSMesaDestroyContext(context);
}
BENCHMARK(BM_MesaFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

// The options of this program beside Google Benchmark's.
struct Options {
    long frames = -1;       // --frames=N: draw N frames of ours alone and print their hash
    bool mesaOnly = false;  // --mesa-only: Mesa's frame alone, its time on the last line
    std::string passedOn;   // the benchmark options a child run is given too
};

Options readOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--frames=", 0) == 0) {
            o.frames = std::strtol(arg.c_str() + 9, nullptr, 10);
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
int drawFrames(long frames) {
    OurRenderer ours;
    for (long i = 0; i < frames; ++i) {
        ours.frame();
    }
    uint64_t h = hashBytes(0xCBF29CE484222325u, ours.pixels(), kWidth * kHeight * sizeof(uint16_t));
    h = hashBytes(h, ours.depth(), kWidth * kHeight * sizeof(uint32_t));
    std::printf("%ld frames, colour and depth hash %016llx\n", frames, static_cast<unsigned long long>(h));
    return 0;
}

// Mesa's frame with one llvmpipe thread: llvmpipe reads LP_NUM_THREADS once
// a process, so this program runs itself again for it. Returns microseconds
// a frame, or a negative value when the child gave none.
double mesaOneThread(const Options& options) {
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) {
        return -1;
    }
    const std::string command = "LP_NUM_THREADS=1 '" + self + "' --mesa-only" + options.passedOn;
    std::printf("\nMesa with one llvmpipe thread (LP_NUM_THREADS=1):\n");
    std::fflush(stdout);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        return -1;
    }
    double microseconds = -1;
    char line[512];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        const char* result = std::strstr(line, "mesa frame us ");
        if (result == nullptr || std::sscanf(result, "mesa frame us %lf", &microseconds) != 1) {
            std::fputs(line, stdout);
        }
    }
    pclose(child);
    return microseconds;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = readOptions(argc, argv);
    if (options.frames >= 0) {
        return drawFrames(options.frames);
    }
    benchmark::Initialize(&argc, argv);
    bench::RunTimes times;
    if (options.mesaOnly) {
        benchmark::RunSpecifiedBenchmarks(&times, "^BM_MesaFrame");
        double mesa = 0;
        if (times.find("BM_MesaFrame", mesa)) {
            std::printf("mesa frame us %f\n", mesa);
        }
        benchmark::Shutdown();
        return 0;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("Mesa with %s llvmpipe threads (LP_NUM_THREADS %s):\n", threads ? threads : "all its",
                threads ? threads : "unset");
    benchmark::RunSpecifiedBenchmarks(&times);
    const double mesaOne = mesaOneThread(options);
    double ours = 0;
    double mesa = 0;
    if (times.find("BM_OurRendererFrame", ours)) {
        std::printf("\nper frame (the fastest of nine runs): ours %.1f us\n", ours);
        if (times.find("BM_MesaFrame", mesa)) {
            std::printf("  Mesa, all threads: %.1f us; Mesa / ours = %.2f\n", mesa, mesa / ours);
        }
        if (mesaOne > 0) {
            std::printf("  Mesa, one thread:  %.1f us; Mesa / ours = %.2f\n", mesaOne, mesaOne / ours);
        }
    }
    benchmark::Shutdown();
    return 0;
}
