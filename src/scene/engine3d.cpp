#include "scene/engine3d.h"

#include <algorithm>
#include <cmath>

#include "core/debug_log.h"
#include "core/display.h"
#include "render/gl_enums.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/view_transform.h"

namespace scene {
namespace {

// The depth limits of the frustum test in Q15: 20000 and 32 model units
// in front of the eye.
constexpr Q15 kFarLimitQ15 = -655360000;
constexpr Q15 kNearLimitQ15 = -1048576;

Engine3D*& engineSlot() {
    static Engine3D* engine = nullptr;
    return engine;
}

SineTable& sineStorage() {
    static SineTable table{};
    return table;
}

uint32_t*& reciprocalSlot() {
    static uint32_t* table = nullptr;
    return table;
}

// Frees the reciprocal table at exit when neither the renderer nor anything
// else has.
struct ReciprocalExitHook {
    ~ReciprocalExitHook() { releaseReciprocalTable(); }
};
ReciprocalExitHook reciprocalExitHook;

void fillSineTable(SineTable& table) {
    for (int32_t k = 0; k < kSineEntries; ++k) {
        // Single-precision angle, double-precision sine, back to single:
        // the entries depend on exactly these roundings.
        const float angle = static_cast<float>(2 * k) * 0.0007669904f;
        const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        table[k] = floatToQ15(s);
    }
}

// False when the table cannot be allocated.
bool makeReciprocalTable() {
    if (reciprocalSlot() != nullptr) {
        return true;
    }
    auto* table = static_cast<uint32_t*>(core::allocZeroed(kReciprocalEntries * sizeof(uint32_t)));
    if (table == nullptr) {
        return false;
    }
    table[0] = 1;
    for (uint32_t d = 1; d < kReciprocalEntries; ++d) {
        table[d] = 0x40000000u / d;
    }
    reciprocalSlot() = table;
    return true;
}

float gameScreenAspect() {
    const core::Display& d = core::display();
    return static_cast<float>(d.gameWidth) / static_cast<float>(d.gameHeight);
}

}  // namespace

Engine3D::Engine3D() {
    engineModelviewStack.initStack(kModelviewStackCapacity);
    makeReciprocalTable();
    fillSineTable(sineStorage());
    setFieldOfView(kDefaultFieldOfView, gameScreenAspect());
    viewTransform = new ViewTransform();
    const core::Display& d = core::display();
    viewportWidth = d.gameWidth;
    viewportHeight = d.gameHeight;
}

Engine3D::~Engine3D() {
    delete viewTransform;
}

bool Engine3D::isComplete() const {
    return engineModelviewStack.stackTop() != nullptr && reciprocalSlot() != nullptr && viewTransform != nullptr;
}

int32_t Engine3D::resetEngine3D() {
    vertexFormats = {};
    vertexFormatCount = 1;
    if (render::RenderContext* c = render::renderContext()) {
        const core::Display& d = core::display();
        render::setViewport(*c, 0, 0, d.gameWidth, d.gameHeight);
    }
    registerVertexFormat(defaultVertexFormat());
    return 0;
}

int32_t Engine3D::registerVertexFormat(std::span<const VertexAttribute> records) {
    for (uint32_t f = 1; f < vertexFormatCount; ++f) {
        if (formatsMatch(records, vertexFormats[f])) {
            return static_cast<int32_t>(f);
        }
    }
    if (vertexFormatCount >= kVertexFormatSlots) {
        core::reportMisuse("registerVertexFormat: all %d formats are taken\n", kVertexFormatSlots - 1);
        return kNoVertexFormat;
    }
    const std::span<const VertexAttribute> attributes = attributesOf(records);
    if (attributes.size() + 1 > kVertexFormatRecords) {
        core::reportMisuse("registerVertexFormat: %zu records do not fit a format\n", attributes.size() + 1);
        return kNoVertexFormat;
    }
    VertexFormat& format = vertexFormats[vertexFormatCount];
    format = {};
    std::copy(attributes.begin(), attributes.end(), format.begin());
    // The end record itself is kept as given; a list that had none gets one.
    format[attributes.size()] =
        attributes.size() < records.size() ? records[attributes.size()] : VertexAttribute{kEndAttribute, 0, 0, 0};
    return static_cast<int32_t>(vertexFormatCount++);
}

void Engine3D::beginFrame3D() {
    if (render::RenderContext* c = render::renderContext()) {
        // Nothing else clears the frame: every frame starts white.
        c->clearColour = {255, 255, 255};
        render::clearBuffers(*c, render::kGlColorBufferBit | render::kGlDepthBufferBit | render::kGlStencilBufferBit);
        const core::Display& d = core::display();
        render::setViewport(*c, 0, 0, d.gameWidth, d.gameHeight);
        render::setPerspective(*c, floatToQ15(fieldOfView), kFrameNearDepth, kFrameFarDepth);
        c->matrixMode = render::kGlModelview;
    }
    currentStack = &engineModelviewStack;
    engineModelviewStack.loadStackIdentity();
    engineModelviewStack.pushStackCopy();
}

void Engine3D::endFrame3D() {
    if (render::RenderContext* c = render::renderContext()) {
        render::flushDepthBuckets(*c);
        render::resetDepthBuckets(*c);
        c->matrixMode = render::kGlModelview;
    }
    currentStack = &engineModelviewStack;
    engineModelviewStack.popStackMatrix();
}

void Engine3D::setFieldOfView(float degrees, float aspectRatio) {
    fieldOfView = degrees;
    aspect = aspectRatio;
    const float radians = degrees * 0.017453292f;
    const auto f = static_cast<float>(1.0 / std::tan(static_cast<double>(radians) * 0.5));
    xPlane = {floatToQ15(f / aspectRatio), 0, -kQ15One};
    normaliseQ15(xPlane);
    yPlane = {0, floatToQ15(f), -kQ15One};
    normaliseQ15(yPlane);
}

void Engine3D::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
    if (render::RenderContext* c = render::renderContext()) {
        render::setViewport(*c, x, y, width, height);
    }
}

