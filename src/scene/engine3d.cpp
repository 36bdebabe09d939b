/*
 * Owns the one engine of the program and frames its 3D drawing. createEngine3D has to succeed
 * before engine3D answers anything but null; after that, each beginFrame3D is matched by an
 * endFrame3D, which undoes its push on the modelview stack. setFieldOfView supplies both the angle
 * for the frame's perspective and the side planes that sphereInFrustum tests. Where there is no
 * render context, the renderer calls are skipped but the engine's own state still changes.
 */
#include "scene/engine3d.h"

#include <algorithm>
#include <cmath>

#include "base/debug_log.h"
#include "math/tables.h"
#include "render/gl_enums.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/view_transform.h"

namespace scene {
namespace {

// The depth limits of the frustum test in Q15: 20000 and 32 model units
// in front of the eye.
constexpr math::Q15 kFarLimitQ15 = -655360000;
constexpr math::Q15 kNearLimitQ15 = -1048576;

Engine3D*& engineSlot() {
    static Engine3D* engine = nullptr;
    return engine;
}

}  // namespace

Engine3D::Engine3D(int32_t screenWidth, int32_t screenHeight) {
    engineModelviewStack.initStack(kModelviewStackCapacity);
    math::buildReciprocalTable();
    math::buildSineTable();
    setScreenSize(screenWidth, screenHeight);
    // The height must not be 0, because the aspect ratio divides by it.
    setFieldOfView(kDefaultFieldOfView, static_cast<float>(screenWidth) / static_cast<float>(screenHeight));
    viewTransform = new ViewTransform();
    // Stored directly rather than through setViewport, so construction leaves the renderer's
    // viewport alone.
    viewportWidth = screenWidth;
    viewportHeight = screenHeight;
}

Engine3D::~Engine3D() {
    delete viewTransform;
}

bool Engine3D::isComplete() const {
    return engineModelviewStack.stackTop() != nullptr && math::reciprocalTable() != nullptr && viewTransform != nullptr;
}

int32_t Engine3D::resetEngine3D() {
    vertexFormats = {};
    // Slot 0 stays reserved, so the default format lands in slot 1. Indices handed out before a
    // reset no longer stand for their old formats.
    vertexFormatCount = 1;
    if (render::RenderContext* c = render::renderContext()) {
        render::setViewport(*c, 0, 0, screenWidth, screenHeight);
    }
    registerVertexFormat(defaultVertexFormat());
    return 0;
}

int32_t Engine3D::registerVertexFormat(std::span<const VertexAttribute> records) {
    // Looking for a match first means that models with the same format share one of the few slots.
    for (uint32_t f = 1; f < vertexFormatCount; ++f) {
        if (formatsMatch(records, vertexFormats[f])) {
            return static_cast<int32_t>(f);
        }
    }
    if (vertexFormatCount >= kVertexFormatSlots) {
        base::reportMisuse("registerVertexFormat: all %d formats are taken\n", kVertexFormatSlots - 1);
        return kNoVertexFormat;
    }
    const std::span<const VertexAttribute> attributes = attributesOf(records);
    // The extra one is room for the end record.
    if (attributes.size() + 1 > kVertexFormatRecords) {
        base::reportMisuse("registerVertexFormat: %zu records do not fit a format\n", attributes.size() + 1);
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

void Engine3D::releaseVertexFormatsFrom(uint32_t count) {
    // Never below 1, to keep slot 0 reserved. With five as the table's count, releasing from 3
    // clears slots 3 and 4; a count above five changes nothing.
    count = std::max<uint32_t>(count, 1);
    for (uint32_t f = count; f < vertexFormatCount; ++f) {
        vertexFormats[f] = {};
    }
    vertexFormatCount = std::min(vertexFormatCount, count);
}

void Engine3D::beginFrame3D() {
    if (render::RenderContext* c = render::renderContext()) {
        // Nothing else clears the frame: every frame starts white.
        c->clearColour = {255, 255, 255};
        render::clearBuffers(*c, render::kGlColorBufferBit | render::kGlDepthBufferBit | render::kGlStencilBufferBit);
        render::setViewport(*c, 0, 0, screenWidth, screenHeight);
        render::setPerspective(*c, math::floatToQ15(fieldOfView), kFrameNearDepth, kFrameFarDepth);
        c->matrixMode = render::kGlModelview;
    }
    // Scene code may have pointed this at another stack, so both ends of the frame set it back.
    currentStack = &engineModelviewStack;
    engineModelviewStack.loadStackIdentity();
    // The copy is what endFrame3D pops; pushes made in between must be balanced by their own pops.
    engineModelviewStack.pushStackCopy();
}

void Engine3D::endFrame3D() {
    if (render::RenderContext* c = render::renderContext()) {
        // The flush must precede the reset, which would otherwise discard what is still waiting to
        // be drawn.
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
    // The cotangent of half the angle. At 50 degrees f is about 2.14; with a 400 by 240 screen the
    // x normal becomes about (0.79, 0, -0.61).
    const auto f = static_cast<float>(1.0 / std::tan(static_cast<double>(radians) * 0.5));
    xPlane = {math::floatToQ15(f / aspectRatio), 0, -math::kQ15One};
    math::normaliseQ15(xPlane);
    yPlane = {0, math::floatToQ15(f), -math::kQ15One};
    math::normaliseQ15(yPlane);
}

// Leaves the renderer and the stored aspect ratio alone; the next beginFrame3D applies the new
// size as its viewport.
void Engine3D::setScreenSize(int32_t width, int32_t height) {
    screenWidth = width;
    screenHeight = height;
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

bool Engine3D::sphereInFrustum(const math::Vec3Q15& centre, float radius) const {
    const math::Q15 r = math::floatToQ15(radius);
    const math::Q15 minusR = math::wrapNeg(r);
    // The eye looks along negative z. With radius 10, a centre at -10 reaches only to -20, short
    // of the near limit of -32, and is rejected; one at -30 reaches -40 and passes.
    if (math::wrapAdd(centre[2], r) < kFarLimitQ15 || math::wrapSub(centre[2], r) > kNearLimitQ15) {
        return false;
    }
    // Opposite sides mirror each other, so one normal serves both: the depth part plus the
    // sideways part for one, minus it for the other. With the normal (0.79, 0, -0.61), a centre at
    // x 100, z -100 gives about 61 - 79 = -18, so radius 10 is outside and radius 20 is not.
    const math::Q15 a = math::mulQ15(xPlane[2], centre[2]);
    const math::Q15 b = math::mulQ15(centre[0], xPlane[0]);
    if (math::wrapAdd(a, b) < minusR || math::wrapSub(a, b) < minusR) {
        return false;
    }
    const math::Q15 c = math::mulQ15(centre[1], yPlane[1]);
    const math::Q15 d = math::mulQ15(yPlane[2], centre[2]);
    if (math::wrapAdd(d, c) < minusR) {
        return false;
    }
    return math::wrapSub(d, c) >= minusR;
}

Engine3D* engine3D() {
    return engineSlot();
}

bool createEngine3D(int32_t screenWidth, int32_t screenHeight) {
    // An engine that already exists is kept, and the sizes passed are then ignored.
    if (engineSlot() == nullptr) {
        auto* engine = new Engine3D(screenWidth, screenHeight);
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
    return math::reciprocalTable() != nullptr;
}

void destroyEngine3D() {
    delete engineSlot();
    // Cleared so that engine3D answers null and a later createEngine3D builds a new engine.
    engineSlot() = nullptr;
}

}  // namespace scene
