/*
 * Lays a landscape-sized window surface over the display's back buffer and ties the render context
 * to it. createRenderer has to come first: bindRenderer and applyRendererDefaults do nothing
 * without a context.
 */
#include "core/render_setup.h"

#include "core/display.h"
#include "render/gl_enums.h"
#include "render/render_context.h"
#include "render/render_surface.h"
#include "render/texture_pool.h"

namespace core {
namespace {

render::WindowSurface*& surfaceSlot() {
    static render::WindowSurface* surface = nullptr;
    return surface;
}

}  // namespace

bool createRenderer() {
    Display& d = display();
    // A second call keeps the surface it finds, so pointers handed out by windowSurface stay good.
    if (surfaceSlot() == nullptr) {
        surfaceSlot() = new render::WindowSurface(d.backBuffer.data(), static_cast<uint16_t>(kLandscapeWidth),
                                                  static_cast<uint16_t>(kLandscapeHeight));
    }
    return surfaceSlot() != nullptr && render::createRenderContext() != nullptr;
}

void bindRenderer() {
    render::RenderContext* context = render::renderContext();
    if (context != nullptr && surfaceSlot() != nullptr) {
        const Display& d = display();
        render::initRenderSurface(*context, *surfaceSlot(), d.gameWidth, d.gameHeight);
    }
}

void applyRendererDefaults() {
    if (render::RenderContext* context = render::renderContext()) {
        context->depthTestEnabled = 1;
        context->depthFunc = render::kGlLequal;
        context->perspectiveCorrection = 1;
    }
}

void releaseRenderer() {
    // Arrays and frame buffers are reached through the context, so they go before it. The slot is
    // nulled at once, so windowSurface stops giving out the freed pointer and a later
    // createRenderer allocates afresh.
    delete surfaceSlot();
    surfaceSlot() = nullptr;
    if (render::RenderContext* context = render::renderContext()) {
        render::releaseRenderArrays(*context);
        render::releaseFrameBuffers(*context);
    }
    render::releaseTexturePool();
    render::destroyRenderContext(render::renderContext());
}

render::WindowSurface* windowSurface() {
    return surfaceSlot();
}

}  // namespace core