bool Engine3D::sphereInFrustum(const Vec3Q15& centre, float radius) const {
    const Q15 r = floatToQ15(radius);
    const Q15 minusR = wrapNeg(r);
    if (wrapAdd(centre[2], r) < kFarLimitQ15 || wrapSub(centre[2], r) > kNearLimitQ15) {
        return false;
    }
    const Q15 a = mulQ15(xPlane[2], centre[2]);
    const Q15 b = mulQ15(centre[0], xPlane[0]);
    if (wrapAdd(a, b) < minusR || wrapSub(a, b) < minusR) {
        return false;
    }
    const Q15 c = mulQ15(centre[1], yPlane[1]);
    const Q15 d = mulQ15(yPlane[2], centre[2]);
    if (wrapAdd(d, c) < minusR) {
        return false;
    }
    return wrapSub(d, c) >= minusR;
}

Engine3D* engine3D() {
    return engineSlot();
}

bool createEngine3D() {
    if (engineSlot() == nullptr) {
        auto* engine = new Engine3D();
        if (engine == nullptr) {
            return false;
        }
        // An engine without its stack, its reciprocal table or its camera
        // could not draw: it is not kept.
        if (!engine->isComplete()) {
            delete engine;
            return false;
        }
        engineSlot() = engine;
    }
    return reciprocalSlot() != nullptr;
}

void destroyEngine3D() {
    delete engineSlot();
    engineSlot() = nullptr;
}

const SineTable& sineTable() {
    return sineStorage();
}

const uint32_t* reciprocalTable() {
    return reciprocalSlot();
}

void releaseReciprocalTable() {
    if (reciprocalSlot() != nullptr) {
        core::freeArray(reciprocalSlot());
    }
}

}  // namespace scene
