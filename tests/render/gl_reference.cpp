/*
 * Renders test triangles with Mesa into a 16-bit frame held in memory, for comparison with another
 * rasteriser. The constructor sets the state that stays fixed, while draw() sets afresh the state
 * that varies, so one draw does not depend on the one before. Depth is cleared to 0 and greater
 * values win. Check ready() before any other call, since they all need the current context.
 */
#include "render/gl_reference.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstddef>
// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

namespace render_testing {

// OSMesa renders straight into buffer_, so the vector has to exist before the context is made
// current and must keep its storage afterwards.
GlReference::GlReference() : buffer_(static_cast<size_t>(kWidth) * kHeight) {
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGB_565, 24, 8, 0, nullptr);
    if (context == nullptr) {
        return;
    }
    if (!OSMesaMakeCurrent(context, buffer_.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight)) {
        // context_ is still null here, so the destructor would not free this context.
        OSMesaDestroyContext(context);
        return;
    }
    context_ = context;
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DITHER);
    glDepthFunc(GL_GREATER);
    glClearDepth(0.0);
    glAlphaFunc(GL_GREATER, 0.0f);
    // A texture replaces the vertex colour altogether, so the colours set in draw() count only for
    // untextured triangles.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
}

GlReference::~GlReference() {
    if (context_ != nullptr) {
        OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
    }
}

const char* GlReference::rendererName() const {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

uint32_t GlReference::addTexture(int32_t width, int32_t height, const std::vector<std::array<float, 4>>& texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Float storage keeps the channel values from being rounded before they reach the frame.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    return name;
}

void GlReference::clear(uint16_t colour) {
    glClearColor(static_cast<float>(colour >> 11) / 31.0f, static_cast<float>((colour >> 5) & 63) / 63.0f,
                 static_cast<float>(colour & 31) / 31.0f, 1.0f);
    glClearStencil(0);
    // glClear obeys the depth mask, so after a draw without depth writes the old depths would
    // survive.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlReference::draw(const GlDraw& d) {
    // GL writes depth only with its test on: a write without a test is a
    // test that always passes.
    if (d.depthTest || d.depthWrite) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(d.depthTest ? GL_GREATER : GL_ALWAYS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    if (d.texture != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, d.texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (d.alphaTest) {
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glColor4f(1, 1, 1, 1);
    if (d.blend == GlBlend::Alpha) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (d.blend == GlBlend::Shadow) {
        glEnable(GL_BLEND);
        // The pixel is multiplied by the source colour, 0.625 = 20/32. The stencil test passes
        // only at 0 and a drawn pixel is raised to 1, so overlapping shadow triangles darken it
        // once until the next clear().
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glEnable(GL_STENCIL_TEST);
        glColor4f(0.625f, 0.625f, 0.625f, 1.0f);
    }
    glBegin(GL_TRIANGLES);
    for (const GlCorner& c : d.corners) {
        // The vertices have w = 1, so GL interpolates linearly across the screen; dividing by the
        // interpolated q at each pixel is what gives perspective.
        glTexCoord4d(c.s, c.t, 0.0, c.q);
        // Window to normalised coordinates: exact, the frame being a power of two.
        glVertex3d(c.x * 2.0 / kWidth - 1.0, c.y * 2.0 / kHeight - 1.0, c.depth * 2.0 - 1.0);
    }
    glEnd();
}

std::vector<uint16_t> GlReference::topRows(int32_t width, int32_t height) {
    // Drawing may still be pending, and the buffer is read directly rather than through GL.
    glFinish();
    std::vector<uint16_t> rows(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        // The frame is stored bottom row first, so y = 0 reads row 255. The width must not exceed
        // 512, nor the height 256.
        const uint16_t* from = buffer_.data() + static_cast<size_t>(kHeight - 1 - y) * kWidth;
        std::copy(from, from + width, rows.begin() + static_cast<size_t>(y) * width);
    }
    return rows;
}

}  // namespace render_testing
