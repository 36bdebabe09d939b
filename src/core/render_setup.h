#pragma once
// The renderer's place in the program's start and end: its context over the
// back buffer, its start-up state and its release.

namespace render {
class WindowSurface;
}

namespace core {

// The window surface over the back buffer, and the render context with its
// texture pool. False when the context cannot be allocated.
bool createRenderer();
// Binds the context to the back buffer, with its depth buffer and shadow mask.
void bindRenderer();
// Depth test on with less-or-equal, perspective-correct texturing.
void applyRendererDefaults();
// In the shutdown's order: the surface, the arrays, the frame buffers, the
// texture pool, the context.
void releaseRenderer();

// The surface over the back buffer; null outside the running game.
render::WindowSurface* windowSurface();

}  // namespace core
