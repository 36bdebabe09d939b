/*
 * Ageing and drawing of skid-mark trails meet in each trail's liveCount: ageing rebuilds it from
 * the points' lives, and drawing takes it as it stands to size the ribbon. A pool draw skips
 * trails whose first point is dead and hands the others on one at a time.
 */
#include "race/skid_mark_trails.h"

#include <algorithm>

#include "render/gl_enums.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/skid_marks.h"
#include "scene/texture_asset.h"
#include "scene/texture_library.h"

namespace race {
namespace {

// A TrailVertex is six words: positions are words 0-2, texture coordinates
// words 3-4; the strides are the bytes beyond each element.
constexpr int32_t kVertexStride = sizeof(scene::TrailVertex) - 12;
// With 24-byte vertices this is 16, and the position stride is 12.
constexpr int32_t kTexCoordStride = sizeof(scene::TrailVertex) - 8;

}  // namespace

void ageSkidMarks(scene::SkidMarkPool& pool) {
    for (int32_t t = 0; t < pool.trailCount; ++t) {
        scene::SkidMarkTrail& trail = *pool.trails[t];
        trail.liveCount = 0;
        for (int32_t i = 0; i < trail.capacity; ++i) {
            int32_t& life = trail.points[i].life;
            // A point on its last step dies here and is not counted: lives 3, 2, 1, 5 become 2, 1,
            // 0, 5 with a liveCount of 2.
            life = std::max(life - 1, 0);
            if (life == 0) {
                break;
            }
            ++trail.liveCount;
        }
    }
}

void drawSkidMarks(const scene::SkidMarkPool& pool) {
    for (int32_t t = 0; t < pool.trailCount; ++t) {
        const scene::SkidMarkTrail& trail = *pool.trails[t];
        // Capacity is tested first, since a trail without points has no points[0] to read.
        if (trail.capacity > 0 && trail.points[0].life > 0) {
            drawSkidMarkTrail(trail);
        }
    }
}

void drawSkidMarkTrail(const scene::SkidMarkTrail& trail) {
    render::RenderContext* c = render::renderContext();
    scene::Engine3D* engine = scene::engine3D();
    if (c == nullptr || engine == nullptr) {
        return;
    }
    c->cullEnabled = 0;
    engine->cullStateCache = 0;
    c->activeTexture = render::kGlTexture0;
    engine->currentStack->applyStackTop();
    bool textured = false;
    if (trail.texture >= 0) {
        scene::TextureLibrary* library = scene::textureLibrary();
        scene::TextureSlot* slot = library != nullptr ? library->findTexture(trail.texture) : nullptr;
        // A texture not loaded holds the library's placeholder, which has no names.
        if (slot != nullptr && *slot != nullptr && (*slot)->names != nullptr) {
            engine->bindModelTexture(0, **slot);
            textured = true;
        }
    }
    if (!textured) {
        c->texture2DEnabled = 0;
    }
    // Each pair of neighbouring points makes a quad of six indices, so 4 points give 18. One point
    // gives 0 and none gives -6, which must be caught before the cast to unsigned.
    const int32_t n = 6 * trail.liveCount - 6;
    if (n <= 0) {
        return;
    }
    const scene::TrailVertex* v = trail.vertices;
    render::drawCallPreamble(*c, v[0].position.data(), kVertexStride, textured ? &v[0].u : nullptr, kTexCoordStride);
    render::drawIndexedTriangles(*c, static_cast<uint32_t>(n), trail.indices);
    // No colour array is sent: the ribbon's colour is its texture's.
    c->vertexPointer = nullptr;
    // The preamble was given addresses inside this trail's vertices; clearing both pointers keeps
    // the context from holding them after the draw.
    c->texCoordPointer = nullptr;
}

}  // namespace race
