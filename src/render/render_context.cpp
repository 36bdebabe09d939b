#include "render/render_context.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "math/tables.h"
#include "render/internal/screen_size.h"
#include "render/internal/stages.h"
#include "render/render_surface.h"
#include "render/texture_pool.h"

namespace render {
namespace {

RenderContext*& contextSlot() {
    static RenderContext* context = nullptr;
    return context;
}

// The surface attributes the renderer asks for, in EGL's names; only the
// depth size is looked at.
constexpr int32_t kEglDepthSize = 0x3025;
constexpr int32_t kEglNone = 0x3038;
constexpr int32_t kSurfaceAttributes[] = {
    0x3025,   16,  // EGL_DEPTH_SIZE
    0x302D,   0,   // EGL_NATIVE_RENDERABLE
    0x3024,   5,   // EGL_RED_SIZE
    0x3023,   6,   // EGL_GREEN_SIZE
    0x3022,   5,   // EGL_BLUE_SIZE
    0x3021,   0,   // EGL_ALPHA_SIZE
    0x3033,   4,   // EGL_SURFACE_TYPE: EGL_WINDOW_BIT
    kEglNone,
};

void readSurfaceAttributes(RenderContext& c, const int32_t* list) {
    for (; list[0] != kEglNone; list += 2) {
        if (list[0] == kEglDepthSize) {
            c.depthBufferConfigured = list[1] != 0 ? 1 : 0;
        }
    }
}

uint16_t rgb565(const std::array<int32_t, 3>& rgb) {
    return static_cast<uint16_t>(((rgb[0] & 0xF8) << 8) | ((rgb[1] & 0xFC) << 3) | (rgb[2] >> 3));
}

// Words set to one value, 128 bytes a pass of eight 16-byte stores: what a
// fill of a value known only at run time becomes otherwise is a loop of
// narrow stores, or libc's `rep stosb`, which a profile counts a byte at a
// time.
template <class Word>
void fillWords(Word* words, size_t count, Word value) {
    size_t i = 0;
#if defined(__SSE2__)
    constexpr size_t kPerStore = 16 / sizeof(Word);
    __m128i v;
    if constexpr (sizeof(Word) == 1) {
        v = _mm_set1_epi8(static_cast<char>(value));
    } else if constexpr (sizeof(Word) == 2) {
        v = _mm_set1_epi16(static_cast<int16_t>(value));
    } else {
        v = _mm_set1_epi32(static_cast<int32_t>(value));
    }
    for (; i + 8 * kPerStore <= count; i += 8 * kPerStore) {
        auto* p = reinterpret_cast<__m128i*>(words + i);
        for (int32_t k = 0; k < 8; ++k) {
            _mm_storeu_si128(p + k, v);
        }
    }
#endif
    std::fill(words + i, words + count, value);
}

void freeDepthAndShadow(RenderContext& c) {
    base::hookFree(c.depthBuffer);
    base::hookFree(c.shadowMask);
    c.depthBuffer = nullptr;
    c.shadowMask = nullptr;
}

}  // namespace

RenderContext::RenderContext() {
    modelviewTop = modelviewStack[0].data();
    for (int32_t i = 0; i < 4; ++i) {
        modelviewStack[0][i * 5] = math::kQ15One;
    }
}

RenderContext::~RenderContext() {
    for (TextureObject& t : textures) {
        base::hookFree(t.spreadPalette);
    }
}

RenderStages::RenderStages() {
    vertexCache = base::allocArray<TransformedVertex>(kVertexCacheEntries);
    triangles = base::allocArray<TriangleRecord>(kTriangleCapacity);
}

RenderStages::~RenderStages() {
    base::hookFree(vertexCache);
    base::hookFree(triangles);
}

ContextWithStages::ContextWithStages() {
    stages = &storage;
    fillRoutineTables(*this);
}

RenderContext* renderContext() {
    return contextSlot();
}

RenderContext* createRenderContext() {
    if (contextSlot() == nullptr) {
        contextSlot() = new ContextWithStages();
    }
    createTexturePool();
    return contextSlot();
}

int32_t initRenderSurface(RenderContext& c, RenderSurface& surface, int32_t width, int32_t height) {
    c.frameWidth = width;
    c.frameHeight = height;
    readSurfaceAttributes(c, kSurfaceAttributes);
    return createFrameBuffers(c, surface.surfacePixels());
}

int32_t createFrameBuffers(RenderContext& c, uint16_t* pixels) {
    // Rebinding replaces the buffers rather than losing them.
    freeDepthAndShadow(c);
    uint32_t n = static_cast<uint32_t>(c.frameHeight + 1) * static_cast<uint32_t>(c.frameWidth);
    // Four entries more: the depth test of four pixels at once may read
    // three entries past a run's end, whatever the frame's width.
    n = (n + 4 + 3) & ~3u;
    if (c.depthBufferConfigured) {
        c.depthBuffer = static_cast<uint32_t*>(base::allocZeroed(n * sizeof(uint32_t)));
    }
    c.shadowMask = static_cast<uint8_t*>(base::allocZeroed(n));
    c.colourBuffer = pixels;
    c.surfacePixels = pixels;
    return 1;
}

void clearBuffers(RenderContext& c, uint32_t) {
    const size_t pixels = static_cast<size_t>(c.frameWidth) * static_cast<size_t>(c.frameHeight);
    if (c.colourBuffer != nullptr) {
        // Not the sprites' black-is-0x0020 rule: black clears to 0.
        fillWords(c.colourBuffer, pixels, rgb565(c.clearColour));
    }
    // The extra row of the depth buffer and the shadow mask is left alone.
    if (c.depthBufferConfigured && c.depthBuffer != nullptr) {
        fillWords(c.depthBuffer, pixels, 0u);
    }
    if (c.shadowMask != nullptr) {
        fillWords(c.shadowMask, pixels, uint8_t{0});
    }
}

int32_t releaseFrameBuffers(RenderContext& c) {
    if (c.colourBuffer != c.surfacePixels) {
        base::hookFree(c.colourBuffer);
    }
    c.colourBuffer = nullptr;
    freeDepthAndShadow(c);
    return 1;
}

void releaseRenderArrays(RenderContext& c) {
    base::freeArray(c.stages->vertexCache);
    base::freeArray(c.stages->triangles);
    math::releaseReciprocalTable();
}

void destroyRenderContext(RenderContext* c) {
    if (c == nullptr) {
        return;
    }
    releaseRenderArrays(*c);
    if (contextSlot() == c) {
        contextSlot() = nullptr;
    }
    delete static_cast<ContextWithStages*>(c);
}

void resetRenderer() {
    if (RenderContext* c = renderContext()) {
        releaseFrameBuffers(*c);
        destroyRenderContext(c);
    }
    releaseTexturePool();
}

BufferSurface::~BufferSurface() {
    if (ownsPixels) {
        base::hookFree(pixels);
    }
    pixels = nullptr;
}

WindowSurface::WindowSurface(uint16_t* backBuffer, uint16_t screenWidth, uint16_t screenHeight) {
    bitsPerPixel = 16;
    width = screenWidth;
    height = screenHeight;
    pitch = static_cast<uint16_t>(screenWidth * 2);
    ownsPixels = 0;
    pixels = backBuffer;
}

}  // namespace render
